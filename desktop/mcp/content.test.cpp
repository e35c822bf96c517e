/*
 * Runs the content tools against a fake API and checks the published listing, the HTTP requests a
 * call turns into, and the answers and announcements that come back. The listing tests build
 * routers directly and send no requests. The ContentTools fixture starts with a token for org o1,
 * scripts replies by method and path, and calls tools by name through the general router. Its sent
 * and announced_since report what happened since they were last called, so the order of checks
 * within a test matters. The last test calls a handler directly instead, to have two edits under
 * way at once.
 */
#include "mcp/content.hpp"

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/edits.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

// A complete idea as the fake server sends it; the edit tests pass their own body, elsewhere the
// default does. ordered_json keeps the keys as written here, so a dump of the record has them in
// this order.
Json idea(const std::string& id, const std::string& body = "Why we hire slowly") {
  return {{"id", id},           {"groupId", "g1"},        {"position", 0},          {"body", body},
          {"createdBy", "u1"},  {"tags", Json::array()},  {"refIds", Json::array()}, {"issues", Json::array()},
          {"createdAt", 1},     {"updatedAt", 2}};
}

// With no parent the record has a null parentId and so opens a thread; passing an id makes it a
// reply. The replies key is present even when empty, which is also how the tool writes a comment
// that came without it.
Json comment(const std::string& id, Json parent = nullptr) {
  return {{"id", id},          {"ideaId", "i1"},    {"parentId", std::move(parent)}, {"body", "Shall we add numbers?"},
          {"createdBy", "u1"}, {"createdAt", 1},    {"updatedAt", 1},                {"replies", Json::array()}};
}

Json group(const std::string& id, const std::string& name, int ideas) {
  return {{"id", id}, {"name", name}, {"position", 0}, {"ideas", ideas}, {"createdAt", 1}};
}

Json tag(const std::string& id, const std::string& name) { return {{"id", id}, {"name", name}, {"createdAt", 1}}; }

// Returns a reference into the listing, so the listing has to outlive it. When the name is
// missing, the failure is recorded without stopping here, and the static null gives the reference
// something that outlives the call.
const Json& listed_tool(const Json& listing, const std::string& name) {
  for (const auto& tool : listing["tools"])
    if (tool["name"] == name) return tool;
  static const Json none;
  ADD_FAILURE() << "not listed: " << name;
  return none;
}

// Compares the whole listing as text, indented by two and ending in a newline, so a changed word,
// key or key order shows as a difference from the golden file.
TEST(ContentToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(content_tool_router());
  testing::expect_golden("desktop/golden/mcp.content_tools.json", listed.dump(2) + "\n");
}

TEST(ContentToolListing, lists_twenty_tools_with_closed_arguments_and_no_root_title) {
  const Router router = content_tool_router();
  EXPECT_EQ(router.size(), 20u);
  for (const auto& route : router.routes()) {
    SCOPED_TRACE(route.tool.name);
    // Being in content_tool_router isn't enough: a tool has to be found in the general router as
    // well, which is the one the calls below go through.
    EXPECT_NE(general_router().find(route.tool.name), nullptr);
    ASSERT_NE(route.tool.output_schema, nullptr);
    for (const auto* schema : {route.tool.input_schema.get(), route.tool.output_schema.get()}) {
      EXPECT_FALSE(schema->contains("title"));
      EXPECT_FALSE(schema->contains("description"));
    }
    // These two tools take no arguments. Their schema has no properties and isn't closed, so a
    // stray key is ignored, as the request test shows with ignored and limit. The other tools
    // publish additionalProperties as false, which comes from closed() on a record.
    const bool takes_none = route.tool.name == "list_idea_groups" || route.tool.name == "list_content_tags";
    if (takes_none)
      EXPECT_EQ(route.tool.input_schema->dump(), R"({"type":"object","properties":{}})");
    else
      EXPECT_EQ(route.tool.input_schema->at("additionalProperties"), false);
    EXPECT_FALSE(route.tool.output_schema->contains("additionalProperties"));
  }
  Json listing = list_tools(router);
  for (const auto& tool : listing["tools"]) {
    EXPECT_FALSE(tool.contains("title")) << tool["name"];
    EXPECT_FALSE(tool.contains("annotations")) << tool["name"];
  }
  // The nested records keep their own descriptions under $defs.
  EXPECT_TRUE(listed_tool(listing, "list_ideas")["outputSchema"]["$defs"]["Idea"].contains("description"));
  EXPECT_EQ(listed_tool(listing, "add_idea")["inputSchema"]["required"], Json::array({"body"}));
}

