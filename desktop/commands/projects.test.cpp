/*
 * Calls the project commands by name against a fake API and compares the requests sent, the
 * answers as text and the topics announced. The fixture signs in to org o1 before each test, which
 * then routes its replies and calls commands. Requests and announcements pile up within a test, so
 * the loops that count them for one row clear them first. The page size is the exception: it is
 * tested on the service itself, since the command does not let a caller choose it.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "state/projects.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// A project as the server answers it, without its optional keys and with one it does not know.
const std::string project =
    R"({"id":"p/1","name":"Hiring","status":"planned","priority":"none","issues":{"done":1,"total":3,"open":2},)"
    R"("createdBy":"u1","createdAt":1,"updatedAt":2,"colour":"red"})";
// The same project as a command answers it: the absent optional keys are null, while `colour` and
// the `open` count are gone. Tests compare it as text, so the order of the keys counts too.
const std::string project_out =
    R"({"id":"p/1","name":"Hiring","summary":null,"description":null,"status":"planned","priority":"none",)"
    R"("leadId":null,"startOn":null,"targetOn":null,"issues":{"done":1,"total":3},"createdBy":"u1","createdAt":1,)"
    R"("updatedAt":2})";

class ProjectsCommands : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The org of this session is the one in the prefix that `at` adds; the two have to change
  // together.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
  static std::string at(const std::string& path) { return "/v1/orgs/o1" + path; }
};

TEST_F(ProjectsCommands, send_exactly_their_request_and_answer_in_the_declared_form) {
  // `path` is what the fake matches, without a query. `target` is what must have been sent, query
  // and escapes included. `body` is exact text, empty when the request has none.
  struct Row {
    const char* command;
    json payload;
    const char* method;
    std::string path;
    std::string target;
    std::string body;
    Reply reply;
    std::string answer;
    std::vector<std::string> topics;
  };
  // Adding a project announces the projects alone; changing or removing one announces the issues
  // as well.
  const std::vector<std::string> added{R"(["projects"])"};
  const std::vector<std::string> changed{R"(["projects","issues"])"};
  // Repeated statuses are kept in the order asked and joined by an escaped comma, and an empty
  // list leaves the parameter out. In an add, a null member is not sent. In a change, a null
  // summary is sent as null, while a null name, status or priority is left out, so a change of
  // only those three sends `{}`.
  const std::vector<Row> rows{
      {"projects",
       {{"statuses", json::array()}},
       "GET",
       at("/projects"),
       at("/projects?limit=50"),
       "",
       Reply::json(200, R"({"projects":[)" + project + "]}"),
       R"({"projects":[)" + project_out + R"(],"next":null})",
       {}},
      {"projects",
       {{"statuses", {"completed", "backlog", "completed"}}, {"from", "p 2"}},
       "GET",
       at("/projects"),
       at("/projects?status=completed%2Cbacklog%2Ccompleted&from=p%202&limit=50"),
       "",
       Reply::json(200, R"({"projects":[],"next":"p3"})"),
       R"({"projects":[],"next":"p3"})",
       {}},
      {"project",
       {{"id", "p/1"}},
       "GET",
       at("/projects/p%2F1"),
       at("/projects/p%2F1"),
       "",
       Reply::json(200, project),
       project_out,
       {}},
      {"add_project",
       {{"project", {{"name", "Hiring"}, {"summary", nullptr}, {"status", nullptr}}}},
       "POST",
       at("/projects"),
       at("/projects"),
       R"({"name":"Hiring"})",
       Reply::json(200, project),
       project_out,
       added},
      {"add_project",
       {{"project", {{"targetOn", "2026-12-18"}, {"leadId", "u1"}, {"priority", "high"}, {"name", "Hiring"}}}},
       "POST",
       at("/projects"),
       at("/projects"),
       R"({"name":"Hiring","priority":"high","leadId":"u1","targetOn":"2026-12-18"})",
       Reply::json(200, project),
       project_out,
       added},
      {"update_project",
       {{"id", "p/1"}, {"change", json::object()}},
       "PUT",
       at("/projects/p%2F1"),
       at("/projects/p%2F1"),
       "{}",
       Reply::json(200, project),
       project_out,
       changed},
      {"update_project",
       {{"id", "p1"}, {"change", {{"name", nullptr}, {"status", nullptr}, {"priority", nullptr}}}},
       "PUT",
       at("/projects/p1"),
       at("/projects/p1"),
       "{}",
       Reply::json(200, project),
       project_out,
       changed},
      {"update_project",
       {{"id", "p1"}, {"change", {{"summary", nullptr}, {"status", "canceled"}, {"description", "d"}}}},
       "PUT",
       at("/projects/p1"),
       at("/projects/p1"),
       R"({"summary":null,"description":"d","status":"canceled"})",
       Reply::json(200, project),
       project_out,
       changed},
      {"remove_project",
       {{"id", "p/1"}},
       "DELETE",
       at("/projects/p%2F1"),
       at("/projects/p%2F1"),
       "",
       Reply::no_content(),
       "true",
       changed},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.command) + " " + row.payload.dump());
    // Both records are emptied before the call; otherwise the count of one request and the topics
    // below would include those of earlier rows.
    fake().forget_requests();
    announced_since();
    fake().route(row.method, row.path, row.reply);
    auto answer = call(row.command, row.payload);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), row.answer);
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, row.method);
    EXPECT_EQ(requests[0].target, row.target);
    EXPECT_EQ(requests[0].body, row.body);
    EXPECT_EQ(announced_since(), row.topics);
  }
}

TEST_F(ProjectsCommands, tell_what_the_server_does_not_have_and_remove_once) {
  fake().route("GET", at("/projects/p1"), Reply::refusal(404, "No project p1."));
  fake().route("PUT", at("/projects/p1"), Reply::refusal(404, "No project p1."));
  fake().route("POST", at("/projects"), Reply::refusal(404, "No org o1."));
  // The two replies are given in turn: the first removal succeeds, the second finds nothing and
  // answers false instead of failing.
  fake().route("DELETE", at("/projects/p1"), {Reply::no_content(), Reply::refusal(404, "No project p1.")});
  EXPECT_EQ(call("project", {{"id", "p1"}}).sentence(), "no such project");
  EXPECT_EQ(call("update_project", {{"id", "p1"}, {"change", {{"name", "n"}}}}).sentence(), "no such project");
  // There is no project to be missing when one is added, so the server's own sentence is passed on
  // here.
  EXPECT_EQ(call("add_project", {{"project", {{"name", "n"}}}}).sentence(), "No org o1.");
  EXPECT_TRUE(announced().empty());
  EXPECT_EQ(call("remove_project", {{"id", "p1"}}).value.dump(), "true");
  EXPECT_EQ(call("remove_project", {{"id", "p1"}}).value.dump(), "false");
  // Two removals but one announcement: the one that found nothing changed nothing and stays
  // silent.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["projects","issues"])"});
}

TEST_F(ProjectsCommands, refuse_arguments_that_do_not_read_and_announce_odd_answers_of_writes) {
  // Each row gives the start of the sentence, so the reader's wording after it is free to differ,
  // as in the row without a name.
  for (auto [command, payload, refusal] : std::vector<std::tuple<const char*, json, std::string>>{
           {"projects",
            {{"statuses", {"todo"}}},
            "invalid args `statuses` for command `projects`: unknown variant `todo`"},
           {"projects", json::object(), "invalid args `statuses` for command `projects`: command projects missing required key statuses"},
           {"add_project", {{"project", {{"summary", "s"}}}}, "invalid args `project` for command `add_project`"},
           {"add_project",
            {{"project", {{"name", "n"}, {"owner", "u"}}}},
            "invalid args `project` for command `add_project`: unknown field `owner`"},
           {"update_project",
            {{"id", "p1"}, {"change", {{"priority", "critical"}}}},
            "invalid args `change` for command `update_project`: unknown variant `critical`"},
       }) {
    SCOPED_TRACE(command);
    auto answer = call(command, payload);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.sentence().starts_with(refusal)) << answer.sentence();
  }
  // Arguments are read before anything is sent, so a refused call never reaches the server.
  EXPECT_TRUE(fake().requests().empty());

  // Both writes are answered with success but in a shape that does not read. The change may well
  // stand on the server, so the call fails and its topic is announced all the same.
  fake().route("PUT", at("/projects/p1"), Reply::json(200, R"({"id":"p1"})"));
  fake().route("POST", at("/projects"), Reply::json(201, "[]"));
  EXPECT_EQ(call("update_project", {{"id", "p1"}, {"change", json::object()}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(call("add_project", {{"project", {{"name", "n"}}}}).sentence(),
            "the server answered 201 Created in an unexpected shape");
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["projects","issues"])", R"(["projects"])"}));
}

TEST_F(ProjectsCommands, bound_the_page_size_a_caller_asks_for) {
  fake().route("GET", at("/projects"), Reply::json(200, R"({"projects":[]})"));
  // Each pair is the size asked for and the size sent: 0 is raised to 1, 100 passes as it is, and
  // 500 is cut to 100.
  for (auto [asked, sent] : std::vector<std::pair<std::uint32_t, std::string>>{{0, "1"}, {100, "100"}, {500, "100"}}) {
    fake().forget_requests();
    ASSERT_TRUE(
        testing::run_task(app().executor(), state()->service<state::Projects>().projects({}, std::nullopt, asked)));
    ASSERT_EQ(fake().requests().size(), 1u);
    EXPECT_EQ(fake().requests()[0].target, at("/projects?limit=" + sent));
  }
}

}  // namespace
}  // namespace quorvel::commands
