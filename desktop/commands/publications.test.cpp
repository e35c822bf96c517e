/*
 * Drives the publication commands by name against a fake API and compares three things: the
 * answer, the exact request that went out and what was announced. A test calls start first, routes
 * the replies it expects to need, then makes its calls. The fake keeps a log of requests which
 * many checks count, so tests forget requests between steps. The last two tests skip the command
 * layer and run Publications::edit on the state's executor, since they look at how a read and a
 * write follow each other.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "state/publications.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// Milliseconds, and the fixed time the state's clock returns in these tests, so the edges of the
// scheduling window can be hit to the millisecond.
constexpr std::int64_t now = 1'800'000'000'000;
// A reply as the server gives it, with the optional fields left out. The commands answer with the
// text in written instead, where those fields appear as null. Both are compared as dumped strings,
// so key order matters too.
constexpr std::string_view publication =
    R"({"id":"p1","status":"draft","content":"Hi","channels":["linkedin-1"],"media":[],"posts":[],"refIds":[],"tags":[]})";
constexpr std::string_view written =
    R"({"id":"p1","status":"draft","content":"Hi","channels":["linkedin-1"],"scheduledAt":null,"firstComment":null,)"
    R"("media":[],"posts":[],"ideaId":null,"refIds":[],"tags":[],"createdBy":null})";

// Commands are run through the harness; the fixture adds the fixed clock and a one-line form of
// the request that went out.
class PublicationsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The default session belongs to org o, which is where the /v1/orgs/o in the targets comes from;
  // std::nullopt starts signed out. The clock is set after the harness starts, because it is set
  // on a service of the running state.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o"})") {
    AppHarness::start(std::move(session));
    state()->service<state::Publications>().set_clock([] { return now; });
  }
  // Gives the single request as method, target and body, then forgets it so the next call is
  // counted from zero. With none or several it returns the count instead, which fails the caller's
  // comparison and shows the number. An empty body leaves a trailing space, as in the GET
  // comparison of the listing test.
  std::string sent() {
    auto requests = fake().requests();
    if (requests.size() != 1) return "requests: " + std::to_string(requests.size());
    fake().forget_requests();
    return requests[0].method + " " + requests[0].target + " " + requests[0].body;
  }
};

TEST_F(PublicationsTest, lists_with_the_pairs_given_in_order_and_no_page_size) {
  start();
  const std::string page = R"({"publications":[],"next":null})";
  struct Row {
    json payload;
    std::string target;
  };
  // Null filters leave no trace in the query. The last row gives from, span and status in that
  // order, yet the target has status, after, before, from: the order is the command's own. A span
  // that runs backwards, 9 to 1, or starts below zero is passed on as it is.
  for (const auto& [payload, target] : std::vector<Row>{
           {{{"status", nullptr}}, "/v1/orgs/o/publications"},
           {{{"status", nullptr}, {"span", nullptr}, {"from", nullptr}}, "/v1/orgs/o/publications"},
           {{{"status", "failed"}}, "/v1/orgs/o/publications?status=failed"},
           {{{"status", nullptr}, {"span", {{"after", -5}, {"before", 9}}}}, "/v1/orgs/o/publications?after=-5&before=9"},
           {{{"from", "a b/c"}, {"span", {{"after", 9}, {"before", 1}}}, {"status", "draft"}},
            "/v1/orgs/o/publications?status=draft&after=9&before=1&from=a%20b%2Fc"},
       }) {
    fake().route("GET", target, Reply::json(200, page));
    auto listed = call("publications", payload);
    ASSERT_TRUE(listed.ok) << listed.sentence();
    EXPECT_EQ(listed.value.dump(), page);
    EXPECT_EQ(sent(), "GET " + target + " ");
  }
  // The page always sends `status`, null for every status.
  for (const json& refused : {json::object(), json{{"status", "Draft"}},
                              json{{"status", nullptr}, {"span", {{"after", 1.5}, {"before", 2}}}},
                              json{{"status", nullptr}, {"span", {{"after", 1}}}}, json{{"status", nullptr}, {"from", 5}}}) {
    // Refused are a missing status, a status in the wrong case, a fractional bound, a span with
    // one end and a numeric from.
    auto answer = call("publications", refused);
    EXPECT_FALSE(answer.ok) << refused.dump();
    EXPECT_TRUE(answer.sentence().starts_with("invalid args `")) << answer.sentence();
  }
  // sent() forgot the request of each accepted listing, so an empty log here means that none of
  // the refused payloads reached the server.
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(PublicationsTest, reads_one_publication_whole_and_names_a_missing_one) {
  start();
  // The slash in the id is escaped, so it stays inside one path segment rather than addressing a
  // deeper route.
  fake().route("GET", "/v1/orgs/o/publications/a%2Fb", Reply::json(200, std::string(publication)));
  auto read = call("publication", {{"id", "a/b"}});
  ASSERT_TRUE(read.ok) << read.sentence();
  EXPECT_EQ(read.value.dump(), written);
  fake().route("GET", "/v1/orgs/o/publications/gone", Reply::refusal(404, "Not found."));
  EXPECT_EQ(call("publication", {{"id", "gone"}}).sentence(),
            "there is no such publication: list_publications gives the org's");
  // This reply lacks posts. Unlike scheduledAt or firstComment, which turn into null when absent,
  // a missing posts fails the whole read.
  fake().route("GET", "/v1/orgs/o/publications/odd",
               Reply::json(200, R"({"id":"p1","status":"draft","content":"Hi","channels":[],"media":[],"refIds":[],"tags":[]})"));
  EXPECT_EQ(call("publication", {{"id", "odd"}}).sentence(), "the server answered 200 OK in an unexpected shape");
}

TEST_F(PublicationsTest, writes_send_one_request_each_and_announce_publications_after_success) {
  start();
  struct Row {
    std::string command;
    json payload;
    std::string method;
    std::string target;
    std::string body;
  };
  // A draft fills what was left out: null for single values, an empty list for refIds, tagIds and
  // assetIds. An update sends null for each part not given, so an empty text or an empty list
  // stays distinct from a part left alone. The row with firstComment "" and tagIds [] shows both
  // beside the nulls. The schedule row sends 1800000060000, which is now plus 60'000.
  for (const auto& row : std::vector<Row>{
           {"draft_publication", {{"draft", {{"content", "Hi"}, {"channels", {"linkedin-1"}}}}}, "POST",
            "/v1/orgs/o/publications",
            R"({"content":"Hi","channels":["linkedin-1"],"firstComment":null,"ideaId":null,"refIds":[],"tagIds":[],"assetIds":[]})"},
           {"update_publication", {{"id", "p 1"}, {"change", json::object()}}, "PUT", "/v1/orgs/o/publications/p%201",
            R"({"content":null,"channels":null,"firstComment":null,"refIds":null,"tagIds":null})"},
           {"update_publication", {{"id", "p1"}, {"change", {{"firstComment", ""}, {"tagIds", json::array()}}}}, "PUT",
            "/v1/orgs/o/publications/p1", R"({"content":null,"channels":null,"firstComment":"","refIds":null,"tagIds":[]})"},
           {"add_publication_medium", {{"id", "p1"}, {"assetId", "a/1"}}, "POST", "/v1/orgs/o/publications/p1/media",
            R"({"assetId":"a/1"})"},
           {"remove_publication_medium", {{"id", "p1"}, {"mediaId", "m/1"}}, "DELETE",
            "/v1/orgs/o/publications/p1/media/m%2F1", ""},
           {"schedule_publication", {{"id", "p1"}, {"at", now + 60'000}}, "POST", "/v1/orgs/o/publications/p1/schedule",
            R"({"at":1800000060000})"},
           {"unschedule_publication", {{"id", "p1"}}, "POST", "/v1/orgs/o/publications/p1/unschedule", "{}"},
           {"publish_now", {{"id", "p1"}}, "POST", "/v1/orgs/o/publications/p1/publish", "{}"},
       }) {
    SCOPED_TRACE(row.command);
    fake().route(row.method, row.target, Reply::json(200, std::string(publication)));
    auto answer = call(row.command, row.payload);
    ASSERT_TRUE(answer.ok) << answer.sentence();
    EXPECT_EQ(answer.value.dump(), written);
    EXPECT_EQ(sent(), row.method + " " + row.target + " " + row.body);
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["publications"])"});

    // The same route now refuses. A 409 keeps the server's own sentence, while the 404 after the
    // loop is replaced by one that names the publication.
    fake().route(row.method, row.target, Reply::refusal(409, "It went out already."));
    EXPECT_EQ(call(row.command, row.payload).sentence(), "It went out already.");
    EXPECT_EQ(fake().requests().size(), 1u) << "a write is sent once";
    // This call's request was counted without sent(), so it has to be forgotten by hand or the
    // next row would find two.
    fake().forget_requests();
    EXPECT_TRUE(announced_since().empty());
  }
  fake().route("PUT", "/v1/orgs/o/publications/gone", Reply::refusal(404, "Not found."));
  EXPECT_EQ(call("update_publication", {{"id", "gone"}, {"change", json::object()}}).sentence(),
            "there is no such publication: list_publications gives the org's");
  EXPECT_TRUE(announced_since().empty());
}

TEST_F(PublicationsTest, refuses_drafts_and_changes_of_the_wrong_form_before_sending) {
  start();
  // refIds may be left out of a draft but may not be null, while channels must be there. ideaId is
  // part of a draft and no part of a change. The last number is 2^63, one more than a signed
  // 64-bit integer holds, so it is refused rather than wrapped to a negative time.
  for (const auto& [command, payload] : std::vector<std::pair<std::string, json>>{
           {"draft_publication", {{"draft", {{"content", "Hi"}, {"channels", json::array()}, {"refIds", nullptr}}}}},
           {"draft_publication", {{"draft", {{"content", "Hi"}}}}},
           {"update_publication", {{"id", "p1"}, {"change", {{"ideaId", "i1"}}}}},
           {"schedule_publication", {{"id", "p1"}, {"at", 1.5}}},
           {"schedule_publication", {{"id", "p1"}, {"at", "1800000060000"}}},
           {"schedule_publication", {{"id", "p1"}, {"at", 9223372036854775808ull}}},
       }) {
    auto answer = call(command, payload);
    EXPECT_FALSE(answer.ok) << payload.dump();
    EXPECT_TRUE(answer.sentence().starts_with("invalid args `")) << answer.sentence();
  }
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationsTest, deletes_answer_whether_one_went_and_announce_only_then) {
  start();
  // The two replies are used in turn: the first delete gets the 204, the second the 404. For a
  // delete a 404 is no error but the answer false, and since nothing changed, only the first call
  // announces.
  fake().route("DELETE", "/v1/orgs/o/publications/p1", {Reply::no_content(), Reply::refusal(404, "Not found.")});
  EXPECT_EQ(call("delete_publication", {{"id", "p1"}}).value, json(true));
  EXPECT_EQ(call("delete_publication", {{"id", "p1"}}).value, json(false));
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["publications"])"});
}

TEST_F(PublicationsTest, refuses_a_time_outside_the_window_even_while_signed_out) {
  start(std::nullopt);
  struct Row {
    std::int64_t at;
    std::string sentence;
  };
  // Both ends of the window are included. 59'999 ms ahead is one short of a minute and
  // 31'536'000'001 is one past 365 days, so each is refused for its time. The exact limits, 60'000
  // and 31'536'000'000, pass that check and meet the next one, the missing session. This order
  // lets a bad time be named even when signed out.
  for (const auto& [at, sentence] : std::vector<Row>{
           {now, "That time has passed: pick one ahead"},
           {-1, "That time has passed: pick one ahead"},
           {now + 59'999, "Pick a time at least a minute ahead"},
           {now + 31'536'000'001, "Pick a time within a year"},
           {now + 60'000, "You're signed out. Sign in again."},
           {now + 31'536'000'000, "You're signed out. Sign in again."},
       })
    EXPECT_EQ(call("schedule_publication", {{"id", "p1"}, {"at", at}}).sentence(), sentence) << at - now;
  // No time is given here, so the session is the first thing to fail.
  EXPECT_EQ(call("publish_now", {{"id", "p1"}}).sentence(), "You're signed out. Sign in again.");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(PublicationsTest, checks_a_draft_given_whole_without_asking_the_server) {
  start(std::nullopt);
  // At 312 characters the text leaves 3000 - 312 = 2688 on LinkedIn and 280 - 312 = -32 on X. Room
  // lists both channels' platforms, problems just the one that overflows. No id or asset is given,
  // so nothing has to be read and no session is needed.
  auto checked = call("check_publication",
                      {{"asked", {{"content", std::string(312, 'a')}, {"channels", {"linkedin-1", "twitter-123"}}}}});
  ASSERT_TRUE(checked.ok) << checked.sentence();
  EXPECT_EQ(checked.value.dump(),
            R"({"problems":[{"platform":"twitter","says":"X takes 280 characters; this is 312"}],)"
            R"("room":[{"platform":"linkedin","takes":3000,"left":2688},{"platform":"twitter","takes":280,"left":-32}]})");
  EXPECT_EQ(call("check_publication", {{"asked", json::object()}}).value.dump(), R"({"problems":[],"room":[]})");
  auto refused = call("check_publication", {{"asked", {{"firstComment", "x"}}}});
  EXPECT_TRUE(refused.sentence().starts_with("invalid args `asked` for command `check_publication`"))
      << refused.sentence();
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(PublicationsTest, checks_a_stored_publication_with_the_parts_given_standing_for_its_own) {
  start();
  // The second medium is not ready and has no kind; the check has to accept such an entry in a
  // stored publication.
  fake().route("GET", "/v1/orgs/o/publications/p1",
               Reply::json(200, R"({"id":"p1","status":"draft","content":"Hi","channels":["youtube-1","linkedin-1"],)"
                                R"("media":[{"id":"m1","kind":"image","ready":true},{"id":"m2","ready":false}],)"
                                R"("posts":[],"refIds":[],"tags":[]})"));
  fake().route("GET", "/v1/orgs/o/assets/a1",
               Reply::json(200, R"({"id":"a1","kind":"file","name":"deck.pdf","mime":"application/pdf","bytes":1,)"
                                R"("purpose":"content","source":"upload","tags":[],"createdBy":"u","createdAt":1,"updatedAt":1})"));
  struct Row {
    json asked;
    std::string problems;
  };
  // Each row replaces some stored parts and keeps the rest. With the id alone the stored image
  // offends YouTube; an empty assetIds takes the media away, so YouTube then lacks one. Asset a1
  // named twice counts as two documents, and the new channels drop YouTube from the check. A
  // single space counts as no text, even with the stored media kept.
  for (const auto& [asked, problems] : std::vector<Row>{
           {{{"publicationId", "p1"}}, R"([{"platform":"youtube","says":"YouTube takes no images"}])"},
           {{{"publicationId", "p1"}, {"assetIds", json::array()}},
            R"([{"platform":"youtube","says":"YouTube needs an image or a video"}])"},
           {{{"publicationId", "p1"}, {"assetIds", {"a1", "a1"}}, {"channels", {"linkedin-2"}}},
            R"([{"platform":"linkedin","says":"LinkedIn takes 1 documents; this has 2"}])"},
           {{{"publicationId", "p1"}, {"content", " "}, {"channels", {"bluesky-1"}}},
            R"([{"platform":"bluesky","says":"Write something to post"}])"},
       }) {
    auto checked = call("check_publication", {{"asked", asked}});
    ASSERT_TRUE(checked.ok) << checked.sentence();
    EXPECT_EQ(checked.value["problems"].dump(), problems) << asked.dump();
  }
  fake().route("GET", "/v1/orgs/o/publications/gone", Reply::refusal(404, "Not found."));
  // Content, channels and assets are all given, yet the missing publication still ends the check:
  // an id that is named must exist.
  EXPECT_EQ(call("check_publication",
                 {{"asked", {{"publicationId", "gone"}, {"content", "Hi"}, {"channels", json::array()}, {"assetIds", json::array()}}}})
                .sentence(),
            "there is no such publication: list_publications gives the org's");
  EXPECT_TRUE(announced().empty());
}

TEST_F(PublicationsTest, ends_a_check_at_the_first_failed_read_and_names_files_in_their_order) {
  start();
  // The values are joined into the JSON unescaped, so they must not contain quotes or backslashes.
  const auto asset = [](std::string id, std::string name, std::string mime) {
    return R"({"id":")" + id + R"(","kind":"file","name":")" + name + R"(","mime":")" + mime +
           R"(","bytes":1,"purpose":"content","source":"upload","tags":[],"createdBy":"u","createdAt":1,"updatedAt":1})";
  };
  // The publication and a1 are held back while a2 answers 404. The call can return only if the
  // reads run side by side and the first failure ends them; reading one after another would wait
  // on the held replies.
  Reply held = Reply::json(200, std::string(publication));
  held.hold = "never";
  fake().route("GET", "/v1/orgs/o/publications/p1", held);
  Reply held_asset = Reply::json(200, asset("a1", "team.png", "image/png"));
  held_asset.hold = "never";
  fake().route("GET", "/v1/orgs/o/assets/a1", held_asset);
  fake().route("GET", "/v1/orgs/o/assets/a2", Reply::refusal(404, "Not found."));
  EXPECT_EQ(call("check_publication", {{"asked", {{"publicationId", "p1"}, {"assetIds", {"a1", "a2"}}}}}).sentence(),
            "there is no such asset: list_assets gives the library's");
  // Both held replies wait on this name, so one release lets them go.
  fake().release("never");

  fake().route("GET", "/v1/orgs/o/assets/t1", Reply::json(200, asset("t1", "notes.txt", "text/plain")));
  fake().route("GET", "/v1/orgs/o/assets/t2", Reply::json(200, asset("t2", "data.csv", "text/csv")));
  // Neither file can be posted; the one named is t2, first in the order asked. The unknown channel
  // is not mentioned until the next call, where the file is a fit image, so files are judged
  // before channels.
  EXPECT_EQ(call("check_publication", {{"asked", {{"assetIds", {"t2", "t1"}}, {"channels", {"nope-1"}}}}}).sentence(),
            "data.csv can't go in a post: Zezarir takes images, videos and PDFs");
  fake().route("GET", "/v1/orgs/o/assets/i1", Reply::json(200, asset("i1", "team.png", "image/png")));
  EXPECT_EQ(call("check_publication", {{"asked", {{"assetIds", {"i1"}}, {"channels", {"nope-1"}}}}}).sentence(),
            "nope-1 isn't a channel Quorvel posts on");
}

}  // namespace
}  // namespace quorvel::commands

namespace quorvel::commands {
namespace {

using core::edits::Edit;
using core::publications::Part;

// Runs a task on the state's runtime; its result arrives through the future.
template <class T>
awaitable<void> fulfil(Task<T> task, std::shared_ptr<std::promise<quorvel::core::Result<T>>> promise) {
  // The task and the promise are taken by value and so live in the coroutine's frame, which goes
  // on after spawned has returned.
  auto result = co_await std::move(task);
  promise->set_value(std::move(result));
}

// Starts the task and returns at once, so a test can act while an edit is still waiting on the
// server. Calling get on the future blocks until the result is set.
template <class T>
std::future<quorvel::core::Result<T>> spawned(const asio::any_io_executor& executor, Task<T> task) {
  auto promise = std::make_shared<std::promise<quorvel::core::Result<T>>>();
  auto future = promise->get_future();
  asio::co_spawn(executor, fulfil(std::move(task), promise), asio::detached);
  return future;
}

TEST_F(PublicationsTest, an_edit_writes_back_only_the_text_it_changed) {
  start();
  fake().route("GET", "/v1/orgs/o/publications/p1",
               Reply::json(200, R"({"id":"p1","status":"draft","content":"Hi all","channels":[],"firstComment":"Link",)"
                                R"("media":[],"posts":[],"refIds":[],"tags":[]})"));
  fake().route("PUT", "/v1/orgs/o/publications/p1", Reply::json(200, std::string(publication)));
  auto& publications = state()->service<state::Publications>();
  // Each edit reads the publication, replaces the text in the named part and writes that part back
  // with null for the others.
  auto edited = testing::run_task(state()->executor, publications.edit("p1", Part::content, {Edit{"all", "team"}}));
  ASSERT_TRUE(edited) << edited.error().message;
  // The text comes from the edit itself: the routed reply to the write still says Hi.
  EXPECT_EQ(edited->text, "Hi team");
  // What remains is only whitespace, and it is written as an empty string.
  auto blanked = testing::run_task(state()->executor, publications.edit("p1", Part::first_comment, {Edit{"Link", " \n"}}));
  ASSERT_TRUE(blanked) << blanked.error().message;
  auto refused = testing::run_task(state()->executor, publications.edit("p1", Part::content, {Edit{"nobody", "x"}}));
  EXPECT_FALSE(refused);
  auto requests = fake().requests();
  // Two full edits make GET, PUT, GET, PUT. The refused one adds a GET and stops there, because
  // its search text is not in what it read.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(requests[1].body, R"({"content":"Hi team","channels":null,"firstComment":null,"refIds":null,"tagIds":null})");
  EXPECT_EQ(requests[3].body, R"({"content":null,"channels":null,"firstComment":"","refIds":null,"tagIds":null})");
  EXPECT_EQ(requests[4].method, "GET");
}

TEST_F(PublicationsTest, a_second_edit_of_one_publication_reads_after_the_first_wrote) {
  start();
  // The reads are answered in turn, the second with the text as the first edit leaves it.
  fake().route("GET", "/v1/orgs/o/publications/p1",
               {Reply::json(200, R"({"id":"p1","status":"draft","content":"a b","channels":[],"media":[],"posts":[],"refIds":[],"tags":[]})"),
                Reply::json(200, R"({"id":"p1","status":"draft","content":"A b","channels":[],"media":[],"posts":[],"refIds":[],"tags":[]})")});
  Reply held = Reply::json(200, std::string(publication));
  held.hold = "first-write";
  fake().route("PUT", "/v1/orgs/o/publications/p1", {held, Reply::json(200, std::string(publication))});
  auto& publications = state()->service<state::Publications>();
  auto first = spawned(state()->executor, publications.edit("p1", Part::content, {Edit{"a", "A"}}));
  // Once the write is held, the first edit has done its read and cannot finish, which is the
  // moment the second must wait through.
  ASSERT_TRUE(fake().wait_for_holding(1, "first-write"));
  auto second = spawned(state()->executor, publications.edit("p1", Part::content, {Edit{"b", "B"}}));
  EXPECT_EQ(publications.edits_in_flight(), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o/publications/p1"), 1u);
  // This has to come before first.get(), which would otherwise block on the held write.
  fake().release("first-write");
  ASSERT_TRUE(first.get());
  auto made = second.get();
  ASSERT_TRUE(made) << made.error().message;
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 4u);
  // The second read gets A b whenever it comes, so the body below cannot prove the waiting by
  // itself; the place of this GET, after the first PUT, does.
  EXPECT_EQ(requests[2].method, "GET") << "the second edit reads only once the first wrote";
  EXPECT_EQ(requests[3].body, R"({"content":"A B","channels":null,"firstComment":null,"refIds":null,"tagIds":null})");
}

}  // namespace
}  // namespace quorvel::commands