TEST(ContentToolListing, shares_each_records_schema_and_the_edit_tools_answer_schema) {
  const Router first = content_tool_router();
  const Router second = content_tool_router();
  // The schemas are held by pointer, so these comparisons ask for the same object and not merely
  // for equal contents. Two routers built one after the other have to hand out the same schemas.
  for (const char* name : {"get_idea", "remove_idea", "add_content_tag", "remove_idea_group"}) {
    EXPECT_EQ(first.find(name)->tool.input_schema, second.find(name)->tool.input_schema) << name;
    EXPECT_EQ(first.find(name)->tool.output_schema, second.find(name)->tool.output_schema) << name;
  }
  // Tools with the same record share its schema even across kinds: one id record for reading and
  // removing an idea, one name record for groups and tags, one answer for removals.
  EXPECT_EQ(first.find("get_idea")->tool.input_schema, first.find("remove_idea")->tool.input_schema);
  EXPECT_EQ(first.find("add_idea_group")->tool.input_schema, first.find("add_content_tag")->tool.input_schema);
  EXPECT_EQ(first.find("remove_idea")->tool.output_schema, first.find("remove_content_tag")->tool.output_schema);
  EXPECT_EQ(first.find("edit_idea")->tool.output_schema, edited_output_schema());

  const Json& edited = *edited_output_schema();
  EXPECT_EQ(edited["required"], Json::array({"hunks"}));
  EXPECT_TRUE(edited["$defs"].contains("Hunk"));
  EXPECT_TRUE(edited["$defs"].contains("Line"));

  // Building a schema leaves the definitions of nested records in the context, and take_defs hands
  // them out. The list schema built on its own has to equal what edit_idea publishes, both in its
  // items and in the Edit definition, so that an edit has one shape in both.
  core::json::SchemaContext context;
  Json edits = edit_list_schema(context);
  const Json& arguments = *first.find("edit_idea")->tool.input_schema;
  EXPECT_EQ(edits["type"], "array");
  EXPECT_EQ(edits["items"], arguments["properties"]["edits"]["items"]);
  EXPECT_EQ(context.take_defs()["Edit"], arguments["$defs"]["Edit"]);
}

constexpr const char* org = "/v1/orgs/o1";

// The general router is passed as a function, so a content tool missing from the full catalogue
// would fail here. The org given in SetUp has to match the prefix in the constant above, because
// route puts that prefix before the paths it registers.
class ContentTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ContentTools() : ToolHarness(&general_router) {}
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Replies in the list are used in order: the first answers the first request, the second the
  // next. The overload below takes a single reply, which serves repeated requests.
  void route(const std::string& method, const std::string& path, std::vector<Reply> replies) {
    fake().route(method, org + path, std::move(replies));
  }
  void route(const std::string& method, const std::string& path, Reply reply) {
    fake().route(method, org + path, std::move(reply));
  }

  // Hands over the requests as one line apiece and then clears the record, so a second call
  // reports just what came after the first. A request without a body ends at its target, which is
  // how the GET and DELETE expectations are written.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    fake().forget_requests();
    return out;
  }
};

