/*
 * Checks the issue tools from their published schemas down to the HTTP requests they cause,
 * against a fake server whose replies each test sets up by method and path. The first tests need
 * no server: they compare the tool listing with a golden file and with a few rules. The others
 * call tools by name through the OrgTools fixture, then look at the answer or failure, the
 * requests recorded and the change topics announced. The last one runs two edits at the same time,
 * against a server that remembers what was written.
 */
#include "mcp/issues.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/issue_tools.test.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/async.hpp"
#include "support/golden.hpp"

namespace quorvel::mcp {
namespace {

using namespace testing_issues;
using quorvel::testing::Recorded;

// A full record as the server sends it, with the keys in the order the tools write them, since
// many checks compare dumped text. It also serves as the expected answer for a record that came
// with keys missing. The number is 42 whatever the id.
Json issue(const std::string& id, Json description = nullptr) {
  return {{"id", id},
          {"number", 42},
          {"title", "Draft the hiring post"},
          {"description", std::move(description)},
          {"status", "todo"},
          {"priority", "none"},
          {"assigneeId", nullptr},
          {"dueOn", nullptr},
          {"labels", Json::array()},
          {"parent", nullptr},
          {"project", nullptr},
          {"ideas", Json::array()},
          {"subIssues", {{"done", 0}, {"total", 0}}},
          {"createdBy", "u1"},
          {"startedAt", nullptr},
          {"completedAt", nullptr},
          {"createdAt", 1792000000000},
          {"updatedAt", 1792000000000}};
}

// A comment with no parent opens a thread; given one, it is a reply. `replies` is there even when
// empty, because the answers write it that way.
Json comment(const std::string& id, Json parent = nullptr) {
  return {{"id", id},   {"issueId", "is1"},           {"parentId", std::move(parent)}, {"body", "Looks good."},
          {"createdBy", "u1"}, {"createdAt", 1792000000000}, {"updatedAt", 1792000000000}, {"replies", Json::array()}};
}

Json label(const std::string& id, const std::string& name) {
  return {{"id", id}, {"name", name}, {"createdAt", 1792000000000}};
}

// Pins each tool's name, description and schemas at once, so any rewording in issues.cpp shows as
// a difference in the golden file.
TEST(IssueToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(issues_tool_router());
  // The added newline matters, as dump() doesn't end its text with one.
  testing::expect_golden("desktop/golden/mcp.issue_tools.json", listed.dump(2) + "\n");
}

// What the golden listing shows, said once more as rules, so that a listing regenerated without a
// look cannot drop them.
TEST(IssueToolListing, shows_the_filter_default_the_empty_label_arguments_and_no_description_to_change) {
  const Router issues = issues_tool_router();
  // Catches a tool added to or dropped from the router, which the lookups below would not notice
  // by themselves.
  EXPECT_EQ(issues.size(), 14u);
  // Being in the issue router isn't enough: both routers put together from such parts must find
  // each tool too, 28 lookups in all. The name is printed when one fails.
  for (const Router* router : {&general_router(), &extension_router()})
    for (const auto& route : issues.routes()) EXPECT_NE(router->find(route.tool.name), nullptr) << route.tool.name;

  const Json labels = *issues.find("list_issue_labels")->tool.input_schema;
  // Compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(labels.dump(), R"({"type":"object","properties":{}})");

  const Json list = *issues.find("list_issues")->tool.input_schema;
  // The default of a missing filter is the empty filter written out in full: no statuses, no
  // priorities, and null for the rest.
  EXPECT_EQ(list["properties"]["filter"]["default"].dump(),
            R"({"statuses":[],"priorities":[],"assignee":null,"label":null,"parent":null,"project":null,"search":null})");
  EXPECT_FALSE(list.contains("required"));
  EXPECT_EQ(list["properties"]["limit"]["format"], "uint32");
  // No upper bound is published, in line with a limit over 100 being lowered and not refused.
  EXPECT_FALSE(list["properties"]["limit"].contains("maximum"));

  const Json update = *issues.find("update_issue")->tool.input_schema;
  EXPECT_EQ(update["properties"]["change"]["$ref"], "#/$defs/IssueChange");
  // The assistant isn't shown a description it could change here, and update_issue refuses one
  // given all the same.
  EXPECT_FALSE(update["$defs"]["IssueChange"]["properties"].contains("description"));
  // The extra parentheses keep the macro from taking the comma inside the braces as the start of
  // another argument.
  EXPECT_EQ(update["required"], (Json{"issue", "change"}));

  // Both tools read IssueArgs, so their input schemas must be equal.
  EXPECT_EQ(*issues.find("get_issue")->tool.input_schema, *issues.find("remove_issue")->tool.input_schema);
  const Json add = *issues.find("add_issue")->tool.input_schema;
  // Looks at the root of the schema, not at its properties, where `title` and `description` are
  // fields of the new issue.
  EXPECT_FALSE(add.contains("description"));
  EXPECT_FALSE(add.contains("title"));
  EXPECT_TRUE(add.contains("$schema"));
  const Json comment_args = *issues.find("comment_on_issue")->tool.input_schema;
  // replyTo is left out of the required keys, and the next check shows its default as null.
  EXPECT_EQ(comment_args["required"], (Json{"issue", "body"}));
  EXPECT_EQ(comment_args["properties"]["replyTo"]["default"], nullptr);
  const Json answer = *issues.find("list_issue_labels")->tool.output_schema;
  // IssueLabels isn't closed, unlike the argument records, so the answer's schema must not forbid
  // further keys.
  EXPECT_FALSE(answer.contains("additionalProperties"));
  EXPECT_FALSE(answer.contains("description"));
}

using IssueTools = OrgTools;

// Checks the exact method, path, query and body of the request behind each tool. The replies set
// up first only have to be readable; what they hold isn't looked at here.
TEST_F(IssueTools, each_tool_sends_exactly_its_request) {
  route("GET", "/issues", Reply::json(200, R"({"issues":[],"next":null})"));
  route("POST", "/issues", Reply::json(200, issue("is1").dump()));
  // The key goes into the path percent-encoded: "#42" becomes %2342, and "a/b" becomes a%2Fb.
  // Unencoded, the # would begin a fragment and the slash would split the path.
  for (const char* key : {"/issues/42", "/issues/%2342", "/issues/a%2Fb"}) {
    route("GET", key, Reply::json(200, issue("is1").dump()));
    route("PUT", key, Reply::json(200, issue("is1").dump()));
    route("DELETE", key, Reply::no_content());
  }
  route("GET", "/issues/42/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  route("POST", "/issues/42/comments", Reply::json(200, comment("c1").dump()));
  // The comment's id is "c/1" and the label's below is "l/1", so that a missing encoding would ask
  // for a path with no reply set up.
  route("PUT", "/issue-comments/c%2F1", Reply::json(200, comment("c/1").dump()));
  route("DELETE", "/issue-comments/c%2F1", Reply::no_content());
  route("GET", "/issue-labels", Reply::json(200, R"({"labels":[]})"));
  route("POST", "/issue-labels", Reply::json(200, label("l1", "Bug").dump()));
  route("PUT", "/issue-labels/l%2F1", Reply::json(200, label("l/1", "Bug").dump()));
  route("DELETE", "/issue-labels/l%2F1", Reply::no_content());

  // Each row is a tool, its arguments and the request expected. Limits are brought into 1 to 100,
  // so 0 goes out as 1 and 4294967295 as 100. Repeated statuses are kept: done,done is sent as
  // done%2Cdone. A new issue is sent with its labelIds even when there are none, while a null
  // status and empty ideaIds are dropped. In a change, a null title counts as left out and gives
  // {}, but a null projectId is sent, since it takes the project off. Bodies follow the record's
  // key order, not the caller's.
  expect_each_sends({
      {"list_issues", Json::object(), "GET /v1/orgs/o1/issues?limit=50"},
      {"list_issues", {{"filter", Json::object()}, {"cursor", nullptr}, {"limit", nullptr}},
       "GET /v1/orgs/o1/issues?limit=50"},
      {"list_issues", {{"limit", 0}}, "GET /v1/orgs/o1/issues?limit=1"},
      {"list_issues", {{"limit", 100}}, "GET /v1/orgs/o1/issues?limit=100"},
      {"list_issues", {{"limit", 101}}, "GET /v1/orgs/o1/issues?limit=100"},
      {"list_issues", {{"limit", 4294967295u}}, "GET /v1/orgs/o1/issues?limit=100"},
      {"list_issues", {{"cursor", "is 9"}}, "GET /v1/orgs/o1/issues?from=is%209&limit=50"},
      {"list_issues",
       {{"limit", 7},
        {"filter",
         {{"search", "two words"},
          {"project", "none"},
          {"parent", "12"},
          {"label", "l/1"},
          {"assignee", ""},
          {"priorities", {"urgent", "low"}},
          {"statuses", {"done", "done"}}}}},
       "GET /v1/orgs/o1/issues?status=done%2Cdone&priority=urgent%2Clow&assignee=&label=l%2F1&parent=12&project=none&"
       "search=two%20words&limit=7"},
      {"get_issue", {{"issue", "42"}}, "GET /v1/orgs/o1/issues/42"},
      {"get_issue", {{"issue", "#42"}}, "GET /v1/orgs/o1/issues/%2342"},
      {"get_issue", {{"issue", "a/b"}}, "GET /v1/orgs/o1/issues/a%2Fb"},
      {"add_issue", {{"title", "T"}}, R"(POST /v1/orgs/o1/issues {"title":"T","labelIds":[]})"},
      {"add_issue", {{"title", "T"}, {"status", nullptr}, {"priority", nullptr}, {"ideaIds", Json::array()}},
       R"(POST /v1/orgs/o1/issues {"title":"T","labelIds":[]})"},
      {"add_issue",
       {{"ideaIds", {"i1"}}, {"parentId", "12"}, {"labelIds", {"l1"}}, {"status", "in-review"}, {"title", ""}},
       R"(POST /v1/orgs/o1/issues {"title":"","status":"in-review","labelIds":["l1"],"parentId":"12","ideaIds":["i1"]})"},
      {"update_issue", {{"issue", "42"}, {"change", Json::object()}}, "PUT /v1/orgs/o1/issues/42 {}"},
      {"update_issue", {{"issue", "42"}, {"change", {{"title", nullptr}, {"labelIds", nullptr}}}},
       "PUT /v1/orgs/o1/issues/42 {}"},
      {"update_issue", {{"issue", "42"}, {"change", {{"projectId", nullptr}, {"assigneeId", nullptr}}}},
       R"(PUT /v1/orgs/o1/issues/42 {"assigneeId":null,"projectId":null})"},
      {"update_issue", {{"issue", "#42"}, {"change", {{"status", "done"}, {"title", "Done"}}}},
       R"(PUT /v1/orgs/o1/issues/%2342 {"title":"Done","status":"done"})"},
      {"remove_issue", {{"issue", "a/b"}}, "DELETE /v1/orgs/o1/issues/a%2Fb"},
      {"list_issue_comments", {{"issue", "42"}}, "GET /v1/orgs/o1/issues/42/comments?limit=50"},
      {"list_issue_comments", {{"issue", "42"}, {"limit", 0}, {"cursor", ""}},
       "GET /v1/orgs/o1/issues/42/comments?from=&limit=1"},
      {"list_issue_comments", {{"issue", "42"}, {"limit", 500}, {"cursor", nullptr}},
       "GET /v1/orgs/o1/issues/42/comments?limit=100"},
      {"comment_on_issue", {{"issue", "42"}, {"body", "Why?"}},
       R"(POST /v1/orgs/o1/issues/42/comments {"body":"Why?","replyTo":null})"},
      {"comment_on_issue", {{"replyTo", "c1"}, {"body", "Yes"}, {"issue", "42"}},
       R"(POST /v1/orgs/o1/issues/42/comments {"body":"Yes","replyTo":"c1"})"},
      {"update_issue_comment", {{"id", "c/1"}, {"body", "Numbers, yes."}},
       R"(PUT /v1/orgs/o1/issue-comments/c%2F1 {"body":"Numbers, yes."})"},
      {"remove_issue_comment", {{"id", "c/1"}}, "DELETE /v1/orgs/o1/issue-comments/c%2F1"},
      {"list_issue_labels", Json::object(), "GET /v1/orgs/o1/issue-labels"},
      {"list_issue_labels", {{"limit", "x"}, {"page", 2}}, "GET /v1/orgs/o1/issue-labels"},
      {"add_issue_label", {{"name", ""}}, R"(POST /v1/orgs/o1/issue-labels {"name":""})"},
      {"rename_issue_label", {{"id", "l/1"}, {"name", " Bug "}}, R"(PUT /v1/orgs/o1/issue-labels/l%2F1 {"name":" Bug "})"},
      {"remove_issue_label", {{"id", "l/1"}}, "DELETE /v1/orgs/o1/issue-labels/l%2F1"},
  });
}

// Covers wrong types, missing keys, unknown keys and unknown variants, all of which must fail
// while the arguments are being read.
TEST_F(IssueTools, arguments_that_do_not_read_are_refused_before_any_request) {
  // The third value of a row is what the refusal has to mention. 4294967296 is one more than a
  // 32-bit unsigned number holds, next to the 4294967295 that the test above sees accepted. 5.0 is
  // refused although it is whole, because it is written as a floating number. Keys and variants
  // must match exactly: `replyto` is not `replyTo`, and `in_progress` is not `in-progress`. An
  // unknown key makes the refusal list the known ones.
  expect_each_refused({
      {"list_issues", {{"limit", -1}}, "-1"},
      {"list_issues", {{"limit", 4294967296}}, "4294967296"},
      {"list_issues", {{"limit", 2.5}}, "2.5"},
      {"list_issues", {{"limit", 5.0}}, "floating"},
      {"list_issues", {{"limit", "50"}}, "string"},
      {"list_issues", {{"filter", nullptr}}, "null"},
      {"list_issues", {{"filter", {{"status", {"todo"}}}}}, "status"},
      {"list_issues", {{"filter", {{"statuses", nullptr}}}}, "null"},
      {"list_issues", {{"filter", {{"statuses", {"open"}}}}}, "unknown variant `open`"},
      {"list_issues", {{"offset", 50}}, "`filter`, `cursor`, `limit`"},
      {"list_issues", {{"cursor", 9}}, "integer"},
      {"get_issue", Json::object(), "`issue`"},
      {"get_issue", {{"issue", 42}}, "integer"},
      {"get_issue", {{"issue", nullptr}}, "null"},
      {"add_issue", Json::object(), "`title`"},
      {"add_issue", {{"title", nullptr}}, "null"},
      {"add_issue", {{"title", "T"}, {"labelIds", nullptr}}, "null"},
      {"add_issue", {{"title", "T"}, {"labels", Json::array()}},
       "`title`, `description`, `status`, `priority`, `assigneeId`, `dueOn`, `labelIds`, `parentId`, `projectId`, "
       "`ideaIds`"},
      {"add_issue", {{"title", "T"}, {"status", "in_progress"}},
       "`backlog`, `todo`, `in-progress`, `in-review`, `done`, `canceled`"},
      {"update_issue", {{"issue", "42"}}, "`change`"},
      {"update_issue", {{"issue", "42"}, {"change", {{"labels", Json::array()}}}}, "labels"},
      {"edit_issue", {{"issue", "42"}}, "`edits`"},
      {"edit_issue", {{"issue", "42"}, {"edits", {7}}}, "integer"},
      {"edit_issue", {{"issue", "42"}, {"edits", {{{"old", "a"}}}}}, "`new`"},
      {"remove_issue", {{"id", "42"}}, "id"},
      {"list_issue_comments", {{"issue", "42"}, {"limit", 2.5}}, "2.5"},
      {"list_issue_comments", {{"issue", "42"}, {"page", 2}}, "page"},
      {"comment_on_issue", {{"issue", "42"}, {"body", "x"}, {"replyto", "c1"}}, "replyto"},
      {"update_issue_comment", {{"id", "c1"}}, "`body`"},
      {"remove_issue_comment", Json::object(), "`id`"},
      {"add_issue_label", {{"name", nullptr}}, "null"},
      {"add_issue_label", {{"label", "Bug"}}, "`name`"},
      {"rename_issue_label", {{"id", "l1"}}, "`name`"},
      {"remove_issue_label", {{"id", 1}}, "integer"},
  });
}

TEST_F(IssueTools, update_issue_refuses_any_description_with_nothing_sent) {
  // Null, a text, and an empty text among changes that would be fine alone: the last shows that
  // the title and status beside it aren't sent either.
  const std::vector<Json> changes{
      {{"description", nullptr}},
      {{"description", "New text"}},
      {{"title", "T"}, {"description", ""}, {"status", "done"}},
  };
  for (const auto& change : changes) {
    // The sentence is spelled out instead of taken from description_refused, so changing the
    // constant shows up here.
    EXPECT_EQ(failure("update_issue", {{"issue", "42"}, {"change", change}}),
              "An issue's description is changed with edit_issue: give only the pieces that change.")
        << change.dump();
  }
  // Checked once after all three, so not even a read may have gone out for any of them.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced_since().empty());
}

// The records come from the server in several states of completeness. Missing keys must be
// answered as null or an empty list, unknown keys dropped, and the order left as it came.
TEST_F(IssueTools, answers_pass_the_servers_records_on_in_its_order) {
  Json reply = comment("c2", "c1");
  Json thread = comment("c1");
  thread["replies"].push_back(reply);
  Json bare = comment("c3");
  // Taken away from the server's reply only: the answer is still expected to have `replies` as []
  // and `parentId` as null, as comment("c3") writes them.
  bare.erase("replies");
  bare.erase("parentId");
  // Neither in the order of their names nor of their ids, so any sorting on the way would show.
  Json labels = {label("l2", "design"), label("l1", "Bug")};
  Json full = issue("is1", "Text");
  full["labels"] = labels;
  full["parent"] = {{"id", "is0"}, {"number", 12}, {"title", "Launch"}, {"status", "in-progress"}};
  full["project"] = {{"id", "p1"}, {"name", "Hiring"}, {"status", "planned"}};
  full["ideas"] = {{{"id", "i1"}, {"title", "Why we hire slowly"}}};
  Json sparse = issue("is2");
  // Drops the keys that may be null. The answer must bring them back, which is why it is compared
  // with the plain issue("is2").
  for (const char* key : {"description", "assigneeId", "dueOn", "parent", "project", "startedAt", "completedAt"})
    sparse.erase(key);
  sparse["unknown"] = true;
  // `total` is no part of the answer either, so it must go the way of the `unknown` key.
  route("GET", "/issues", Reply::json(200, Json{{"total", 2}, {"issues", {full, sparse}}, {"next", "is3"}}.dump()));
  route("GET", "/issues/is2", Reply::json(200, sparse.dump()));
  // Sent without `next`, which the answer must give as null.
  route("GET", "/issues/42/comments", Reply::json(200, Json{{"comments", {thread, bare}}}.dump()));
  // Two replies, used in turn: the first call gets the labels and the second gets none.
  route("GET", "/issue-labels", {Reply::json(200, Json{{"labels", labels}}.dump()), Reply::json(200, R"({"labels":[]})")});

  EXPECT_EQ(answer("list_issues", Json::object()).dump(),
            Json({{"issues", {full, issue("is2")}}, {"next", "is3"}}).dump());
  EXPECT_EQ(answer("get_issue", {{"issue", "is2"}}).dump(), issue("is2").dump());
  EXPECT_EQ(answer("list_issue_comments", {{"issue", "42"}}).dump(),
            Json({{"comments", {thread, comment("c3")}}, {"next", nullptr}}).dump());
  EXPECT_EQ(answer("list_issue_labels", Json::object()).dump(), Json({{"labels", labels}}).dump());
  EXPECT_EQ(answer("list_issue_labels", Json::object()).dump(), R"({"labels":[]})");

  // The text item is the structured answer written compactly.
  auto result = ask("get_issue", {{"issue", "is2"}});
  // Stops the test here if the call failed, since the lines below read the result.
  ASSERT_TRUE(result);
  EXPECT_EQ((*result)["content"].size(), 1u);
  EXPECT_EQ((*result)["content"][0]["text"], (*result)["structuredContent"].dump());
}

// A 404 from the server is told in the tool's own words: "Issue not found" becomes "no such
// issue". The removing tools don't fail on it, but answer that nothing was removed.
TEST_F(IssueTools, unknown_records_answer_their_sentence_or_nothing_removed) {
  for (const char* method : {"GET", "PUT", "DELETE"}) {
    route(method, "/issues/9", Reply::refusal(404, "Issue not found"));
    route(method, "/issue-comments/c9", Reply::refusal(404, "Comment not found"));
    route(method, "/issue-labels/l9", Reply::refusal(404, "Label not found"));
  }
  // The comments have a path of their own, so they need their own 404.
  route("GET", "/issues/9/comments", Reply::refusal(404, "Issue not found"));
  struct Case {
    const char* tool;
    Json arguments;
    const char* sentence;
  };
  // update_issue sends its PUT without reading the issue first, while edit_issue must read the
  // description and stops at that GET. This is why exactly one PUT to issue 9 is counted further
  // down.
  const std::vector<Case> failures{
      {"get_issue", {{"issue", "9"}}, "no such issue"},
      {"update_issue", {{"issue", "9"}, {"change", {{"title", "T"}}}}, "no such issue"},
      {"edit_issue", {{"issue", "9"}, {"edits", {{{"old", "a"}, {"new", "b"}}}}}, "no such issue"},
      {"list_issue_comments", {{"issue", "9"}}, "no such issue"},
      {"update_issue_comment", {{"id", "c9"}, {"body", "x"}}, "no such comment"},
      {"rename_issue_label", {{"id", "l9"}, {"name", "x"}}, "no such label"},
  };
  for (const auto& c : failures) EXPECT_EQ(failure(c.tool, c.arguments), c.sentence) << c.tool;
  // Removing something already gone gives what the caller wanted, so the answer is `false` and not
  // an error.
  EXPECT_EQ(answer("remove_issue", {{"issue", "9"}}).dump(), R"({"removed":false})");
  EXPECT_EQ(answer("remove_issue_comment", {{"id", "c9"}}).dump(), R"({"removed":false})");
  EXPECT_EQ(answer("remove_issue_label", {{"id", "l9"}}).dump(), R"({"removed":false})");
  // edit_issue found nothing to edit, so it wrote nothing.
  EXPECT_EQ(fake().count("PUT", org + "/issues/9"), 1u);
  // Neither a failure nor a removal that removed nothing may announce a change.
  EXPECT_TRUE(announced_since().empty());
}

// Most paths here are given two replies, a success and then a refusal, so that the same call can
// be seen to announce the first time and stay silent the second.
TEST_F(IssueTools, writes_announce_their_topics_once_and_only_after_success) {
  route("POST", "/issues", {Reply::json(200, issue("is1").dump()), Reply::refusal(422, "A title is one line.")});
  route("DELETE", "/issues/42", {Reply::no_content(), Reply::refusal(404, "Issue not found")});
  route("POST", "/issues/42/comments", Reply::json(200, comment("c2", "c1").dump()));
  route("DELETE", "/issue-comments/c1", {Reply::no_content(), Reply::refusal(404, "Comment not found")});
  route("POST", "/issue-labels", {Reply::json(200, label("l1", "Bug").dump()), Reply::refusal(422, "Taken.")});
  route("DELETE", "/issue-labels/l1", {Reply::no_content(), Reply::refusal(404, "Label not found")});

  EXPECT_EQ(answer("add_issue", {{"title", "T"}})["id"], "is1");
  // Topics that change together come as one announcement, not two. announced_since() gives what
  // was announced since it was last called, so each check begins afresh.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issues","ideas"])"});
  // The server's 422 sentence is passed on as it is, unlike a 404, which gets the tool's own. The
  // line break in the title reaches the server, which is the one to refuse it.
  EXPECT_EQ(failure("add_issue", {{"title", "T\nU"}}), "A title is one line.");
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("remove_issue", {{"issue", "42"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issues","ideas"])"});
  // The second DELETE meets the 404, so it answers false and the next check finds nothing
  // announced.
  EXPECT_EQ(answer("remove_issue", {{"issue", "42"}}).dump(), R"({"removed":false})");
  EXPECT_TRUE(announced_since().empty());

  EXPECT_EQ(answer("comment_on_issue", {{"issue", "42"}, {"body", "Yes"}, {"replyTo", "c1"}})["parentId"], "c1");
  // A comment touches the issues topic alone; ideas are announced with issues only when an issue
  // itself is added or removed here.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issues"])"});
  EXPECT_EQ(answer("remove_issue_comment", {{"id", "c1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(answer("remove_issue_comment", {{"id", "c1"}}).dump(), R"({"removed":false})");
  // Read after both removals, so the single entry shows that the second one announced nothing.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issues"])"});

  EXPECT_EQ(answer("add_issue_label", {{"name", "Bug"}})["id"], "l1");
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issue-labels"])"});
  EXPECT_EQ(failure("add_issue_label", {{"name", "bug"}}), "Taken.");
  EXPECT_EQ(answer("remove_issue_label", {{"id", "l1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(answer("remove_issue_label", {{"id", "l1"}}).dump(), R"({"removed":false})");
  // Removing a label also changes the issues that had it, so both topics are announced, where
  // adding one announced just the labels.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issue-labels","issues"])"});
}

// Follows an edit through its steps: the description is read, the edits are applied to it, the
// whole new text is sent with no other field, and the answer tells what changed.
TEST_F(IssueTools, edit_issue_writes_the_whole_description_alone_and_answers_its_hunks) {
  // "Hiring" stands once and the sentence three times, which gives both a piece that is unique and
  // one that is not.
  const std::string text = "Hiring\n\nWe hire slowly.\nWe hire slowly.\nWe hire slowly.\n";
  route("GET", "/issues/42", Reply::json(200, issue("is1", text).dump()));
  // Issue 7 has no description, for the cases that begin from none.
  route("GET", "/issues/7", Reply::json(200, issue("is7").dump()));
  // The reply's description differs from what was sent, so an answer worked out from the reply
  // instead of from the edits would show.
  route("PUT", "/issues/42", Reply::json(200, issue("is1", "whatever the server kept").dump()));
  route("PUT", "/issues/7", Reply::json(200, issue("is7").dump()));
  // A row gives what it shows, the issue, the edits, the body expected in the PUT, and the failure
  // expected instead; one of the last two is empty. Edits are all or nothing: when the second
  // one's old text is missing, the first isn't written either. In the white space case the two
  // edits leave " \n\n\t\n", which is sent as null. An empty old text is taken only where there is
  // no description yet.
  expect_each_edit("edit_issue", "issue", "/issues/", R"(["issues","ideas"])", {
      {"the second edit's old text is missing although the first applies",
       "42",
       {{{"old", "Hiring"}, {"new", "Hiring well"}}, {{"old", "We fire"}, {"new", "x"}}},
       "",
       "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"an old text standing three times",
       "42",
       {{{"old", "We hire slowly."}, {"new", "We hire well."}}},
       "",
       "Edit 1's old text is in it 3 times: give more of the text around it, or set all."},
      {"an empty old text on a description",
       "42",
       {{{"old", ""}, {"new", "x"}}},
       "",
       "Edit 1's old text is empty, but the text isn't: name the piece to change."},
      {"every place with all",
       "42",
       {{{"old", "slowly"}, {"new", "well"}, {"all", true}}},
       R"({"description":"Hiring\n\nWe hire well.\nWe hire well.\nWe hire well.\n"})",
       ""},
      {"nothing but white space left takes the description off",
       "42",
       {{{"old", "Hiring"}, {"new", " "}}, {{"old", "We hire slowly.\nWe hire slowly.\nWe hire slowly."}, {"new", "\t"}}},
       R"({"description":null})",
       ""},
      {"an empty edit list still writes the description back", "42", Json::array(), Json{{"description", text}}.dump(),
       ""},
      {"a first description where there was none", "7", {{{"old", ""}, {"new", "First line"}}},
       R"({"description":"First line"})", ""},
      {"an empty edit list on none writes none", "7", Json::array(), R"({"description":null})", ""},
      {"an old text on none is not in it",
       "7",
       {{{"old", "x"}, {"new", "y"}}},
       "",
       "Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands."},
  });
  // The description was written back unchanged, so there is nothing to show as a hunk.
  EXPECT_EQ(answer("edit_issue", {{"issue", "42"}, {"edits", Json::array()}})["hunks"], Json::array());
  // The hunks are the edits' own, made on the description as read.
  auto made = core::edits::hunks(text, {{"Hiring\n", "Hiring now\n", false}});
  // made.value() is read below, so the test must stop here if the edit didn't apply.
  ASSERT_TRUE(made);
  // `all` is left out here and is false in the Edit above, so the two must give the same hunks.
  const Json edit = {{"old", "Hiring\n"}, {"new", "Hiring now\n"}};
  EXPECT_EQ(answer("edit_issue", {{"issue", "42"}, {"edits", Json::array({edit})}}).dump(),
            core::json::write_text(core::edits::Edited{made.value().hunks}));

  // The server refusing the edited description leaves its sentence and no hunks.
  route("PUT", "/issues/42", Reply::refusal(422, "A description is at most 20,000 characters."));
  // The new text is 20001 characters, one past what the sentence allows, and the refusal comes
  // from the reply just set up: the tool sends the text and passes the sentence on.
  EXPECT_EQ(failure("edit_issue", {{"issue", "42"}, {"edits", {{{"old", "Hiring"}, {"new", std::string(20001, 'x')}}}}}),
            "A description is at most 20,000 characters.");
}

// The server keeps a description as the last PUT left it, so a lost edit shows in what it holds.
class KeptDescription {
 public:
  // `record` supplies the other fields of every reply; its own description is overwritten before
  // each answer.
  KeptDescription(Json record, std::string description) : record_(std::move(record)), description_(std::move(description)) {}
  // Answers GET and PUT alike with the record as it now stands; a PUT first replaces the
  // description. The body must hold a description that is text, since a missing or null one would
  // throw here, so this suits edits that leave some text behind.
  Reply answer(const Recorded& request) {
    // Held for the whole answer, so that storing a description and building the reply from it
    // can't mix with another request or with the test reading description().
    std::lock_guard lock(mutex_);
    if (request.method == "PUT") description_ = Json::parse(request.body).at("description").get<std::string>();
    record_["description"] = description_;
    return Reply::json(200, record_.dump());
  }
  // Returns a copy, which stays valid once the lock is let go.
  std::string description() {
    std::lock_guard lock(mutex_);
    return description_;
  }

 private:
  std::mutex mutex_;
  Json record_;
  std::string description_;
};

// Guards against a lost edit. If both edits read "alpha\nbeta\n" before either wrote, the first
// would write "ALPHA\nbeta\n" and the second "alpha\nBETA\n", and whichever came last would undo
// the other.
TEST_F(IssueTools, two_edits_of_one_description_sent_at_once_both_land) {
  // The project's fields are written out here because edit_project is put through the same test as
  // edit_issue.
  Json project = {{"id", "p1"}, {"name", "Hiring"}, {"summary", nullptr}, {"description", nullptr},
                  {"status", "planned"}, {"priority", "none"}, {"leadId", nullptr}, {"startOn", nullptr},
                  {"targetOn", nullptr}, {"issues", {{"done", 0}, {"total", 0}}}, {"createdBy", "u1"},
                  {"createdAt", 1}, {"updatedAt", 1}};
  struct Case {
    const char* tool;
    const char* key;  // the argument naming the record, and its value
    const char* id;
    const char* path;
    Json record;
  };
  const std::vector<Case> cases{{"edit_issue", "issue", "42", "/issues/42", issue("is1")},
                                {"edit_project", "id", "p1", "/projects/p1", project}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    // The handler below refers to this object, so it must outlive both edits; waiting for the two
    // futures in this round of the loop sees to that.
    KeptDescription kept(c.record, "alpha\nbeta\n");
    fake().handle(org + c.path, [&](const Recorded& r) { return kept.answer(r); });
    // Without this, the second round would also count the requests of the first, and the
    // comparison of methods at the end would fail.
    fake().forget_requests();
    // Both edits run on this one server, and their handlers hold a reference to it, so it too must
    // last until both are done.
    Server server = Server::create(state());
    const Route* edit = general_router().find(c.tool);
    ASSERT_NE(edit, nullptr);
    // Starts an edit and returns a future without waiting, so the second can be started while the
    // first is still under way.
    auto started = [&](const char* old_text, const char* new_text) {
      Json arguments = {{c.key, c.id},
                        {"edits", {{{"old", old_text}, {"new", new_text}}}}};
      // The test's thread will block on the future, so the executor has to be run by another
      // thread for the edit to go on.
      return asio::co_spawn(state()->executor, testing::as_optional(edit->handler(server, std::move(arguments))),
                            asio::use_future);
    };
    auto first = started("alpha", "ALPHA");
    auto second = started("beta", "BETA");
    for (auto* done : {&first, &second}) {
      // get() may be called once on each future. The star takes the result out of the optional the
      // coroutine was wrapped in, and the next line checks whether that result is an error.
      auto result = *done->get();
      ASSERT_TRUE(result) << result.error().message;
      // A tool can fail inside a result that arrived well, so its own error flag is checked as
      // well.
      EXPECT_EQ(result->as_value()["isError"], false) << result->as_value().dump();
    }
    // The edits touch different lines, so the text is the same whichever of them ran first.
    EXPECT_EQ(kept.description(), "ALPHA\nBETA\n");
    // Each edit read what the other wrote, or was read before it: never two reads before a write.
    std::vector<std::string> methods;
    for (const auto& r : fake().requests()) methods.push_back(r.method);
    // GET, GET, PUT, PUT would be the lost edit. The exact list also shows that neither edit was
    // tried again, which the final text alone would not tell.
    EXPECT_EQ(methods, (std::vector<std::string>{"GET", "PUT", "GET", "PUT"}));
  }
}

}  // namespace
}  // namespace quorvel::mcp
