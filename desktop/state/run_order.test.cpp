/*
 * Checks when the run order's snapshot is built, shared, served and dropped, by running the real
 * app state against a fake server and a clock that moves only when a test sets it. A test routes
 * the answers to a build's three requests, asks for the snapshot or a lead list on the app's
 * executor, then compares snapshot pointers, the slot and the number of requests received. Replies
 * held by name and gates fix the order of events where two calls overlap. The clock is shared by
 * the whole process, so the timing has to be put back after each test.
 */
#include "state/run_order.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "runtime/at_once.hpp"
#include "runtime/sync.hpp"
#include "core/search.hpp"
#include "state/leads.hpp"
#include "state/listing.hpp"
#include "transport/changes.hpp"
#include "transport/client.hpp"
#include "transport/cloud.hpp"
#include "transport/live.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"

namespace quorvel::state {
namespace {

using json = nlohmann::ordered_json;
using quorvel::core::Topic;
using testing::Reply;
using Snapshot = std::shared_ptr<const RunOrderSnapshot>;

// The three requests that one build sends, under organisation o1, which the fixture starts in. A
// test that moves to another organisation has to route that one's paths itself.
constexpr const char* leads_path = "/v1/orgs/o1/leads/all";
constexpr const char* candidates_path = "/v1/orgs/o1/runs/candidates";
constexpr const char* tags_path = "/v1/orgs/o1/tags";

std::string lead(const std::string& id) {
  return R"({"id":")" + id + R"(","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/)" + id +
         R"(","createdAt":1})";
}

// The run order's clock stands still until a test moves it.
std::atomic<std::int64_t> clock_ms{1'000'000};

// Tests here share one order of work: routes first, then the call, then the counts. Because the
// clock stands still, a snapshot once built stays fresh however long a test really takes, so a
// second build comes only from a moved clock, an emptied slot, a change of owner or a failed
// build.
class RunOrderTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // The timing is a static reached by reference, so it is copied before its clock is replaced;
  // otherwise the replacement would last into later tests of the process. The replacement reads an
  // atomic, since snapshots are dated on the executor while the test's own thread moves the time.
  // It is in place before the app starts.
  void SetUp() override {
    saved_ = run_order_timing();
    clock_ms = 1'000'000;
    run_order_timing().clock = [] {
      return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clock_ms.load()));
    };
    start(R"({"token":"t1","org":"o1"})");
  }
  void TearDown() override { run_order_timing() = saved_; }

  // Three leads, two of them run candidates; the cold one is ranked by its tag but still last.
  void serve(Reply leads = Reply::json(200, "{\"leads\":[" + lead("a") + "," + lead("b") + "," + lead("c") + "]}"),
             Reply candidates = Reply::json(
                 200, R"({"leads":[{"leadId":"b","lookedUp":true,"high":0,"medium":0,"tags":["t1"],"stage":"cold"},)"
                      R"({"leadId":"a","postedAt":null,"checkedAt":7,"lookedUp":false,"high":1,"medium":0,"tags":[]}]})"),
             Reply tags = Reply::json(200, R"({"tags":[{"id":"t1","name":"J","description":"D","priority":0,"createdAt":1}]})")) {
    // A later call replaces these routes, which is how a test changes what the next build
    // receives. A snapshot already in the slot is unaffected, so the slot must be emptied or
    // outlived first.
    fake().route("GET", leads_path, std::move(leads));
    fake().route("GET", candidates_path, std::move(candidates));
    fake().route("GET", tags_path, std::move(tags));
  }

  core::Result<Snapshot> snapshot() { return testing::run_task(state()->executor, state()->run_order_snapshot()); }

  // A build whose caller goes when a task beside it fails, as a status does when one of its reads
  // fails; `then` runs once it has gone. Answers once no request of it is being received any more,
  // when a build started afresh would have to ask again.
  void leave_a_build(const std::function<void()>& then) {
    runtime::Gate fail_now(state()->executor);
    auto failing = [](runtime::Gate& gate) -> Task<void> {
      co_await gate.wait();
      co_return quorvel::core::fail("It went wrong.");
    };
    // Counted before the build starts, so the wait below is for this build's own three requests,
    // however many came earlier in the test. Failing the task beside it sooner could end the
    // caller before the gathering had sent them all.
    const auto asked = fake().requests().size();
    auto gone = asio::co_spawn(state()->executor,
                               testing::as_optional(runtime::all(state()->run_order_snapshot(), failing(fail_now))),
                               asio::use_future);
    ASSERT_TRUE(fake().wait_for_requests(asked + 3));
    fail_now.open();
    // Getting the result also waits for the joined task to end, so the local gate is no longer in
    // use by it and the caller is really gone before `then` runs.
    ASSERT_FALSE(gone.get()->ok());
    then();
    // The key is a request's path, a newline and the token the fixture signs in with. While such a
    // request is still waiting, a new build could share it instead of sending its own, and the
    // request counts could not tell a gathering taken up from one started afresh.
    const auto& in_flight = state()->cloud->client().in_flight();
    ASSERT_TRUE(testing::eventually([&] {
      for (const char* path : {leads_path, candidates_path, tags_path})
        if (in_flight.waiting(std::string(path) + "\nt1")) return false;
      return true;
    }));
  }

  std::size_t builds() {
    const auto a = fake().count("GET", leads_path), b = fake().count("GET", candidates_path),
               c = fake().count("GET", tags_path);
    // One build asks each path once, so unequal counts mean that a request was shared or a build
    // was cut short, and no single number of builds would be true. This is an EXPECT because a
    // fatal assertion needs a function that returns void.
    EXPECT_TRUE(a == b && b == c) << a << " " << b << " " << c;
    return a;
  }

 private:
  RunOrderTiming saved_;
};