// Ids with a slash and a space show that an id is escaped into one path segment: a/b c becomes
// a%2Fb%20c, where a bare slash would address another path. The cases hold one request apiece, so
// edit_idea, which makes two, has its own test further down.
TEST_F(ContentTools, each_tool_sends_exactly_its_request) {
  route("GET", "/ideas", Reply::json(200, R"({"ideas":[],"next":null})"));
  route("GET", "/ideas/a%2Fb%20c", Reply::json(200, idea("a/b c").dump()));
  route("POST", "/ideas", Reply::json(200, idea("i1").dump()));
  route("PUT", "/ideas/a%2Fb%20c", Reply::json(200, idea("a/b c").dump()));
  route("PUT", "/ideas/a%2Fb%20c/place", Reply::json(200, idea("a/b c").dump()));
  route("DELETE", "/ideas/a%2Fb%20c", Reply::no_content());
  route("GET", "/ideas/a%2Fb%20c/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  route("POST", "/ideas/a%2Fb%20c/comments", Reply::json(200, comment("c1").dump()));
  route("PUT", "/idea-comments/c%2F1", Reply::json(200, comment("c/1").dump()));
  route("DELETE", "/idea-comments/c%2F1", Reply::no_content());
  route("GET", "/idea-groups", Reply::json(200, R"({"groups":[]})"));
  route("POST", "/idea-groups", Reply::json(200, group("g1", "New", 0).dump()));
  route("PUT", "/idea-groups/g%201", Reply::json(200, group("g 1", "Later", 0).dump()));
  route("PUT", "/idea-groups/order", Reply::json(200, R"({"groups":[]})"));
  route("DELETE", "/idea-groups/g%201", Reply::no_content());
  route("GET", "/content-tags", Reply::json(200, R"({"tags":[]})"));
  route("POST", "/content-tags", Reply::json(200, tag("t1", "Hiring").dump()));
  route("PUT", "/content-tags/t%2F1", Reply::json(200, tag("t/1", "Hiring").dump()));
  route("DELETE", "/content-tags/t%2F1", Reply::no_content());

  // One more than the 40 characters the description allows. The name still goes out, because the
  // tool leaves that limit to the server.
  const std::string forty_one(41, 'x');
  struct Case {
    const char* tool;
    Json arguments;
    std::string request;  // method, target and body as the server read them
  };
  // A limit of 0 goes out as 1 and 500 as 100. The query lists group, tag, search, from and limit
  // in that order, whatever order the call used, and cursor travels as from. Null counts as not
  // given, so a null tagIds gives an empty body object, while an empty list is sent as one. Texts
  // pass unchanged: the blanks around x and hiring stay, and so does the repeated t1. 4294967295
  // is the largest index that fits its type.
  const std::vector<Case> cases{
      {"list_ideas", Json::object(), "GET /v1/orgs/o1/ideas?limit=50"},
      {"list_ideas", {{"group", nullptr}, {"tag", nullptr}, {"limit", nullptr}}, "GET /v1/orgs/o1/ideas?limit=50"},
      {"list_ideas", {{"limit", 0}}, "GET /v1/orgs/o1/ideas?limit=1"},
      {"list_ideas", {{"limit", 500}}, "GET /v1/orgs/o1/ideas?limit=100"},
      {"list_ideas",
       {{"limit", 20}, {"cursor", "a/b"}, {"search", "Hiring post"}, {"tag", "t/1"}, {"group", "g 1"}},
       "GET /v1/orgs/o1/ideas?group=g%201&tag=t%2F1&search=Hiring%20post&from=a%2Fb&limit=20"},
      {"get_idea", {{"id", "a/b c"}}, "GET /v1/orgs/o1/ideas/a%2Fb%20c"},
      {"add_idea", {{"body", "x"}}, R"(POST /v1/orgs/o1/ideas {"body":"x","groupId":null,"tagIds":[],"refIds":[]})"},
      {"add_idea",
       {{"refIds", {"r1"}}, {"tagIds", {"t1", "t1"}}, {"groupId", "g1"}, {"body", " x "}},
       R"(POST /v1/orgs/o1/ideas {"body":" x ","groupId":"g1","tagIds":["t1","t1"],"refIds":["r1"]})"},
      {"update_idea", {{"id", "a/b c"}}, "PUT /v1/orgs/o1/ideas/a%2Fb%20c {}"},
      {"update_idea", {{"id", "a/b c"}, {"tagIds", nullptr}}, "PUT /v1/orgs/o1/ideas/a%2Fb%20c {}"},
      {"update_idea", {{"id", "a/b c"}, {"tagIds", Json::array()}}, R"(PUT /v1/orgs/o1/ideas/a%2Fb%20c {"tagIds":[]})"},
      {"update_idea",
       {{"id", "a/b c"}, {"refIds", {"r1"}}, {"tagIds", {"t1"}}},
       R"(PUT /v1/orgs/o1/ideas/a%2Fb%20c {"tagIds":["t1"],"refIds":["r1"]})"},
      {"move_idea", {{"id", "a/b c"}, {"groupId", "g2"}, {"index", 0}},
       R"(PUT /v1/orgs/o1/ideas/a%2Fb%20c/place {"groupId":"g2","index":0})"},
      {"move_idea", {{"id", "a/b c"}, {"groupId", "g2"}, {"index", 4294967295u}},
       R"(PUT /v1/orgs/o1/ideas/a%2Fb%20c/place {"groupId":"g2","index":4294967295})"},
      {"remove_idea", {{"id", "a/b c"}}, "DELETE /v1/orgs/o1/ideas/a%2Fb%20c"},
      {"list_idea_comments", {{"idea", "a/b c"}}, "GET /v1/orgs/o1/ideas/a%2Fb%20c/comments?limit=50"},
      {"list_idea_comments", {{"idea", "a/b c"}, {"limit", 0}, {"cursor", "c/1"}},
       "GET /v1/orgs/o1/ideas/a%2Fb%20c/comments?from=c%2F1&limit=1"},
      {"list_idea_comments", {{"idea", "a/b c"}, {"limit", 500}}, "GET /v1/orgs/o1/ideas/a%2Fb%20c/comments?limit=100"},
      {"comment_on_idea", {{"idea", "a/b c"}, {"body", "Why?"}, {"replyTo", nullptr}},
       R"(POST /v1/orgs/o1/ideas/a%2Fb%20c/comments {"body":"Why?","replyTo":null})"},
      {"comment_on_idea", {{"replyTo", "c1"}, {"body", "Why?"}, {"idea", "a/b c"}},
       R"(POST /v1/orgs/o1/ideas/a%2Fb%20c/comments {"body":"Why?","replyTo":"c1"})"},
      {"update_idea_comment", {{"id", "c/1"}, {"body", "Numbers, yes."}},
       R"(PUT /v1/orgs/o1/idea-comments/c%2F1 {"body":"Numbers, yes."})"},
      {"remove_idea_comment", {{"id", "c/1"}}, "DELETE /v1/orgs/o1/idea-comments/c%2F1"},
      {"list_idea_groups", {{"ignored", true}}, "GET /v1/orgs/o1/idea-groups"},
      {"add_idea_group", {{"name", forty_one}}, R"(POST /v1/orgs/o1/idea-groups {"name":")" + forty_one + "\"}"},
      {"rename_idea_group", {{"id", "g 1"}, {"name", "later"}}, R"(PUT /v1/orgs/o1/idea-groups/g%201 {"name":"later"})"},
      {"reorder_idea_groups", {{"ids", Json::array()}}, R"(PUT /v1/orgs/o1/idea-groups/order {"ids":[]})"},
      {"reorder_idea_groups", {{"ids", {"g2", "g1"}}}, R"(PUT /v1/orgs/o1/idea-groups/order {"ids":["g2","g1"]})"},
      {"remove_idea_group", {{"id", "g 1"}}, "DELETE /v1/orgs/o1/idea-groups/g%201"},
      {"list_content_tags", Json::object(), "GET /v1/orgs/o1/content-tags"},
      {"list_content_tags", {{"limit", 5}}, "GET /v1/orgs/o1/content-tags"},
      {"add_content_tag", {{"name", " hiring "}}, R"(POST /v1/orgs/o1/content-tags {"name":" hiring "})"},
      {"rename_content_tag", {{"id", "t/1"}, {"name", ""}}, R"(PUT /v1/orgs/o1/content-tags/t%2F1 {"name":""})"},
      {"remove_content_tag", {{"id", "t/1"}}, "DELETE /v1/orgs/o1/content-tags/t%2F1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
    auto result = ask(c.tool, c.arguments);
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ((*result)["isError"], false) << result->dump();
    // Comparing the whole list also catches an extra request, and sent empties the record for the
    // next case.
    EXPECT_EQ(sent(), std::vector<std::string>{c.request});
  }
}

TEST_F(ContentTools, arguments_that_do_not_read_are_refused_before_any_request) {
  struct Case {
    const char* tool;
    Json arguments;
    const char* names;  // what the reader's reason names
  };
  // The reason names a key, the type found or the value. As a limit, -1 fails where 0 and 500 are
  // clamped. As an index, 4294967296 is one past the 32-bit maximum, and 2.0 fails although it is
  // whole, because it is written as a floating number. A null tagIds is refused by add_idea,
  // though update_idea takes it as not given.
  const std::vector<Case> cases{
      {"list_ideas", {{"limit", "5"}}, "string"},
      {"list_ideas", {{"limit", -1}}, "-1"},
      {"list_ideas", {{"offset", 10}}, "offset"},
      {"list_ideas", {{"group", 7}}, "integer"},
      {"get_idea", Json::object(), "`id`"},
      {"add_idea", Json::object(), "`body`"},
      {"add_idea", {{"body", "x"}, {"tagIds", nullptr}}, "null"},
      {"add_idea", {{"body", "x"}, {"title", "y"}}, "title"},
      {"update_idea", {{"id", "i1"}, {"body", "x"}}, "body"},
      {"edit_idea", {{"id", "i1"}}, "`edits`"},
      {"edit_idea", {{"id", "i1"}, {"edits", {{{"old", "a"}, {"new", "b"}, {"every", true}}}}}, "every"},
      {"edit_idea", {{"id", "i1"}, {"edits", {{{"old", "a"}}}}}, "`new`"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", -1}}, "-1"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", 1.5}}, "1.5"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", 2.0}}, "floating"},
      {"move_idea", {{"id", "i1"}, {"groupId", "g1"}, {"index", 4294967296}}, "4294967296"},
      {"remove_idea", Json::object(), "`id`"},
      {"list_idea_comments", {{"idea", "i1"}, {"limit", 2.5}}, "2.5"},
      {"comment_on_idea", {{"idea", "i1"}, {"body", "x"}, {"parentId", "c1"}}, "parentId"},
      {"update_idea_comment", {{"id", "c1"}}, "`body`"},
      {"reorder_idea_groups", {{"ids", "g1"}}, "string"},
      {"reorder_idea_groups", {{"ids", Json::array()}, {"all", true}}, "all"},
      {"add_idea_group", {{"name", 3}}, "integer"},
      {"add_content_tag", {{"name", "x"}, {"colour", "red"}}, "colour"},
      {"add_content_tag", Json::object(), "`name`"},
      {"rename_content_tag", {{"id", "t1"}}, "`name`"},
      {"remove_content_tag", {{"id", nullptr}}, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
    auto result = ask(c.tool, c.arguments);
    ASSERT_FALSE(result);
    // -32602 is JSON-RPC's code for invalid params. Such a call fails as a protocol error, with no
    // result that could hold an isError.
    EXPECT_EQ(result.error().code, -32602);
    EXPECT_TRUE(result.error().message.starts_with("failed to deserialize parameters: ")) << result.error().message;
    EXPECT_NE(result.error().message.find(c.names), std::string::npos) << result.error().message;
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(ContentTools, answers_pass_the_servers_records_on_in_its_order) {
  // Neither list is sorted by id or name, so an answer that sorted them again would differ: g3,
  // g1, g2 are Ready, New, Drafting.
  Json groups = {group("g3", "Ready", 7), group("g1", "New", 0), group("g2", "Drafting", 2)};
  Json tags = {tag("t2", "hiring"), tag("t1", "Culture")};
  Json reply = comment("c2", "c1");
  Json thread = comment("c1");
  thread["replies"].push_back(reply);
  Json page = {{"ideas", {idea("i2"), idea("i1")}}, {"next", "i3"}};
  route("GET", "/idea-groups", Reply::json(200, Json{{"groups", groups}}.dump()));
  // The total isn't part of the tool's record, and the answer expected below has the tags alone.
  route("GET", "/content-tags", Reply::json(200, Json{{"tags", tags}, {"total", 2}}.dump()));
  route("GET", "/ideas", Reply::json(200, page.dump()));
  // A comment sent without replies is written with an empty list; a last page keeps `next`.
  Json bare = comment("c1");
  bare.erase("replies");
  route("GET", "/ideas/i1/comments", {Reply::json(200, Json{{"comments", {thread}}, {"next", "c9"}}.dump()),
                                      Reply::json(200, Json{{"comments", {bare}}}.dump())});

  EXPECT_EQ(answer("list_idea_groups", Json::object()), (Json{{"groups", groups}}));
  EXPECT_EQ(answer("list_content_tags", Json::object()), (Json{{"tags", tags}}));
  EXPECT_EQ(answer("list_ideas", Json::object()), page);
  EXPECT_EQ(answer("list_idea_comments", {{"idea", "i1"}}), (Json{{"comments", {thread}}, {"next", "c9"}}));
  EXPECT_EQ(answer("list_idea_comments", {{"idea", "i1"}, {"cursor", "c9"}}).dump(),
            Json({{"comments", {comment("c1")}}, {"next", nullptr}}).dump());

  // The text item is the structured answer written compactly.
  auto result = ask("list_content_tags", Json::object());
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["content"].size(), 1u);
  EXPECT_EQ((*result)["content"][0]["text"], (*result)["structuredContent"].dump());
}

TEST_F(ContentTools, unknown_ids_answer_their_sentence_or_nothing_removed) {
  for (const char* method : {"GET", "PUT", "DELETE"}) {
    route(method, "/ideas/i9", Reply::refusal(404, "Idea not found"));
    route(method, "/idea-comments/c9", Reply::refusal(404, "Comment not found"));
    route(method, "/idea-groups/g9", Reply::refusal(404, "Group not found"));
    route(method, "/content-tags/t9", Reply::refusal(404, "Tag not found"));
  }
  route("PUT", "/ideas/i9/place", Reply::refusal(404, "Idea not found"));
  route("GET", "/ideas/i9/comments", Reply::refusal(404, "Idea not found"));
  struct Case {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
  // For a 404 the assistant gets the sentence no such idea, and not the server's Idea not found.
  // Other refusals, such as a 422, pass the server's words through, as the later tests expect.
  const std::vector<Case> failures{
      {"get_idea", {{"id", "i9"}}, "no such idea"},
      {"update_idea", {{"id", "i9"}, {"tagIds", {"t1"}}}, "no such idea"},
      {"edit_idea", {{"id", "i9"}, {"edits", {{{"old", "a"}, {"new", "b"}}}}}, "no such idea"},
      {"move_idea", {{"id", "i9"}, {"groupId", "g1"}, {"index", 0}}, "no such idea"},
      {"list_idea_comments", {{"idea", "i9"}}, "no such idea"},
      {"update_idea_comment", {{"id", "c9"}, {"body", "x"}}, "no such comment"},
      {"rename_idea_group", {{"id", "g9"}, {"name", "x"}}, "no such group"},
      {"rename_content_tag", {{"id", "t9"}, {"name", "x"}}, "no such tag"},
  };
  for (const auto& c : failures) EXPECT_EQ(failure(c.tool, c.arguments), c.sentence) << c.tool;
  // Removing what isn't there counts as an answer and not as a failure: the 404 becomes a removed
  // of false.
  const std::vector<std::pair<const char*, const char*>> removals{
      {"remove_idea", "i9"}, {"remove_idea_comment", "c9"}, {"remove_idea_group", "g9"}, {"remove_content_tag", "t9"}};
  for (const auto& [tool, id] : removals)
    EXPECT_EQ(answer(tool, {{"id", id}}).dump(), R"({"removed":false})") << tool;
  // edit_idea read nothing it could edit, so it wrote nothing.
  EXPECT_EQ(fake().count("PUT", "/v1/orgs/o1/ideas/i9"), 1u);
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(ContentTools, writes_announce_their_topic_once_and_only_after_success) {
  route("POST", "/ideas", {Reply::json(200, idea("i1").dump()), Reply::refusal(422, "An idea holds at most 20 tags.")});
  route("DELETE", "/content-tags/t1", {Reply::no_content(), Reply::refusal(404, "Tag not found")});
  route("DELETE", "/idea-groups/g1", {Reply::no_content(), Reply::refusal(409, "The board keeps one group.")});
  route("POST", "/content-tags", {Reply::json(200, tag("t2", "Hiring").dump()), Reply::refusal(422, "Taken.")});
  route("POST", "/ideas/i1/comments", Reply::json(200, comment("c2", "c1").dump()));

  EXPECT_EQ(answer("add_idea", {{"body", "x"}})["id"], "i1");
  // announced_since empties its list as it reports, so the empty list after the refused call below
  // speaks for that call alone.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["ideas"])"});
  EXPECT_EQ(failure("add_idea", {{"body", "x"}, {"tagIds", std::vector<std::string>(21, "t")}}),
            "An idea holds at most 20 tags.");
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("add_content_tag", {{"name", "Hiring"}})["id"], "t2");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["content-tags"])"});
  // No look at the announcements follows this refusal, but one made here would turn up in the next
  // check, which expects a single entry.
  EXPECT_EQ(failure("add_content_tag", {{"name", "hiring"}}), "Taken.");

  EXPECT_EQ(answer("remove_content_tag", {{"id", "t1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["content-tags"])"});
  EXPECT_EQ(answer("remove_content_tag", {{"id", "t1"}}).dump(), R"({"removed":false})");
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("remove_idea_group", {{"id", "g1"}}).dump(), R"({"removed":true})");
  // Groups have no topic of their own here: removing one, like commenting on an idea, is announced
  // as ideas.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["ideas"])"});
  EXPECT_EQ(failure("remove_idea_group", {{"id", "g1"}}), "The board keeps one group.");
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("comment_on_idea", {{"idea", "i1"}, {"body", "Yes"}, {"replyTo", "c1"}})["parentId"], "c1");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["ideas"])"});
}

TEST_F(ContentTools, edit_idea_writes_the_whole_edited_text_and_answers_its_hunks) {
  // The sentence We hire slowly. stands three times, which gives the cases an ambiguous piece,
  // while Hiring stands once.
  const std::string text = "Hiring\n\nWe hire slowly.\nWe hire slowly.\nWe hire slowly.\n";
  route("GET", "/ideas/i1", Reply::json(200, idea("i1", text).dump()));
  // The reply to the PUT holds a different text, so hunks worked out from it, and not from the
  // text read and the edits, would not match.
  route("PUT", "/ideas/i1", Reply::json(200, idea("i1", "whatever the server kept").dump()));
  struct Case {
    const char* name;
    Json edits;
    std::string written;  // the body PUT, or "" when nothing may be written
    std::string sentence;
  };
  // One failing edit stops the whole call: in the first case edit 1 would succeed, yet nothing is
  // written because edit 2 finds nothing. The chained case turns Hiring into Hiring well, then
  // finds Hiring well with its line break and writes Hiring, well. An empty list of edits is no
  // failure: the unchanged text is still written and announced.
  const std::vector<Case> cases{
      {"the second edit's old text is missing",
       {{{"old", "Hiring"}, {"new", "Hiring well"}}, {{"old", "We fire"}, {"new", "x"}}},
       "",
       "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"an old text standing three times",
       {{{"old", "We hire slowly."}, {"new", "We hire well."}}},
       "",
       "Edit 1's old text is in it 3 times: give more of the text around it, or set all."},
      {"an empty old text on a text",
       {{{"old", ""}, {"new", "x"}}},
       "",
       "Edit 1's old text is empty, but the text isn't: name the piece to change."},
      {"every place with all",
       {{{"old", "slowly"}, {"new", "well"}, {"all", true}}},
       "Hiring\n\nWe hire well.\nWe hire well.\nWe hire well.\n",
       ""},
      {"an edit finding what the one before it wrote",
       {{{"old", "Hiring"}, {"new", "Hiring well"}}, {{"old", "Hiring well\n"}, {"new", "Hiring, well\n"}}},
       "Hiring, well\n\nWe hire slowly.\nWe hire slowly.\nWe hire slowly.\n",
       ""},
      {"no edits", Json::array(), text, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sentence.empty()) {
      auto answered = answer("edit_idea", {{"id", "i1"}, {"edits", c.edits}});
      // The expected hunks come from core::edits applied to the text the GET gave, so this checks
      // that the tool answers with them, not how they are worked out.
      auto expected = core::edits::hunks(text, core::json::read_any<std::vector<core::edits::Edit>>(c.edits).value());
      ASSERT_TRUE(expected);
      EXPECT_EQ(answered.dump(), core::json::write_text(core::edits::Edited{expected->hunks}));
      EXPECT_FALSE(answered.contains("text"));
      EXPECT_EQ(sent(), (std::vector<std::string>{"GET /v1/orgs/o1/ideas/i1",
                                                  "PUT /v1/orgs/o1/ideas/i1 " + Json{{"body", c.written}}.dump()}));
      EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["ideas"])"});
    } else {
      EXPECT_EQ(failure("edit_idea", {{"id", "i1"}, {"edits", c.edits}}), c.sentence);
      EXPECT_EQ(sent(), std::vector<std::string>{"GET /v1/orgs/o1/ideas/i1"});
      EXPECT_TRUE(announced_since().empty());
    }
  }
  EXPECT_EQ(answer("edit_idea", {{"id", "i1"}, {"edits", Json::array()}})["hunks"], Json::array());

  // The server refusing the edited text leaves its sentence and no hunks.
  route("PUT", "/ideas/i1", Reply::refusal(422, "An idea is at most 20,000 characters."));
  // Hiring is found once, so the edit itself succeeds and the text of 56 characters grows to 56 -
  // 6 + 20,001 = 20,051. The PUT then goes out, and its refusal decides the outcome.
  EXPECT_EQ(failure("edit_idea", {{"id", "i1"}, {"edits", {{{"old", "Hiring"}, {"new", std::string(20001, 'x')}}}}}),
            "An idea is at most 20,000 characters.");
}

