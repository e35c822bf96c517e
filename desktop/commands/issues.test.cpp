/*
 * Runs the issue, issue-comment and label commands against a fake server. A typical test routes an
 * answer, calls a command with a JSON payload, and checks the request, the result and the topics
 * announced. Two rules run through the tests: a write announces once the server has accepted it,
 * even if its answer cannot be read, and a refused or signed-out command announces nothing. The
 * last test starts its own applications, because the shared fixture is always signed in.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "state/issues.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/command_rows.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// What the server answers, each with a key the application does not know, and what the page gets.
const std::string issue =
    R"({"id":"i/1","number":42,"title":"Draft","status":"todo","priority":"high","labels":[],"ideas":[],)"
    R"("subIssues":{"done":0,"total":0},"createdBy":"u1","createdAt":1,"updatedAt":2,"watchers":[]})";
// Optional values the server left out, such as description, parent or completedAt, are given to
// the page as explicit nulls, and the unknown watchers key is gone. The page can therefore count
// on each key being present.
const std::string issue_out =
    R"({"id":"i/1","number":42,"title":"Draft","description":null,"status":"todo","priority":"high",)"
    R"("assigneeId":null,"dueOn":null,"labels":[],"parent":null,"project":null,"ideas":[],)"
    R"("subIssues":{"done":0,"total":0},"createdBy":"u1","startedAt":null,"completedAt":null,"createdAt":1,)"
    R"("updatedAt":2})";
const std::string comment = R"({"id":"c/1","issueId":"i/1","body":"b","createdBy":"u1","createdAt":1,"updatedAt":1})";
// The missing parentId and replies are filled with null and an empty list, the form of a comment
// that starts a thread and has no answers yet.
const std::string comment_out =
    R"({"id":"c/1","issueId":"i/1","parentId":null,"body":"b","createdBy":"u1","createdAt":1,"updatedAt":1,)"
    R"("replies":[]})";
// The name's outer spaces have to come back as they are; only colour is dropped.
const std::string label = R"({"id":"l/1","name":" Writing ","createdAt":5,"colour":"red"})";
const std::string label_out = R"({"id":"l/1","name":" Writing ","createdAt":5})";

class IssuesCommands : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Starts a signed-in application for each test. The org here and the prefix in at() have to stay
  // the same, or the routes would not match what is sent.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }
  static std::string at(const std::string& path) { return "/v1/orgs/o1" + path; }
};

// A row holds, in order: command, payload, method, path to route, full target with its query,
// body, the server's reply, the value expected back and the topics expected.
TEST_F(IssuesCommands, send_exactly_their_request_and_answer_in_the_declared_form) {
  using Row = testing::SentRow;
  // One announcement that carries two topics, not two announcements. Ideas are included because an
  // idea's answer lists its issues with title and status, so a changed issue makes those stale
  // too. Comments are not part of that list, and comment rows therefore use the single topic
  // below.
  const std::vector<std::string> issue_topics{R"(["issues","ideas"])"};
  const std::vector<std::string> issues_topic{R"(["issues"])"};
  // For adding and renaming a label. Removing one announces the issues as well, in the same
  // announcement, as the last row shows.
  const std::vector<std::string> labels_topic{R"(["issue-labels"])"};
  // Each key is present but holds nothing. The row using it expects the bare "?limit=50", so empty
  // lists and nulls count as absent and do not turn into "status=" or similar.
  const json empty_filter = {{"statuses", json::array()}, {"priorities", json::array()}, {"assignee", nullptr},
                             {"label", nullptr},          {"parent", nullptr},           {"project", nullptr},
                             {"search", nullptr}};
  // Filter lists are sent under singular names and joined with commas, which are then encoded:
  // done, done, in-review becomes status=done%2Cdone%2Cin-review. An empty assignee is still sent.
  // Keys such as "#42" or "a/b" are only percent-encoded, not interpreted. A new issue always
  // carries labelIds, even empty, while a null status is left out and a title of 300 characters is
  // not cut. In a change, a null title or labelIds is dropped, but a null assigneeId goes out as
  // null, so the two kinds of field must not be treated alike.
  const std::vector<Row> rows{
      {"issues",
       {{"filter", empty_filter}, {"from", nullptr}},
       "GET",
       at("/issues"),
       at("/issues?limit=50"),
       "",
       Reply::json(200, R"({"issues":[)" + issue + "]}"),
       R"({"issues":[)" + issue_out + R"(],"next":null})",
       {}},
      {"issues",
       {{"filter", json::object()}, {"from", "a/b c"}},
       "GET",
       at("/issues"),
       at("/issues?from=a%2Fb%20c&limit=50"),
       "",
       Reply::json(200, R"({"issues":[],"next":"i 9"})"),
       R"({"issues":[],"next":"i 9"})",
       {}},
      // The keys go in their fixed order whatever the filter's; lists keep their order and repeats.
      {"issues",
       {{"filter",
         {{"search", "two words"},
          {"project", "none"},
          {"parent", "#12"},
          {"label", "l1"},
          {"assignee", ""},
          {"priorities", {"low", "urgent"}},
          {"statuses", {"done", "done", "in-review"}}}}},
       "GET",
       at("/issues"),
       at("/issues?status=done%2Cdone%2Cin-review&priority=low%2Curgent&assignee=&label=l1&parent=%2312&"
          "project=none&search=two%20words&limit=50"),
       "",
       Reply::json(200, R"({"issues":[]})"),
       R"({"issues":[],"next":null})",
       {}},
      {"issue", {{"key", "42"}}, "GET", at("/issues/42"), at("/issues/42"), "", Reply::json(200, issue), issue_out, {}},
      {"issue",
       {{"key", "#42"}},
       "GET",
       at("/issues/%2342"),
       at("/issues/%2342"),
       "",
       Reply::json(200, issue),
       issue_out,
       {}},
      {"issue",
       {{"key", "a/b"}},
       "GET",
       at("/issues/a%2Fb"),
       at("/issues/a%2Fb"),
       "",
       Reply::json(200, issue),
       issue_out,
       {}},
      {"add_issue",
       {{"issue", {{"title", "T"}}}},
       "POST",
       at("/issues"),
       at("/issues"),
       R"({"title":"T","labelIds":[]})",
       Reply::json(200, issue),
       issue_out,
       issue_topics},
      {"add_issue",
       {{"issue", {{"ideaIds", {"d1"}}, {"projectId", "p1"}, {"status", nullptr}, {"title", std::string(300, 'x')}}}},
       "POST",
       at("/issues"),
       at("/issues"),
       R"({"title":")" + std::string(300, 'x') + R"(","labelIds":[],"projectId":"p1","ideaIds":["d1"]})",
       Reply::json(201, issue),
       issue_out,
       issue_topics},
      {"update_issue",
       {{"key", "42"}, {"change", json::object()}},
       "PUT",
       at("/issues/42"),
       at("/issues/42"),
       "{}",
       Reply::json(200, issue),
       issue_out,
       issue_topics},
      {"update_issue",
       {{"key", "42"}, {"change", {{"title", nullptr}, {"labelIds", nullptr}}}},
       "PUT",
       at("/issues/42"),
       at("/issues/42"),
       "{}",
       Reply::json(200, issue),
       issue_out,
       issue_topics},
      {"update_issue",
       {{"key", "i/1"},
        {"change", {{"ideaIds", {"i1"}}, {"assigneeId", nullptr}, {"description", "d"}, {"title", "L"}}}},
       "PUT",
       at("/issues/i%2F1"),
       at("/issues/i%2F1"),
       R"({"title":"L","description":"d","assigneeId":null,"ideaIds":["i1"]})",
       Reply::json(200, issue),
       issue_out,
       issue_topics},
      {"remove_issue",
       {{"key", "#42"}},
       "DELETE",
       at("/issues/%2342"),
       at("/issues/%2342"),
       "",
       Reply::no_content(),
       "true",
       issue_topics},
      {"issue_comments",
       {{"key", "42"}},
       "GET",
       at("/issues/42/comments"),
       at("/issues/42/comments?limit=50"),
       "",
       Reply::json(200, R"({"comments":[)" + comment + "]}"),
       R"({"comments":[)" + comment_out + R"(],"next":null})",
       {}},
      {"issue_comments",
       {{"key", "42"}, {"from", "c/2 x"}},
       "GET",
       at("/issues/42/comments"),
       at("/issues/42/comments?from=c%2F2%20x&limit=50"),
       "",
       Reply::json(200, R"({"comments":[],"next":"c3"})"),
       R"({"comments":[],"next":"c3"})",
       {}},
      {"comment_on_issue",
       {{"key", "42"}, {"body", "b"}},
       "POST",
       at("/issues/42/comments"),
       at("/issues/42/comments"),
       R"({"body":"b","replyTo":null})",
       Reply::json(200, comment),
       comment_out,
       issues_topic},
      {"comment_on_issue",
       {{"key", "a b/c"}, {"body", " b "}, {"replyTo", "c1"}},
       "POST",
       at("/issues/a%20b%2Fc/comments"),
       at("/issues/a%20b%2Fc/comments"),
       R"({"body":" b ","replyTo":"c1"})",
       Reply::json(200, comment),
       comment_out,
       issues_topic},
      {"edit_issue_comment",
       {{"id", "c/1"}, {"body", "new"}},
       "PUT",
       at("/issue-comments/c%2F1"),
       at("/issue-comments/c%2F1"),
       R"({"body":"new"})",
       Reply::json(200, comment),
       comment_out,
       issues_topic},
      {"remove_issue_comment",
       {{"id", "c/1"}},
       "DELETE",
       at("/issue-comments/c%2F1"),
       at("/issue-comments/c%2F1"),
       "",
       Reply::no_content(),
       "true",
       issues_topic},
      {"issue_labels",
       json::object(),
       "GET",
       at("/issue-labels"),
       at("/issue-labels"),
       "",
       Reply::json(200, R"({"labels":[)" + label + "]}"),
       "[" + label_out + "]",
       {}},
      {"issue_labels",
       json::object(),
       "GET",
       at("/issue-labels"),
       at("/issue-labels"),
       "",
       Reply::json(200, R"({"labels":[]})"),
       "[]",
       {}},
      {"add_issue_label",
       {{"name", " Writing "}},
       "POST",
       at("/issue-labels"),
       at("/issue-labels"),
       R"({"name":" Writing "})",
       Reply::json(200, label),
       label_out,
       labels_topic},
      {"rename_issue_label",
       {{"id", "l/1 x"}, {"name", "W"}},
       "PUT",
       at("/issue-labels/l%2F1%20x"),
       at("/issue-labels/l%2F1%20x"),
       R"({"name":"W"})",
       Reply::json(200, label),
       label_out,
       labels_topic},
      {"remove_issue_label",
       {{"id", "l/1"}},
       "DELETE",
       at("/issue-labels/l%2F1"),
       at("/issue-labels/l%2F1"),
       "",
       Reply::no_content(),
       "true",
       {R"(["issue-labels","issues"])"}},
  };
  // The expected limit of 50 comes from Issues::page_size, so these rows have to follow if that
  // value changes.
  testing::expect_sent_rows(*this, rows);
}

// Each row gives the sentence expected for a thing the server does not have, or std::nullopt for
// the removals, whose answer in that case is false and not an error.
TEST_F(IssuesCommands, tell_what_the_server_does_not_have_and_announce_nothing_then) {
  using Row = testing::NotFoundRow;
  // The kind of thing named follows what the command addresses: editing a comment says "no such
  // comment", while listing the comments of a missing issue says "no such issue".
  const std::vector<Row> rows{
      {"issue", {{"key", "42"}}, "GET", at("/issues/42"), "no such issue"},
      {"update_issue", {{"key", "42"}, {"change", {{"title", "t"}}}}, "PUT", at("/issues/42"), "no such issue"},
      {"remove_issue", {{"key", "42"}}, "DELETE", at("/issues/42"), std::nullopt},
      {"issue_comments", {{"key", "i9"}}, "GET", at("/issues/i9/comments"), "no such issue"},
      {"edit_issue_comment", {{"id", "c1"}, {"body", "b"}}, "PUT", at("/issue-comments/c1"), "no such comment"},
      {"remove_issue_comment", {{"id", "c1"}}, "DELETE", at("/issue-comments/c1"), std::nullopt},
      {"rename_issue_label", {{"id", "l1"}, {"name", "n"}}, "PUT", at("/issue-labels/l1"), "no such label"},
      {"remove_issue_label", {{"id", "l1"}}, "DELETE", at("/issue-labels/l1"), std::nullopt},
      // Adding, commenting and listing pass the server's own sentence on.
      {"add_issue", {{"issue", {{"title", "t"}}}}, "POST", at("/issues"), "The server has no such thing."},
      {"comment_on_issue",
       {{"key", "42"}, {"body", "b"}},
       "POST",
       at("/issues/42/comments"),
       "The server has no such thing."},
      {"add_issue_label", {{"name", "n"}}, "POST", at("/issue-labels"), "The server has no such thing."},
      {"issues", {{"filter", {{"label", "l9"}}}}, "GET", at("/issues"), "The server has no such thing."},
      {"issue_labels", json::object(), "GET", at("/issue-labels"), "The server has no such thing."},
  };
  testing::expect_not_found_rows(*this, rows);
}

// A second removal finds nothing on the server, which counts as an ordinary answer. Only the call
// that really removed something may announce.
TEST_F(IssuesCommands, removing_twice_answers_true_then_false_and_announces_once) {
  struct Row {
    const char* command;
    json payload;
    std::string path;
    const char* topics;
  };
  // The topics are the same ones the first removal announces in the request table above, so the
  // two tables have to change together.
  const Row rows[] = {
      {"remove_issue", {{"key", "42"}}, at("/issues/42"), R"(["issues","ideas"])"},
      {"remove_issue_comment", {{"id", "c1"}}, at("/issue-comments/c1"), R"(["issues"])"},
      {"remove_issue_label", {{"id", "l1"}}, at("/issue-labels/l1"), R"(["issue-labels","issues"])"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // Called for its side effect: it takes what was announced up to now, so that the check at the
    // end of this pass sees only this pass.
    announced_since();
    // The two replies are served in turn, the first to the first call and the 404 to the second.
    fake().route("DELETE", row.path, {Reply::no_content(), Reply::refusal(404, "gone")});
    EXPECT_EQ(call(row.command, row.payload).value.dump(), "true");
    // The 404 becomes the value false, so a caller can tell that nothing was there without
    // handling a failure.
    EXPECT_EQ(call(row.command, row.payload).value.dump(), "false");
    // A list of exactly one entry, which would fail both if the first call stayed silent and if
    // the second one announced.
    EXPECT_EQ(announced_since(), std::vector<std::string>{row.topics});
  }
}

// Bad arguments must be caught while they are read. No routes are set, and the checks after the
// loop confirm that nothing went out.
TEST_F(IssuesCommands, refuse_arguments_that_do_not_read_before_sending_anything) {
  struct Row {
    const char* command;
    json payload;
    std::string refusal;  // how the sentence begins
  };
  // Status words are matched by case, so `Done` is not `done`. The sentence lists the accepted
  // words in a fixed order, and adding a status means extending it here.
  const std::string status_words =
      "unknown variant `Done`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, `canceled`";
  // Names that are close but wrong are refused: labels in place of labelIds in a change, status in
  // place of statuses in a filter. A filter may leave statuses out, but may not give it as null. A
  // null labelIds is refused when adding, though a change reads it as absent. An issue key has to
  // be a string, so the number 42 fails. For a missing argument the sentence also names the
  // command and key, as in "command issues missing required key filter".
  const std::vector<Row> rows{
      {"update_issue",
       {{"key", "42"}, {"change", {{"status", "Done"}}}},
       "invalid args `change` for command `update_issue`: " + status_words},
      {"issues",
       {{"filter", {{"statuses", {"todo", "Done"}}}}},
       "invalid args `filter` for command `issues`: " + status_words},
      {"update_issue",
       {{"key", "42"}, {"change", {{"labels", json::array()}}}},
       "invalid args `change` for command `update_issue`: unknown field `labels`"},
      {"update_issue", {{"key", "42"}, {"change", nullptr}}, "invalid args `change` for command `update_issue`"},
      {"update_issue", {{"key", "42"}, {"change", "title"}}, "invalid args `change` for command `update_issue`"},
      {"update_issue", {{"key", 42}, {"change", json::object()}}, "invalid args `key` for command `update_issue`"},
      {"update_issue", {{"key", "42"}}, "invalid args `change` for command `update_issue`: command update_issue missing required key change"},
      {"issues", {{"filter", {{"status", {"done"}}}}}, "invalid args `filter` for command `issues`: unknown field"},
      {"issues", {{"filter", {{"statuses", nullptr}}}}, "invalid args `filter` for command `issues`"},
      {"issues", {{"filter", json::object()}, {"from", 3}}, "invalid args `from` for command `issues`"},
      {"issues", json::object(), "invalid args `filter` for command `issues`: command issues missing required key filter"},
      {"add_issue", {{"issue", {{"description", "d"}}}}, "invalid args `issue` for command `add_issue`"},
      {"add_issue",
       {{"issue", {{"title", "t"}, {"labelIds", nullptr}}}},
       "invalid args `issue` for command `add_issue`"},
      {"add_issue", {{"issue", {{"title", "t"}, {"ideaIds", {1}}}}}, "invalid args `issue` for command `add_issue`"},
      {"issue_comments", {{"key", "42"}, {"from", false}}, "invalid args `from` for command `issue_comments`"},
      {"comment_on_issue",
       {{"key", "42"}, {"body", "b"}, {"replyTo", 7}},
       "invalid args `replyTo` for command `comment_on_issue`"},
      {"rename_issue_label", {{"id", "l1"}}, "invalid args `name` for command `rename_issue_label`: command rename_issue_label missing required key name"},
  };
  for (const auto& row : rows) {
    // Puts the payload in the failure message, because several rows call the same command.
    SCOPED_TRACE(std::string(row.command) + " " + row.payload.dump());
    auto answer = call(row.command, row.payload);
    EXPECT_FALSE(answer.ok);
    // Comparing only the beginning lets a row give the full reason where it matters and stop after
    // the command's name elsewhere.
    EXPECT_TRUE(answer.sentence().starts_with(row.refusal)) << answer.sentence();
  }
  // Checked once after the loop, as nothing inside it clears the requests or the announcements.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// The server made the change when it answered 2xx, so a write whose answer does not read still
// announces; a read of the same shape does not.
TEST_F(IssuesCommands, announce_a_write_whose_answer_does_not_read_and_keep_its_sentence) {
  // The topics list is left empty for the commands that only read.
  struct Row {
    const char* command;
    json payload;
    const char* method;
    std::string path;
    std::vector<std::string> topics;
  };
  // The six writes come first with the topics they announce on success; the four reads at the end
  // expect none, though they get the same unreadable answer.
  const std::vector<Row> rows{
      {"add_issue", {{"issue", {{"title", "t"}}}}, "POST", at("/issues"), {R"(["issues","ideas"])"}},
      {"update_issue", {{"key", "42"}, {"change", json::object()}}, "PUT", at("/issues/42"), {R"(["issues","ideas"])"}},
      {"comment_on_issue", {{"key", "42"}, {"body", "b"}}, "POST", at("/issues/42/comments"), {R"(["issues"])"}},
      {"edit_issue_comment", {{"id", "c1"}, {"body", "b"}}, "PUT", at("/issue-comments/c1"), {R"(["issues"])"}},
      {"add_issue_label", {{"name", "n"}}, "POST", at("/issue-labels"), {R"(["issue-labels"])"}},
      {"rename_issue_label", {{"id", "l1"}, {"name", "n"}}, "PUT", at("/issue-labels/l1"), {R"(["issue-labels"])"}},
      {"issue", {{"key", "42"}}, "GET", at("/issues/42"), {}},
      {"issues", {{"filter", json::object()}}, "GET", at("/issues"), {}},
      {"issue_comments", {{"key", "42"}}, "GET", at("/issues/42/comments"), {}},
      {"issue_labels", json::object(), "GET", at("/issue-labels"), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // Drops the announcements of earlier rows, so that the comparison below can be exact.
    announced_since();
    // This object lacks what each of these commands needs in its answer, such as an id or a labels
    // list, so a single body serves all the rows. The status has to be a 2xx, since that is what
    // marks the write as done.
    fake().route(row.method, row.path, Reply::json(200, R"({"replies":null})"));
    auto answer = call(row.command, row.payload);
    EXPECT_FALSE(answer.ok);
    // The caller still gets a failure: the announcement tells others to read again, but this call
    // has no value to return.
    EXPECT_EQ(answer.sentence(), "the server answered 200 OK in an unexpected shape");
    EXPECT_EQ(announced_since(), row.topics);
  }
}

// Covers refusals that keep the session, failures of the server itself, and the 401 that ends the
// session.
TEST_F(IssuesCommands, pass_the_servers_refusals_on_and_forget_the_session_when_signed_out) {
  struct Row {
    const char* command;
    json payload;
    const char* method;
    std::string path;
    Reply reply;
    std::string sentence;
  };
  // A refusal that carries the server's reason is shown word for word, whichever of 403, 409 or
  // 422 it has. If the body holds no such reason, as with "down", the application writes its own
  // sentence around the status, for example "503 Service Unavailable".
  const std::vector<Row> rows{
      {"edit_issue_comment",
       {{"id", "c1"}, {"body", "b"}},
       "PUT",
       at("/issue-comments/c1"),
       Reply::refusal(403, "Only its writer edits a comment."),
       "Only its writer edits a comment."},
      {"add_issue_label",
       {{"name", "Writing"}},
       "POST",
       at("/issue-labels"),
       Reply::refusal(409, "That label is taken."),
       "That label is taken."},
      {"update_issue",
       {{"key", "42"}, {"change", {{"parentId", "42"}}}},
       "PUT",
       at("/issues/42"),
       Reply::refusal(422, "An issue is never its own parent."),
       "An issue is never its own parent."},
      {"add_issue",
       {{"issue", {{"title", "t"}}}},
       "POST",
       at("/issues"),
       Reply::json(503, "down"),
       "Quorvel's server failed (503 Service Unavailable). Try again."},
      // A not-found answer without the server's reason is the server failing, not a missing issue.
      {"issue",
       {{"key", "42"}},
       "GET",
       at("/issues/42"),
       Reply::json(404, "<html>"),
       "Quorvel's server failed (404 Not Found). Try again."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.command);
    // Sets the answer just before the call, so each row depends only on its own reply.
    fake().route(row.method, row.path, row.reply);
    EXPECT_EQ(call(row.command, row.payload).sentence(), row.sentence);
  }
  // Covers all the rows above, the writes among them: a write answered with an error status
  // announces nothing, in contrast to one answered 200 with an unreadable body.
  EXPECT_TRUE(announced().empty());

  fake().route("DELETE", at("/issues/42"), Reply::refusal(401, "Signed out."));
  EXPECT_FALSE(call("remove_issue", {{"key", "42"}}).ok);
  // Checks the session itself, as the failed call alone would look the same for an ordinary
  // refusal.
  EXPECT_FALSE(cloud().scope());
  // The requests sent before the sign-out would otherwise make the check for none below fail.
  fake().forget_requests();
  EXPECT_EQ(call("issue_labels").sentence(), "You're signed out. Sign in again.");
  // A write is tried as well as a read, since both have to stop before anything is sent.
  EXPECT_EQ(call("add_issue", {{"issue", {{"title", "t"}}}}).sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// Goes to the service itself, because the registered commands always ask for Issues::page_size.
TEST_F(IssuesCommands, bound_the_page_size_a_caller_asks_for) {
  fake().route("GET", at("/issues"), Reply::json(200, R"({"issues":[]})"));
  fake().route("GET", at("/issues/42/comments"), Reply::json(200, R"({"comments":[]})"));
  auto& issues = state()->service<state::Issues>();
  // Sizes below 1 are raised to 1 and sizes above 100 are lowered to 100. The pairs sit on both
  // sides of each bound: 0 and 1 both send 1, while 100 and 101 both send 100.
  for (auto [asked, sent] : std::vector<std::pair<std::uint32_t, std::string>>{
           {0, "1"}, {1, "1"}, {100, "100"}, {101, "100"}, {250, "100"}, {500, "100"}}) {
    SCOPED_TRACE(asked);
    fake().forget_requests();
    // The empty filter and the absent starting point add nothing to the query, which leaves limit
    // as its only key in the targets below.
    ASSERT_TRUE(testing::run_task(app().executor(), issues.issues({}, std::nullopt, asked)));
    ASSERT_TRUE(testing::run_task(app().executor(), issues.issue_comments("42", std::nullopt, asked)));
    auto requests = fake().requests();
    // Must stop the test if it fails, as the next lines index both entries.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, at("/issues?limit=" + sent));
    EXPECT_EQ(requests[1].target, at("/issues/42/comments?limit=" + sent));
  }
}

// Uses TEST and not the fixture, whose SetUp would already have signed in.
TEST(IssuesSignedOut, answer_the_scopes_sentence_and_send_nothing) {
  // As a struct it inherits the harness publicly, so the test body can call start() and call() on
  // an object. The fixture above inherits it protected.
  struct Harness : testing::AppHarness {};
  // With no session at all the user is told to sign in. A session that has a token but no org gets
  // a different sentence, as there is no organisation to put into a path.
  for (auto [session, sentence] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "You're signed out. Sign in again."},
           {R"({"token":"t"})", "Choose the org you work in first."}}) {
    // Made anew for each session, so neither requests nor a session from the first pass reach the
    // second.
    Harness harness;
    harness.start(session);
    // One read, one change and one removal, to show that the scope is asked for in each kind of
    // command. The payloads are valid, so a refusal of arguments cannot hide the sentence
    // expected.
    for (auto [command, payload] :
         std::vector<std::pair<const char*, json>>{{"issues", {{"filter", json::object()}}},
                                                   {"update_issue", {{"key", "42"}, {"change", json::object()}}},
                                                   {"remove_issue_label", {{"id", "l1"}}}}) {
      SCOPED_TRACE(command);
      EXPECT_EQ(harness.call(command, payload).sentence(), sentence);
    }
    // Checked after the three commands, while the harness that recorded their requests still
    // exists.
    EXPECT_TRUE(harness.fake().requests().empty());
  }
}

}  // namespace
}  // namespace quorvel::commands