TEST_F(RunOrderTest, holds_every_lead_and_the_candidates_in_run_order) {
  serve();
  auto built = snapshot();
  ASSERT_TRUE(built.ok()) << built.error().message;
  const auto& s = *built.value();
  ASSERT_EQ(s.leads.size(), 3u);
  // Lead c is no candidate, so it is in the leads and missing from the order below. The server
  // names b before a among the candidates; a comes first because its one high activity puts it in
  // the high band of the fresh tier, while b's cold stage makes it dormant.
  EXPECT_EQ(s.leads[2].id, "c");
  using core::priority::Band;
  using core::priority::Tier;
  EXPECT_EQ(s.order(), (std::vector<core::priority::RunOrderEntry>{{"a", 7, std::nullopt, Tier::fresh, Band::high},
                                                                 {"b", std::nullopt, std::nullopt, Tier::dormant,
                                                                  Band::other}}));
  EXPECT_EQ(state()->run_order.get(), built.value());

  // With the clock standing still the first snapshot would be served again, so the slot is emptied
  // to make the new routes count.
  state()->run_order.clear();
  serve(Reply::json(200, R"({"leads":[]})"), Reply::json(200, R"({"leads":[]})"), Reply::json(200, R"({"tags":[]})"));
  auto empty = snapshot();
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value()->order().empty());
  EXPECT_TRUE(empty.value()->leads.empty());
  EXPECT_EQ(built.value()->leads.size(), 3u);  // a reader keeps what it holds
}