// The server keeps the idea's text as the last PUT left it, so a lost edit shows in what it holds.
class KeptIdea {
 public:
  explicit KeptIdea(std::string body) : body_(std::move(body)) {}
  // A PUT replaces the text and gets the new one back; another method just reads. The lock covers
  // both steps, so a reply holds the text as its own request left it.
  Reply answer(const Recorded& request) {
    std::lock_guard lock(mutex_);
    if (request.method == "PUT") body_ = Json::parse(request.body).at("body").get<std::string>();
    return Reply::json(200, idea("i1", body_).dump());
  }
  std::string body() {
    std::lock_guard lock(mutex_);
    return body_;
  }

 private:
  std::mutex mutex_;
  std::string body_;
};

TEST_F(ContentTools, two_edits_of_one_idea_sent_at_once_both_land) {
  KeptIdea kept("alpha\nbeta\n");
  fake().handle("/v1/orgs/o1/ideas/i1", [&](const Recorded& r) { return kept.answer(r); });
  Server server = Server::create(state());
  // The handler is called directly, because ask returns with the result and so couldn't have two
  // edits under way at once.
  const Route* edit = general_router().find("edit_idea");
  ASSERT_NE(edit, nullptr);
  // Starts an edit on the app's executor and returns a future without waiting for the result, so
  // both edits are started before either is waited for.
  auto started = [&](const char* old_text, const char* new_text) {
    Json arguments = {{"id", "i1"}, {"edits", {{{"old", old_text}, {"new", new_text}}}}};
    return asio::co_spawn(state()->executor, testing::as_optional(edit->handler(server, std::move(arguments))),
                          asio::use_future);
  };
  auto first = started("alpha", "ALPHA");
  auto second = started("beta", "BETA");
  for (auto* done : {&first, &second}) {
    auto result = *done->get();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->as_value()["isError"], false) << result->as_value().dump();
  }
  // Had both edits read the original text first, the later PUT would carry its own change alone,
  // for instance alpha and BETA, and undo the other. Either edit may go first; the end text is the
  // same.
  EXPECT_EQ(kept.body(), "ALPHA\nBETA\n");
  // Each edit read what the other wrote, or was read before it: never two reads before a write.
  std::vector<std::string> methods;
  for (const auto& r : fake().requests()) methods.push_back(r.method);
  EXPECT_EQ(methods, (std::vector<std::string>{"GET", "PUT", "GET", "PUT"}));
}

}  // namespace
}  // namespace quorvel::mcp
