/*
 * Tests the project tools from their listing down to the HTTP requests they send. The listing
 * tests look at names, schemas and defaults without any session. The rest run each tool against a
 * fake server with an org chosen: which request a call makes, which arguments are refused before
 * one is made, how edits to a description are applied, and which topics are announced after a
 * write. The helpers that take tables of cases come from the shared issue tools header.
 */
#include "mcp/projects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "mcp/issue_tools.test.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/golden.hpp"

namespace quorvel::mcp {
namespace {

using namespace testing_issues;

// A complete project as the server would send it. The description is the one part the tests vary,
// null unless given.
Json project(const std::string& id, Json description = nullptr) {
  return {{"id", id},
          {"name", "Hiring series"},
          {"summary", nullptr},
          {"description", std::move(description)},
          {"status", "planned"},
          {"priority", "none"},
          {"leadId", nullptr},
          {"startOn", nullptr},
          {"targetOn", nullptr},
          {"issues", {{"done", 1}, {"total", 3}}},
          {"createdBy", "u1"},
          {"createdAt", 1792000000000},
          {"updatedAt", 1792000000000}};
}

// Any change to a tool's wording or schema shows up here, so the golden file must be updated along
// with it.
TEST(ProjectToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(projects_tool_router());
  testing::expect_golden("desktop/golden/mcp.project_tools.json", listed.dump(2) + "\n");
}

TEST(ProjectToolListing, shows_the_list_defaults_and_no_description_to_change) {
  const Router projects = projects_tool_router();
  EXPECT_EQ(projects.size(), 6u);
  // The general router must offer each project tool too, under the same name.
  for (const auto& route : projects.routes()) EXPECT_NE(general_router().find(route.tool.name), nullptr);

  const Json list = *projects.find("list_projects")->tool.input_schema;
  // The defaults differ by type: an empty list for `statuses`, null for the two optional members.
  EXPECT_EQ(list["properties"]["statuses"]["default"], Json::array());
  EXPECT_EQ(list["properties"]["statuses"]["type"], "array");
  EXPECT_EQ(list["properties"]["cursor"]["default"], nullptr);
  EXPECT_EQ(list["properties"]["limit"]["default"], nullptr);
  EXPECT_FALSE(list.contains("required"));

  const Json add = *projects.find("add_project")->tool.input_schema;
  // Json{"name"} with braces is a list holding one string, so this says that `name` is the only
  // required member.
  EXPECT_EQ(add["required"], Json{"name"});
  EXPECT_EQ(add["additionalProperties"], false);
  EXPECT_FALSE(add.contains("description"));
  EXPECT_FALSE(add["properties"]["targetOn"].contains("description"));

  const Json update = *projects.find("update_project")->tool.input_schema;
  // `description` is missing from the schema although the tool does recognise it when it is sent:
  // it is hidden from the assistant, and refused with a sentence that points to edit_project.
  const Json& change = update["$defs"]["ProjectChange"];
  EXPECT_FALSE(change["properties"].contains("description"));
  EXPECT_FALSE(change.contains("required"));
  EXPECT_EQ(change["additionalProperties"], false);
  EXPECT_EQ(*projects.find("get_project")->tool.input_schema, *projects.find("remove_project")->tool.input_schema);
}

using ProjectTools = OrgTools;

// Pins the method, path, query and body of every request, apart from edit_project, which has its
// own test.
TEST_F(ProjectTools, each_tool_sends_exactly_its_request) {
  route("GET", "/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  route("POST", "/projects", Reply::json(200, project("p1").dump()));
  // An id with a slash must be escaped as %2F, or the server would see two path segments.
  route("GET", "/projects/p%2F1", Reply::json(200, project("p/1").dump()));
  route("PUT", "/projects/p%2F1", Reply::json(200, project("p/1").dump()));
  route("DELETE", "/projects/p%2F1", Reply::no_content());
  // Limits are held between 1 and 100, and statuses go out as given, repeats included. When
  // adding, a null counts as left out. When updating, null is sent only where a value can be taken
  // off: a null summary or targetOn reaches the server, but a null name or status is dropped,
  // leaving {}. Bodies follow the record's order of members, not the caller's, and " Hiring "
  // keeps its spaces.
  expect_each_sends({
      {"list_projects", Json::object(), "GET /v1/orgs/o1/projects?limit=50"},
      {"list_projects", {{"statuses", Json::array()}, {"cursor", nullptr}, {"limit", nullptr}},
       "GET /v1/orgs/o1/projects?limit=50"},
      {"list_projects", {{"limit", 0}}, "GET /v1/orgs/o1/projects?limit=1"},
      {"list_projects", {{"limit", 500}}, "GET /v1/orgs/o1/projects?limit=100"},
      {"list_projects", {{"limit", 3}, {"cursor", "p 2"}, {"statuses", {"completed", "backlog", "completed"}}},
       "GET /v1/orgs/o1/projects?status=completed%2Cbacklog%2Ccompleted&from=p%202&limit=3"},
      {"get_project", {{"id", "p/1"}}, "GET /v1/orgs/o1/projects/p%2F1"},
      {"add_project", {{"name", "Hiring"}}, R"(POST /v1/orgs/o1/projects {"name":"Hiring"})"},
      {"add_project", {{"name", "Hiring"}, {"priority", nullptr}, {"summary", nullptr}},
       R"(POST /v1/orgs/o1/projects {"name":"Hiring"})"},
      {"add_project",
       {{"targetOn", "2026-12-18"}, {"status", "in-progress"}, {"description", "## Why"}, {"name", " Hiring "}},
       R"(POST /v1/orgs/o1/projects {"name":" Hiring ","description":"## Why","status":"in-progress","targetOn":"2026-12-18"})"},
      {"update_project", {{"id", "p/1"}, {"change", Json::object()}}, "PUT /v1/orgs/o1/projects/p%2F1 {}"},
      {"update_project", {{"id", "p/1"}, {"change", {{"status", nullptr}, {"name", nullptr}}}},
       "PUT /v1/orgs/o1/projects/p%2F1 {}"},
      {"update_project", {{"id", "p/1"}, {"change", {{"targetOn", nullptr}, {"summary", nullptr}, {"priority", "low"}}}},
       R"(PUT /v1/orgs/o1/projects/p%2F1 {"summary":null,"priority":"low","targetOn":null})"},
      {"remove_project", {{"id", "p/1"}}, "DELETE /v1/orgs/o1/projects/p%2F1"},
  });
}

TEST_F(ProjectTools, arguments_that_do_not_read_are_refused_before_any_request) {
  // The cases cover nulls where a value is needed, words outside a fixed set, members with unknown
  // names, missing members and numbers out of range. `status` for `statuses`, or `lead` for
  // `leadId`, is refused and not skipped, so a slip in a name can't pass for a call without that
  // member. 4294967296 is one more than an unsigned 32-bit number holds.
  expect_each_refused({
      {"list_projects", {{"statuses", nullptr}}, "null"},
      {"list_projects", {{"statuses", {"done"}}}, "`backlog`, `planned`, `in-progress`, `completed`, `canceled`"},
      {"list_projects", {{"status", {"planned"}}}, "`statuses`, `cursor`, `limit`"},
      {"list_projects", {{"limit", -1}}, "-1"},
      {"list_projects", {{"limit", 4294967296}}, "4294967296"},
      {"get_project", Json::object(), "`id`"},
      {"get_project", {{"project", "p1"}}, "project"},
      {"add_project", {{"summary", "x"}}, "`name`"},
      {"add_project", {{"name", "x"}, {"priority", "top"}}, "`none`, `urgent`, `high`, `medium`, `low`"},
      {"add_project", {{"name", "x"}, {"lead", "u1"}},
       "`name`, `summary`, `description`, `status`, `priority`, `leadId`, `startOn`, `targetOn`"},
      {"update_project", {{"id", "p1"}}, "`change`"},
      {"update_project", {{"id", "p1"}, {"change", {{"lead", "u1"}}}}, "lead"},
      {"edit_project", {{"id", "p1"}, {"edits", nullptr}}, "null"},
      {"edit_project", {{"id", "p1"}, {"edits", {3}}}, "integer"},
      {"remove_project", {{"id", nullptr}}, "null"},
  });
}

TEST_F(ProjectTools, update_project_refuses_any_description_with_nothing_sent) {
  // The first change gives a null description, the second puts text beside a valid summary; both
  // get the same sentence.
  for (const Json& change : {Json{{"description", nullptr}}, Json{{"summary", "s"}, {"description", "Brief"}}})
    EXPECT_EQ(failure("update_project", {{"id", "p1"}, {"change", change}}),
              "A project's description is changed with edit_project: give only the pieces that change.")
        << change.dump();
  // The valid summary must not be sent on its own.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced_since().empty());
}

// An edit is a read followed by a write: the description is fetched, the edits are made on it, and
// only the result is put back.
TEST_F(ProjectTools, edit_project_writes_the_description_alone_and_answers_its_hunks) {
  // p1 has a description to edit and p2 has none, which an empty `old` needs for writing the first
  // one.
  route("GET", "/projects/p1", Reply::json(200, project("p1", "## Why\n\nCandidates read us.").dump()));
  route("GET", "/projects/p2", Reply::json(200, project("p2").dump()));
  for (const char* id : {"/projects/p1", "/projects/p2"}) route("PUT", id, Reply::json(200, project("p1").dump()));
  // Edits are made in turn on the text so far: once the first has turned "Why" into "How", the
  // second finds no "Why" and is refused, and the first is not saved either. A text left with only
  // spaces and line breaks is sent as null. An empty list of edits still writes the description
  // back as it was.
  expect_each_edit("edit_project", "id", "/projects/", R"(["projects","issues"])", {
      {"a first description", "p2", {{{"old", ""}, {"new", "## Why"}}}, R"({"description":"## Why"})", ""},
      {"a piece of none", "p2", {{{"old", "Why"}, {"new", "How"}}}, "",
       "Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"only spaces and line breaks left", "p1", {{{"old", "## Why\n\nCandidates read us."}, {"new", " \n \n"}}},
       R"({"description":null})", ""},
      {"the second of three refused", "p1",
       {{{"old", "Why"}, {"new", "How"}}, {{"old", "Why"}, {"new", "What"}}, {{"old", "us"}, {"new", "them"}}}, "",
       "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"no edits", "p1", Json::array(), R"({"description":"## Why\n\nCandidates read us."})", ""},
  });
}

// A 404 on reading, updating or editing becomes one plain sentence, while on removing it is an
// ordinary answer.
TEST_F(ProjectTools, unknown_ids_answer_no_such_project_and_writes_announce_their_topics) {
  for (const char* method : {"GET", "PUT"}) route(method, "/projects/p9", Reply::refusal(404, "Project not found"));
  // The replies are used in order, so the first removal succeeds and the second finds nothing.
  route("DELETE", "/projects/p1", {Reply::no_content(), Reply::refusal(404, "Project not found")});
  route("POST", "/projects", Reply::json(200, project("p1").dump()));
  route("PUT", "/projects/p1", Reply::json(200, project("p1").dump()));
  // edit_project is given no edits, yet still fails: it has to read the project first, and that
  // read gets the 404.
  for (const auto& [tool, arguments] : std::vector<std::pair<const char*, Json>>{
           {"get_project", {{"id", "p9"}}},
           {"update_project", {{"id", "p9"}, {"change", {{"name", "x"}}}}},
           {"edit_project", {{"id", "p9"}, {"edits", Json::array()}}}})
    EXPECT_EQ(failure(tool, arguments), "no such project") << tool;
  // Calls that failed changed nothing, so there is nothing to announce.
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("add_project", {{"name", "Hiring"}})["id"], "p1");
  // A new project has no issues yet, so only the projects topic is announced; updating and
  // removing announce issues as well.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["projects"])"});
  EXPECT_EQ(answer("update_project", {{"id", "p1"}, {"change", {{"summary", nullptr}}}})["id"], "p1");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["projects","issues"])"});
  EXPECT_EQ(answer("remove_project", {{"id", "p1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(answer("remove_project", {{"id", "p1"}}).dump(), R"({"removed":false})");
  // Two removals but one announcement: the one answered with false adds none.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["projects","issues"])"});
}

}  // namespace
}  // namespace quorvel::mcp