// The call that built the snapshot answers before its run order is sorted and its leads placed: a call
// that needs them meanwhile waits until that answer is out, then reads them.
TEST_F(RunOrderTest, a_call_of_the_run_order_waits_for_the_answer_of_the_call_that_built_it) {
  serve();
  auto& leads = state()->service<Leads>();
  std::optional<LeadsInPlace> answering;
  {
    // The block ends the life of `first`, leaving `answering` as the one holder of the building
    // call's answer. Another copy left over would keep the snapshot's gate shut after the reset
    // below.
    auto first = testing::run_task(state()->executor, leads.list_in_place({}));
    ASSERT_TRUE(first.ok()) << first.error().message;
    answering.emplace(std::move(first).value());
  }
  ASSERT_EQ(answering->page.leads.size(), 3u);
  auto counted = asio::co_spawn(asio::make_strand(state()->executor), testing::as_optional(leads.count({})),
                                asio::use_future);
  auto in_order = asio::co_spawn(asio::make_strand(state()->executor),
                                 testing::as_optional(leads.list({.order = core::search::Order::run})), asio::use_future);
  // The snapshot is already in the slot, so without the wait both calls would finish well within
  // 200 ms. The second check needs no time of its own, as both calls were started before the first
  // wait.
  EXPECT_EQ(counted.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(in_order.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  // Dropping the last copy runs the deleter that opens the gate, and both waiting calls go on.
  answering.reset();
  ASSERT_EQ(counted.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(in_order.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  auto counts = *counted.get();
  ASSERT_TRUE(counts.ok()) << counts.error().message;
  EXPECT_EQ(counts->all, 3u);
  EXPECT_EQ(counts->fresh, 1u);
  EXPECT_EQ(counts->dormant, 1u);
  auto ordered = *in_order.get();
  ASSERT_TRUE(ordered.ok()) << ordered.error().message;
  std::vector<std::string> ids;
  for (const auto& l : ordered->leads) ids.push_back(l.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(builds(), 1u);
}

// A call of the run order that builds the snapshot itself, or finds it answered, waits for nobody.
TEST_F(RunOrderTest, a_call_of_the_run_order_that_builds_it_waits_for_nobody) {
  serve();
  auto& leads = state()->service<Leads>();
  auto counts = testing::run_task(state()->executor, leads.count({}));
  ASSERT_TRUE(counts.ok()) << counts.error().message;
  EXPECT_EQ(counts->all, 3u);
  // This snapshot is held while the next call runs. It came from the slot rather than from a
  // build, so holding it keeps no gate shut and the list in run order does not wait for it.
  auto status_like = testing::run_task(state()->executor, state()->run_order_snapshot(RunOrderUse::leads));
  ASSERT_TRUE(status_like.ok());
  auto again = testing::run_task(state()->executor, leads.list({.order = core::search::Order::run}));
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(builds(), 1u);
}

TEST_F(RunOrderTest, is_served_for_twenty_seconds_then_built_again) {
  serve();
  auto first = snapshot().value();
  // Age is cut to whole seconds: 19,999 ms counts as 19, under the life of 20, and a clock 5 s
  // behind the build counts as fresh. At 20,000 ms the age is 20 and the snapshot is built again.
  // Keeping `first` alive means the new one cannot reuse its address, so comparing pointers is
  // enough.
  for (std::int64_t later : {0, 19'999, -5'000}) {
    clock_ms = 1'000'000 + later;
    EXPECT_EQ(snapshot().value(), first) << later;
  }
  EXPECT_EQ(builds(), 1u);
  clock_ms = 1'000'000 + 20'000;
  auto second = snapshot().value();
  EXPECT_NE(second, first);
  EXPECT_EQ(builds(), 2u);
  clock_ms = 1'000'000;
}

// A fresh snapshot of one organisation is never served to another, nor once the session is gone.
TEST_F(RunOrderTest, is_served_only_to_the_organisation_and_session_it_was_built_for) {
  serve();
  auto first = snapshot().value();
  fake().route("GET", "/v1/orgs/o2/leads/all", Reply::json(200, "{\"leads\":[" + lead("z") + "]}"));
  fake().route("GET", "/v1/orgs/o2/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake().route("GET", "/v1/orgs/o2/tags", Reply::json(200, R"({"tags":[]})"));
  ASSERT_TRUE(state()->cloud->choose_org("o2").ok());
  auto other = snapshot();
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_EQ(other.value()->leads.size(), 1u);
  EXPECT_EQ(other.value()->leads[0].id, "z");
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o2/leads/all"), 1u);

  // The scope is asked for before the slot is looked at, so a signed-out call fails there even
  // though a fresh snapshot is still stored.
  ASSERT_TRUE(state()->cloud->forget_session().ok());
  auto signed_out = snapshot();
  ASSERT_FALSE(signed_out.ok());
  EXPECT_EQ(signed_out.error().message, "You're signed out. Sign in again.");
  EXPECT_EQ(first->leads.size(), 3u);
}

TEST_F(RunOrderTest, builds_once_for_callers_that_come_at_once) {
  // The held lead list keeps the first build open while the second caller arrives. That caller
  // waits for the build lock and looks at the slot again once it has it, finding the snapshot just
  // stored instead of sending three more requests.
  Reply held = Reply::json(200, R"({"leads":[]})");
  held.hold = "build";
  serve(held);
  auto ex = state()->executor;
  auto one = asio::co_spawn(ex, testing::as_optional(state()->run_order_snapshot()), asio::use_future);
  auto two = asio::co_spawn(ex, testing::as_optional(state()->run_order_snapshot()), asio::use_future);
  ASSERT_TRUE(fake().wait_for_requests(3));
  fake().release("build");
  auto a = *one.get(), b = *two.get();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value(), b.value());
  EXPECT_EQ(builds(), 1u);
}

TEST_F(RunOrderTest, a_build_whose_caller_went_away_goes_on_and_serves_the_next_caller) {
  Reply held = Reply::json(200, "{\"leads\":[" + lead("a") + "," + lead("b") + "]}");
  held.hold = "left";
  serve(held);
  // The lead list is released only after the caller has gone, so the gathering must finish with
  // nobody waiting for it. The next call takes up the three answers and builds from them, which is
  // why the count stays at one.
  leave_a_build([&] { fake().release("left"); });
  auto next = snapshot();
  ASSERT_TRUE(next.ok()) << next.error().message;
  EXPECT_EQ(next.value()->leads.size(), 2u);
  EXPECT_EQ(next.value()->order().size(), 2u);
  EXPECT_EQ(builds(), 1u);
}

TEST_F(RunOrderTest, a_build_left_by_its_caller_is_not_taken_up_after_a_write_or_past_its_life) {
  serve();
  for (const bool write : {true, false}) {
    SCOPED_TRACE(write ? "after a write" : "past its life");
    clock_ms = 1'000'000;
    state()->run_order.clear();
    const auto before = builds();
    leave_a_build([] {});
    // Clearing lets go of the pending gathering as well as the slot. In the other case the
    // gathering began 20 s ago, which is no longer under the life of 20. Either way the next call
    // sends its own requests, making two builds: the one left and the new one.
    if (write) state()->run_order.clear();
    else clock_ms = 1'000'000 + 20'000;
    ASSERT_TRUE(snapshot().ok());
    EXPECT_EQ(builds(), before + 2);
  }
  clock_ms = 1'000'000;
}

TEST_F(RunOrderTest, stores_nothing_when_one_request_fails_and_tries_all_three_again) {
  serve();
  auto old = snapshot().value();
  // At 60 s the old snapshot is past its life, so the next call has to build.
  clock_ms = 1'000'000 + 60'000;
  Reply held = Reply::json(200, R"({"leads":[]})");
  held.hold = "never";  // the failure answers without waiting for the other requests
  serve(held, Reply::refusal(400, "The candidates are not ready."));
  auto failed = snapshot();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "The candidates are not ready.");
  EXPECT_EQ(state()->run_order.get(), old);  // the expired one stays, never served
  fake().release("never");
  // The next call asks again (a lead request still in flight may be shared, so the candidates count).
  serve();
  auto again = snapshot();
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_NE(again.value(), old);
  // The three are the first build, the failed one and this one. A failed gathering is dropped
  // before its error is answered, so the last call starts anew rather than meeting the same
  // failure.
  EXPECT_EQ(fake().count("GET", candidates_path), 3u);
  clock_ms = 1'000'000;
}

TEST_F(RunOrderTest, is_emptied_by_notices_and_writes_that_can_reorder_the_leads) {
  serve();
  struct Case {
    std::vector<Topic> topics;
    bool empties;
  };
  for (const auto& c : std::initializer_list<Case>{{{Topic::activities, Topic::update}, false},
                                                   {{Topic::chats}, false},
                                                   {{Topic::chats, Topic::leads}, true},
                                                   {{Topic::companies}, true},
                                                   {{Topic::tags}, true},
                                                   {{Topic::everything}, true}}) {
    // Filled again for each case: a slot left empty by the case before would let an emptying case
    // pass without having done anything. One emptying topic in a list is enough, as the chats and
    // leads case shows.
    ASSERT_TRUE(snapshot().ok());
    state()->on_remote_changes(c.topics);
    EXPECT_EQ(state()->run_order.get() == nullptr, c.empties) << json(c.topics.size()).dump();
  }
  ASSERT_TRUE(snapshot().ok());
  state()->leads_and_activities_changed();
  EXPECT_EQ(state()->run_order.get(), nullptr);
  auto all = announced();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], R"(["everything"])");
  EXPECT_EQ(all.back(), R"(["leads","activities"])");
}

TEST_F(RunOrderTest, is_emptied_by_tag_writes_that_rank_or_remove) {
  serve();
  fake().route("POST", tags_path, Reply::json(200, R"({"id":"t2","name":"N","description":"D","createdAt":1})"));
  fake().route("DELETE", "/v1/orgs/o1/tags/t9", Reply::refusal(404, "No such tag."));
  fake().route("DELETE", "/v1/orgs/o1/lead-tags/s9", Reply::refusal(404, "No such tag."));
  ASSERT_TRUE(snapshot().ok());
  ASSERT_TRUE(call("add_tag", {{"name", "N"}, {"description", "D"}}).ok);
  ASSERT_TRUE(call("remove_subject_tag", {{"subject", "lead"}, {"id", "s9"}}).ok);
  EXPECT_NE(state()->run_order.get(), nullptr);  // a new tag ranks nothing; a missing one changed nothing
  // The server refuses both removals with 404 and both calls still answer ok, but this one empties
  // the slot even so.
  ASSERT_TRUE(call("remove_tag", {{"id", "t9"}}).ok);
  EXPECT_EQ(state()->run_order.get(), nullptr);
}

TEST_F(RunOrderTest, is_emptied_when_the_change_stream_names_tags) {
  serve();
  fake().websocket("/v1/orgs/o1/changes", {});
  auto hub = std::make_shared<LiveHub>(state()->executor, [](const quorvel::live::LiveEvent&) {});
  // The listener holds the app state weakly, so a detached listener does not keep it alive once
  // the test lets go.
  std::weak_ptr<AppState> weak = state();
  asio::co_spawn(state()->executor,
                 cloud::changes::listen(state()->cloud, hub,
                                 [weak](std::span<const Topic> topics) {
                                   if (auto held = weak.lock()) held->on_remote_changes(topics);
                                 }),
                 asio::detached);
  // The stream announces everything when it connects, which empties the slot, so the snapshot is
  // taken only after that. Each later notice is also awaited by its announcement: checked sooner,
  // a slot still filled after the activities notice would prove nothing.
  ASSERT_TRUE(testing::eventually([&] { return announced().size() == 1; }, std::chrono::seconds(10)));
  ASSERT_TRUE(snapshot().ok());
  fake().ws_send("changed:activities");
  ASSERT_TRUE(testing::eventually([&] { return announced().size() == 2; }, std::chrono::seconds(10)));
  EXPECT_NE(state()->run_order.get(), nullptr);
  fake().ws_send("changed:tags");
  ASSERT_TRUE(testing::eventually([&] { return announced().size() == 3; }, std::chrono::seconds(10)));
  EXPECT_EQ(state()->run_order.get(), nullptr);
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["everything"])", R"(["activities"])", R"(["tags"])"}));
}

// A walk through the list pages from the list its snapshot computed once, and a walk that outlives
// the snapshot reads the leads again once, going on from its cursor in the new one.
TEST_F(RunOrderTest, pages_a_walk_from_one_list_per_snapshot) {
  std::string listed;
  // Numbering from 1000 makes every id start with n1, so the search matches all 250 leads whatever
  // its case. At 7 a page the walk takes 36 pages, the last with 5, and the clock moves after 140
  // leads.
  for (int i = 0; i < 250; ++i) listed += (i ? "," : "") + lead("n" + std::to_string(1000 + i));
  serve(Reply::json(200, "{\"leads\":[" + listed + "]}"));
  core::search::Query query{.search = "N1", .limit = 7};
  std::vector<std::string> seen;
  std::vector<Snapshot> held;
  for (int page = 0;; ++page) {
    if (page == 20) clock_ms += 20'000;  // the snapshot outlives its life in the middle
    auto answer = testing::run_task(state()->executor, state()->service<Leads>().list(query));
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    for (const auto& l : answer->leads) seen.push_back(l.id);
    // Keeps one reference for each different snapshot, so the first is still there to be asked how
    // many lists it computed after the slot has moved on.
    if (held.empty() || held.back() != state()->run_order.get()) held.push_back(state()->run_order.get());
    if (!answer->next) break;
    query.cursor = answer->next;
  }
  EXPECT_EQ(seen.size(), 250u);
  EXPECT_EQ(seen.front(), "n1000");
  EXPECT_EQ(seen.back(), "n1249");
  EXPECT_EQ(builds(), 2u);
  ASSERT_EQ(held.size(), 2u);
  for (const auto& snapshot : held) EXPECT_EQ(listing_of(*snapshot).lists_computed(), 1u);
}

}  // namespace
}  // namespace quorvel::state
