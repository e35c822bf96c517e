/*
 * Runs the commands by name against a fake API server and checks both ends: the request that
 * reaches the server and the JSON text handed back to the caller. The tests first sign in with
 * start(), then set the routes the fake answers, then call. Answers are compared as whole dumped
 * strings, so the order of members counts as well as their values. Beside that, the harness
 * records which changes were announced and how often the diff worker was woken, and the tests
 * check that reads and refused calls leave both alone.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "state/diffs.hpp"
#include "state/pulls.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// Two departures from the record are built in: author is left out, and labels is a member the
// record does not name. The search must still accept it.
constexpr const char* pull =
    R"({"repositoryId":"r1","owner":"veskand","name":"quorvel","number":118,"title":"T","state":"open",)"
    R"("url":"https://github.com/veskand/quorvel/pull/118","headRef":"f","baseRef":"main","headSha":"4f2a9c1",)"
    R"("additions":1,"deletions":2,"changedFiles":3,"createdAt":1,"updatedAt":2,"labels":[]})";
// What the caller gets for the answer above: the absent author is written as null in its own
// place, and labels is gone.
constexpr const char* pull_written =
    R"({"repositoryId":"r1","owner":"veskand","name":"quorvel","number":118,"title":"T","state":"open",)"
    R"("url":"https://github.com/veskand/quorvel/pull/118","author":null,"headRef":"f","baseRef":"main",)"
    R"("headSha":"4f2a9c1","additions":1,"deletions":2,"changedFiles":3,"createdAt":1,"updatedAt":2})";
constexpr const char* linked =
    R"({"repositoryId":"r1","owner":"veskand","name":"quorvel","number":118,"linkedBy":"u1","linkedAt":5})";
// The link came without a pull, so the member is written as null rather than left out.
constexpr const char* linked_written =
    R"({"repositoryId":"r1","owner":"veskand","name":"quorvel","number":118,"linkedBy":"u1","linkedAt":5,"pull":null})";

// A waiting diff as the server answers it right after starting one: the members that are none left out.
constexpr const char* waiting =
    R"({"id":"d1","repositoryId":"r1","number":118,"headSha":"h","baseSha":"b","status":"waiting","startedBy":"u1",)"
    R"("attempts":0,"layers":[["l1","Schema","SQL"]],"files":2,"truncated":false,"createdAt":1,"updatedAt":1,"x":1})";
// Each layer arrives as an array of three strings and is written as an object, so
// ["l1","Schema","SQL"] becomes id l1, name Schema, description SQL. Members the server left out
// are written as null, and the unknown x is dropped.
constexpr const char* waiting_written =
    R"({"id":"d1","repositoryId":"r1","number":118,"headSha":"h","baseSha":"b","status":"waiting","startedBy":"u1",)"
    R"("leasedOn":null,"heardAt":null,"leaseUntil":null,"attempts":0,)"
    R"("layers":[{"id":"l1","name":"Schema","description":"SQL"}],"groups":null,"files":2,"truncated":false,)"
    R"("error":null,"supersededBy":null,"createdAt":1,"updatedAt":1})";

constexpr const char* file = R"({"path":"a b/c.rs","status":"renamed","additions":1,"deletions":0,"previous":"c.rs","sha":"x"})";
// The absent patch becomes null and the unknown sha is dropped; the path keeps its blank and slash
// as they came.
constexpr const char* file_written =
    R"({"path":"a b/c.rs","status":"renamed","additions":1,"deletions":0,"patch":null,"previous":"c.rs"})";

// Fixture that signs the app in and shortens the look at the last request. The harness is a
// protected base, so the tests reach its helpers directly.
class PullsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Hides the harness's own start and fixes the session to org o1, which is why the routes below
  // begin with /v1/orgs/o1. It is called by each test, not by SetUp.
  void start() { AppHarness::start(R"({"token":"t1","org":"o1"})"); }
  // Joins method, target and body with single blanks, and leaves out the last blank when there is
  // no body, so a GET compares as "GET /path". At least one request must have been sent, since
  // back() on an empty list is undefined.
  std::string last_request() {
    auto r = fake().requests().back();
    return r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body);
  }
};

// Covers how a filter becomes a query string, how the page size is bounded, and which filters are
// refused before anything is sent.
TEST_F(PullsTest, search_with_the_set_pairs_in_order_and_the_page_size) {
  start();
  fake().route("GET", "/v1/orgs/o1/pulls", Reply::json(200, std::string(R"({"pulls":[)") + pull + "]}"));
  struct Row {
    json args;
    const char* target;
  };
  // Pairs that are absent or null are left out of the query; the rest go in the order search,
  // repository, cursor, limit. Values are percent-encoded, so "login error" becomes login%20error
  // and r/1 becomes r%2F1. The limit of 20 comes from the command, as no row gives one.
  for (const auto& [args, target] : std::vector<Row>{
           {{{"filter", json::object()}}, "/v1/orgs/o1/pulls?limit=20"},
           {{{"filter", json::object()}, {"cursor", nullptr}}, "/v1/orgs/o1/pulls?limit=20"},
           {{{"filter", {{"search", "login error"}, {"repositoryId", "r1"}}}, {"cursor", "abc"}},
            "/v1/orgs/o1/pulls?search=login%20error&repository=r1&cursor=abc&limit=20"},
           {{{"filter", {{"search", nullptr}, {"repositoryId", "r/1"}}}}, "/v1/orgs/o1/pulls?repository=r%2F1&limit=20"},
       }) {
    auto got = call("search_pulls", args);
    ASSERT_TRUE(got.ok) << got.sentence();
    EXPECT_EQ(got.value.dump(), std::string(R"({"pulls":[)") + pull_written + R"(],"next":null})");
    EXPECT_EQ(fake().requests().back().target, target);
  }
  // The use-case bounds any other page size to 1 to 50.
  for (const auto& [limit, sent] : std::vector<std::pair<std::uint32_t, const char*>>{
           {0, "limit=1"}, {1, "limit=1"}, {50, "limit=50"}, {51, "limit=50"}, {4294967295u, "limit=50"}}) {
    // Goes to the service directly, because the command fixes the page size and offers no way to
    // send another. The largest 32-bit value is among the rows to show that it is cut to 50 and
    // does not wrap.
    auto got =
        testing::run_task(state()->executor, state()->service<state::Pulls>().search_pulls({}, std::nullopt, limit));
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(fake().requests().back().target, std::string("/v1/orgs/o1/pulls?") + sent) << limit;
  }
  // A filter must be an object with known members. The first row uses repository, which is the
  // name in the query, while the argument's member is repositoryId.
  for (const char* filter : {R"({"repository":"r1"})", R"(null)", R"("r1")"}) {
    auto got = call("search_pulls", {{"filter", json::parse(filter)}});
    EXPECT_TRUE(got.sentence().starts_with("invalid args `filter` for command `search_pulls`: ")) << got.sentence();
  }
  // Four rows and five limits make nine requests, so the three refused filters never reached the
  // server.
  EXPECT_EQ(fake().requests().size(), 9u);
  EXPECT_TRUE(announced().empty());
}

// Follows one issue through listing, linking and unlinking, and counts announcements along the
// way: a change adds one, while a read or a refusal adds none.
TEST_F(PullsTest, link_and_unlink_announcing_issues_only_after_a_change) {
  start();
  // The key is sent as given, with its # encoded as %23; unencoded, it would begin a fragment and
  // cut the path short.
  fake().route("GET", "/v1/orgs/o1/issues/%2342/pulls",
               Reply::json(200, std::string(R"({"pulls":[)") + linked + "]}"));
  fake().route("POST", "/v1/orgs/o1/issues/42/pulls", Reply::json(200, linked));
  // The two replies are served in turn, so the first removal finds the link and the second does
  // not.
  fake().route("DELETE", "/v1/orgs/o1/issues/42/pulls/r%2F1/118", {Reply::no_content(), Reply::refusal(404, "No link.")});

  auto links = call("issue_pulls", {{"key", "#42"}});
  ASSERT_TRUE(links.ok) << links.sentence();
  EXPECT_EQ(links.value.dump(), std::string(R"({"pulls":[)") + linked_written + R"(],"problem":null})");
  // Members that are null are left out of the body, and the rest are written in the record's
  // order, not the caller's: the second row gives number first and is sent with repositoryId
  // first. An empty object is passed on as it is, leaving the server to judge it.
  for (const auto& [named, body] : std::vector<std::pair<const char*, const char*>>{
           {R"({"repositoryId":"r1","number":118})", R"({"repositoryId":"r1","number":118})"},
           {R"({"number":118,"url":null,"repositoryId":"r1"})", R"({"repositoryId":"r1","number":118})"},
           {R"({"url":"veskand/quorvel#118"})", R"({"url":"veskand/quorvel#118"})"},
           {R"({})", R"({})"},
       }) {
    auto got = call("link_pull", {{"key", "42"}, {"pull", json::parse(named)}});
    ASSERT_TRUE(got.ok) << got.sentence();
    EXPECT_EQ(got.value.dump(), linked_written);
    EXPECT_EQ(fake().requests().back().body, body) << named;
  }
  // Four links made, four announcements; the listing before them added none.
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["issues"])"));
  // The number must be an unsigned 32-bit integer: 118.0 is refused although it is whole, and
  // 4294967296 is one past the largest value.
  for (const char* named : {R"({"pull":1})", R"({"number":118.0})", R"({"number":-1})", R"({"number":4294967296})"}) {
    auto got = call("link_pull", {{"key", "42"}, {"pull", json::parse(named)}});
    EXPECT_TRUE(got.sentence().starts_with("invalid args `pull` for command `link_pull`: ")) << got.sentence();
  }
  // Routing the same method and path again replaces the earlier answer. The server's own sentence
  // must reach the caller unchanged.
  fake().route("POST", "/v1/orgs/o1/issues/42/pulls", Reply::refusal(422, "An issue links at most 20 PRs."));
  EXPECT_EQ(call("link_pull", {{"key", "42"}, {"pull", {{"url", "x"}}}}).sentence(), "An issue links at most 20 PRs.");
  EXPECT_EQ(announced().size(), 4u);

  const json unlink = {{"key", "42"}, {"repositoryId", "r/1"}, {"number", 118}};
  // A link that is already gone is an answer of false, not an error. Only the first call changed
  // something, which takes the count from four to five.
  EXPECT_EQ(call("unlink_pull", unlink).value, true);
  EXPECT_EQ(call("unlink_pull", unlink).value, false);
  EXPECT_EQ(announced(), std::vector<std::string>(5, R"(["issues"])"));
}

// A diff that was started must be announced and must wake the worker; one that the server refused
// must do neither.
TEST_F(PullsTest, start_a_diff_announcing_diffs_then_waking_the_worker_once) {
  start();
  // The dot in r.1 is encoded as %2E too, so an id made of dots cannot act as a path step.
  fake().route("POST", "/v1/orgs/o1/repositories/r%2E1/pulls/118/diffs", {Reply::json(200, waiting), Reply::refusal(409, "Busy.")});
  auto started = call("start_diff", {{"repositoryId", "r.1"}, {"number", 118}});
  ASSERT_TRUE(started.ok) << started.sentence();
  EXPECT_EQ(started.value.dump(), waiting_written);
  // The POST carries an empty JSON object, not an empty body.
  EXPECT_EQ(last_request(), "POST /v1/orgs/o1/repositories/r%2E1/pulls/118/diffs {}");
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["diffs"])"});
  EXPECT_EQ(differ_wakes(), 1);

  EXPECT_EQ(call("start_diff", {{"repositoryId", "r.1"}, {"number", 118}}).sentence(), "Busy.");
  fake().route("POST", "/v1/orgs/o1/repositories/r1/pulls/1/diffs", Reply::refusal(404, "No such PR."));
  EXPECT_EQ(call("start_diff", {{"repositoryId", "r1"}, {"number", 1}}).sentence(), "No such PR.");
  EXPECT_EQ(announced().size(), 1u);
  // Still one announcement and one wake after two refusals, and the three requests below show that
  // a refused start is not sent again.
  EXPECT_EQ(differ_wakes(), 1);
  EXPECT_EQ(fake().requests().size(), 3u);
}

// Reads each kind of answer with extra and absent members in it and compares the full text written
// back, along with the exact request.
TEST_F(PullsTest, read_diffs_and_files_passing_over_what_the_records_do_not_name) {
  start();
  // Turns the waiting diff into a built one by replacing nine characters, the word with both its
  // quotes. The first match is the status value.
  const std::string built = std::string(waiting).replace(std::string(waiting).find("\"waiting\""), 9, "\"built\"");
  json with_groups = json::parse(built);
  // The second group names no layer, which is allowed and is written as null.
  with_groups["groups"] = json::parse(R"([{"layer":"l1","files":[{"path":"a.sql","why":"Adds it."}]},{"files":[]}])");
  fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/118/diffs",
               Reply::json(200, json{{"diffs", {with_groups, json::parse(waiting)}}}.dump()));
  fake().route("GET", "/v1/orgs/o1/diffs/d%201", Reply::json(200, with_groups.dump()));
  fake().route("GET", "/v1/orgs/o1/diffs/d%201/files",
               Reply::json(200, std::string(R"({"files":[)") + file + R"(],"truncated":true,"more":1})"));
  fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/118/files",
               Reply::json(200, std::string(R"({"headSha":"h","baseSha":"b","files":[)") + file + R"(],"truncated":false})"));
  fake().route("GET", "/v1/orgs/o1/repositories/r1/contents", Reply::json(200, "{}"));
  fake().route("GET", "/v1/orgs/o1/diffs/d%201/views", Reply::json(200, R"({"paths":["a b/c.rs"]})"));
  fake().route("PUT", "/v1/orgs/o1/diffs/d%201/views", Reply::json(200, R"({"paths":[]})"));

  const std::string groups = R"("groups":[{"layer":"l1","files":[{"path":"a.sql","why":"Adds it."}]},{"layer":null,"files":[]}])";
  std::string built_written = std::string(waiting_written);
  built_written.replace(built_written.find("\"waiting\""), 9, "\"built\"");
  // The 13 characters are the whole text "groups":null with its quotes, so the replacement brings
  // its own member name.
  built_written.replace(built_written.find("\"groups\":null"), 13, groups);
  struct Row {
    const char* command;
    json args;
    const char* request;
    std::string answer;
  };
  // Empty values are still sent: an empty path and commit give path=&ref=, and an empty list of
  // paths goes into the body. The commit argument is named ref in the query. An answer of {} to a
  // content request gives a null text. The PUT answers with no paths where the GET answers with
  // one, so each row proves which answer it got.
  for (const auto& [command, args, request, answer] : std::vector<Row>{
           {"pull_diffs", {{"repositoryId", "r1"}, {"number", 118}}, "GET /v1/orgs/o1/repositories/r1/pulls/118/diffs",
            R"({"diffs":[)" + built_written + "," + waiting_written + "]}"},
           {"diff", {{"id", "d 1"}}, "GET /v1/orgs/o1/diffs/d%201", built_written},
           {"diff_files", {{"id", "d 1"}}, "GET /v1/orgs/o1/diffs/d%201/files",
            std::string(R"({"files":[)") + file_written + R"(],"truncated":true})"},
           {"pull_files", {{"repositoryId", "r1"}, {"number", 118}}, "GET /v1/orgs/o1/repositories/r1/pulls/118/files",
            std::string(R"({"headSha":"h","baseSha":"b","files":[)") + file_written + R"(],"truncated":false})"},
           {"repository_content", {{"repositoryId", "r1"}, {"path", "web/a b.svg"}, {"commit", "4f2a"}},
            "GET /v1/orgs/o1/repositories/r1/contents?path=web%2Fa%20b%2Esvg&ref=4f2a", R"({"text":null})"},
           {"repository_content", {{"repositoryId", "r1"}, {"path", ""}, {"commit", ""}},
            "GET /v1/orgs/o1/repositories/r1/contents?path=&ref=", R"({"text":null})"},
           {"diff_views", {{"id", "d 1"}}, "GET /v1/orgs/o1/diffs/d%201/views", R"({"paths":["a b/c.rs"]})"},
           {"mark_diff_views", {{"id", "d 1"}, {"paths", json::array()}, {"viewed", false}},
            R"(PUT /v1/orgs/o1/diffs/d%201/views {"paths":[],"viewed":false})", R"({"paths":[]})"},
           {"mark_diff_views", {{"id", "d 1"}, {"paths", {"web", "a b/c.rs"}}, {"viewed", true}},
            R"(PUT /v1/orgs/o1/diffs/d%201/views {"paths":["web","a b/c.rs"],"viewed":true})", R"({"paths":[]})"},
       }) {
    auto got = call(command, args);
    ASSERT_TRUE(got.ok) << command << ": " << got.sentence();
    EXPECT_EQ(got.value.dump(), answer) << command;
    EXPECT_EQ(last_request(), request) << command;
  }
  // Marking files as viewed is a change on the server, yet it is not announced.
  EXPECT_TRUE(announced().empty());
}

// Separates the three ways a call can fail: the server says 404, the server's answer cannot be
// read, or the arguments are refused before sending.
TEST_F(PullsTest, answer_not_found_and_unreadable_answers_with_their_sentences) {
  start();
  for (const char* path : {"/v1/orgs/o1/repositories/r1/pulls/1/diffs", "/v1/orgs/o1/repositories/r1/pulls/1/files",
                           "/v1/orgs/o1/repositories/r1/contents", "/v1/orgs/o1/diffs/d1", "/v1/orgs/o1/diffs/d1/files",
                           "/v1/orgs/o1/diffs/d1/views"})
    for (const char* method : {"GET", "PUT"}) fake().route(method, path, Reply::refusal(404, "Gone."));
  const json pull = {{"repositoryId", "r1"}, {"number", 1}};
  const json diff = {{"id", "d1"}};
  // The reads turn a 404 into a sentence of their own, about the repository or the diff. Marking
  // views passes on the server's sentence instead.
  for (const auto& [command, args, sentence] : std::vector<std::tuple<const char*, json, const char*>>{
           {"pull_diffs", pull, "no such repository"},
           {"pull_files", pull, "no such repository"},
           {"repository_content", {{"repositoryId", "r1"}, {"path", "a"}, {"commit", "c"}}, "no such repository"},
           {"diff", diff, "no such diff"},
           {"diff_files", diff, "no such diff"},
           {"diff_views", diff, "no such diff"},
           {"mark_diff_views", {{"id", "d1"}, {"paths", {"a"}}, {"viewed", true}}, "Gone."},
       })
    EXPECT_EQ(call(command, args).sentence(), sentence) << command;

  // Each unreadable answer is a copy of this good one with a single thing spoiled, so a failure
  // points at that one rule.
  const json base = json::parse(waiting);
  std::vector<json> unreadable;
  // These members must be present; unlike error or leasedOn, their absence is not read as null.
  for (const char* key : {"attempts", "files", "truncated"}) {
    unreadable.push_back(base);
    unreadable.back().erase(key);
  }
  // A status is matched exactly, so a capital letter is enough to make the answer unreadable.
  for (const char* status : {"Built", "outdated"}) {
    unreadable.push_back(base);
    unreadable.back()["status"] = status;
  }
  unreadable.push_back(base);
  // An unknown member is passed over on the diff itself, as x is in the waiting one, but not
  // within a group, a group's file or a layer, as this and the next two answers show.
  unreadable.back()["groups"] = json::parse(R"([{"layer":null,"files":[],"order":1}])");
  unreadable.push_back(base);
  unreadable.back()["groups"] = json::parse(R"([{"files":[{"path":"a","why":"b","score":1}]}])");
  unreadable.push_back(base);
  unreadable.back()["layers"] = json::parse(R"([{"id":"l1","name":"n","description":"d","x":1}])");
  for (const auto& diff_answer : unreadable) {
    fake().route("GET", "/v1/orgs/o1/diffs/d1", Reply::json(200, diff_answer.dump()));
    EXPECT_EQ(call("diff", diff).sentence(), "the server answered 200 OK in an unexpected shape") << diff_answer.dump();
  }
  // The first answer lacks truncated; the second has a negative count of additions.
  for (const char* answer : {R"({"headSha":"h","baseSha":"b","files":[]})",
                             R"({"headSha":"h","baseSha":"b","truncated":false,"files":[{"path":"a","status":"added","additions":-1,"deletions":0}]})"}) {
    fake().route("GET", "/v1/orgs/o1/repositories/r1/pulls/1/files", Reply::json(200, answer));
    EXPECT_EQ(call("pull_files", pull).sentence(), "the server answered 200 OK in an unexpected shape") << answer;
  }
  // Refused while the arguments are read, so nothing is announced and the worker is not woken.
  for (const auto& [number, why] : std::vector<std::pair<json, const char*>>{{-1, "-1"}, {2.5, "2.5"}, {4294967296, "big"}})
    EXPECT_TRUE(call("start_diff", {{"repositoryId", "r1"}, {"number", number}})
                    .sentence()
                    .starts_with("invalid args `number` for command `start_diff`: "))
        << why;
  EXPECT_TRUE(announced().empty());
  EXPECT_EQ(differ_wakes(), 0);
}

// Progress is read from a slot in memory that the worker shares with the app state. Both a missing
// slot and an empty one mean that there is no progress.
TEST_F(PullsTest, read_where_this_desktops_build_stands_from_the_workers_slot) {
  start();
  // No worker in this run: no slot, no progress.
  EXPECT_FALSE(state()->service<state::Diffs>().diff_progress());
  state()->diff_slot = std::make_shared<differ::Slot>();
  EXPECT_FALSE(state()->service<state::Diffs>().diff_progress());
  {
    // The slot's lock guards its value. The block ends the guard before progress is read, so the
    // read does not find the lock held by its own thread.
    std::lock_guard guard(state()->diff_slot->lock);
    // The members are filled by position: the diff's id, the step, then 3 read of 9 patches.
    state()->diff_slot->now = differ::Progress{"d1", "Ordering the files", 3, 9};
  }
  auto now = state()->service<state::Diffs>().diff_progress();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->diff, "d1");
  EXPECT_EQ(now->step, "Ordering the files");
  EXPECT_EQ(now->read, 3u);
  EXPECT_EQ(now->patches, 9u);
}

}  // namespace
}  // namespace quorvel::commands
