// One MCP session through the real socket, on the application's state signed in to the fake API
// server: cancelled requests stop where they stand and answer nothing, and batches are answered as
// the revision agreed in initialize requires.

#include "mcp/held.hpp"
#include "mcp/session.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <atomic>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include <boost/asio/local/connect_pair.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "kept_pages/kept.hpp"
#include "mcp/outgoing.hpp"
#include "mcp/server.hpp"
#include "mcp/socket.hpp"
#include "runtime/answering.hpp"
#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "transport/cloud.hpp"
#include "workers/monitor.hpp"

namespace quorvel::mcp {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using testing::Recorded;
using testing::Reply;
using testing::UniqueFd;

constexpr const char* leads = "/v1/orgs/o1/leads/all";
constexpr const char* run = "/v1/orgs/o1/runs/r1";

const std::string settings =
    R"({"runBudgetCents":0,"postsPerLead":2,"collectComments":false,"autoRunSince":null,)"
    R"("importance":{"high":null,"medium":null,"low":null},"mockZezarir":false,"secrets":{}})";
const std::string ada =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":null,)"
    R"("headline":"CTO","location":"Oslo","createdAt":1,"removedAt":null,"archivedAt":null,"tagIds":[],)"
    R"("companyTagIds":[],"stage":null})";
const std::string a_run = R"({"id":"r1","trigger":"manual","status":"succeeded","startedAt":1,"finishedAt":2})";

std::string call_line(const std::string& id, const std::string& tool, const Json& arguments = Json::object()) {
  return Json{{"jsonrpc", "2.0"}, {"id", Json::parse(id)}, {"method", "tools/call"},
              {"params", {{"name", tool}, {"arguments", arguments}}}}
             .dump();
}

std::string cancel_line(const Json& id, const char* reason = nullptr) {
  Json params{{"requestId", id}};
  if (reason) params["reason"] = reason;
  return Json{{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", params}}.dump();
}

std::string ping_line(int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"ping"})"; }

bool abandoned(const std::vector<Recorded>& requests, const std::string& target) {
  return std::ranges::any_of(requests, [&](const Recorded& r) { return r.target == target && r.abandoned; });
}

class Sessions : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    fs::create_directories(home.data_folder());
    fs::permissions(home.data_folder(), fs::perms::owner_all);
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.monitor = std::make_shared<Monitor>(app().executor(), folder() / "run", parts.cloud, parts.announce, nullptr);
    });
    serve(app().executor(), state());
    ASSERT_TRUE(testing::listens_within(home.data_folder() / "mcp.sock", 10s));
    fake().route("GET", "/v1/orgs/o1/secrets/apify-token", Reply::json(200, R"({"token":"apify-secret"})"));
    fake().route("GET", "/v1/orgs/o1/settings", Reply::json(200, settings));
    fake().route("GET", std::string(run) + "/scrapes", Reply::json(200, R"({"scrapes":[],"next":null})"));
  }

  UniqueFd client(const std::string& version = "2025-06-18") {
    auto fd = testing::connect_to(home.data_folder() / "mcp.sock");
    testing::write_all(fd.get(), R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" +
                                     version + R"(","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n");
    EXPECT_EQ(Json::parse(testing::read_line(fd.get()))["result"]["protocolVersion"], version);
    return fd;
  }

  static void say(const UniqueFd& fd, const std::string& line) { ASSERT_TRUE(testing::write_all(fd.get(), line + "\n")); }
  static Json heard(const UniqueFd& fd) { return Json::parse(testing::read_line(fd.get())); }

  testing::TempHome home;
  testing::HomeVariable home_variable{home.path()};
};

// The billed start (the run's opening on the server) comes after the reads that a cancellation
// stops: it is never sent, the held read is abandoned, and the next line the client reads answers
// the request it sent after.
TEST_F(Sessions, a_cancelled_call_stops_where_it_stands_and_is_not_answered) {
  Reply held = Reply::json(200, R"({"leads":[)" + ada + "]}");
  held.hold = "leads";
  fake().route("GET", leads, held);
  fake().route("POST", "/v1/orgs/o1/runs", Reply::json(200, R"({"id":"r1"})"));
  auto fd = client();

  say(fd, call_line("7", "run_now"));
  ASSERT_TRUE(fake().wait_for_holding(1, "leads"));
  const auto cancelled = std::chrono::steady_clock::now();
  say(fd, cancel_line(7, "The user pressed stop."));
  ASSERT_TRUE(fake().wait_for([](const auto& requests) { return abandoned(requests, leads); }, 30s))
      << "the held read was not abandoned";
  const auto left = std::chrono::steady_clock::now() - cancelled;
  ASSERT_TRUE(testing::eventually([&] { return !log_entries("mcp-cancelled").empty(); }, 30s));
  fake().release("leads");

  say(fd, ping_line(8));
  EXPECT_EQ(heard(fd), Json::parse(R"({"jsonrpc":"2.0","id":8,"result":{}})"));
  auto logged = log_entries("mcp-cancelled");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["message"], "run_now");
  EXPECT_EQ(logged[0]["context"]["client"], "test");
  EXPECT_EQ(logged[0]["context"]["reason"], "The user pressed stop.");
  EXPECT_EQ(fake().count("POST", "/v1/orgs/o1/runs"), 0u);
  EXPECT_TRUE(bool(state()->monitor->one_run.try_acquire())) << "the run's permit was kept";
  std::printf("the cancelled call's read was abandoned %.1f ms after the cancellation was written; its task ended "
              "%lld ms after the cancellation arrived\n",
              std::chrono::duration<double, std::milli>(left).count(),
              logged[0]["context"]["stoppedMs"].get<long long>());
}

// What waits for the calls being answered (a hidden window's page) waits from a call's start until its
// answer is out, and no longer after a cancelled one stopped.
TEST_F(Sessions, a_call_counts_as_being_answered_until_its_answer_is_out_or_it_stopped) {
  auto& answering = runtime::Answering::all();
  ASSERT_FALSE(answering.busy());
  auto fd = client();
  for (const bool cancelled : {false, true}) {
    const std::string gate = cancelled ? "run-cancelled" : "run-answered";
    SCOPED_TRACE(gate);
    Reply held = Reply::json(200, a_run);
    held.hold = gate;
    fake().route("GET", run, held);
    say(fd, call_line("7", "get_run", {{"runId", "r1"}}));
    ASSERT_TRUE(fake().wait_for_holding(1, gate));
    EXPECT_TRUE(answering.busy());
    std::atomic<bool> quiet{false};
    answering.when_quiet([&] { quiet = true; });
    EXPECT_FALSE(quiet.load());
    if (cancelled) {
      say(fd, cancel_line(7));
      EXPECT_TRUE(testing::eventually([&] { return quiet.load(); }, 30s));
      fake().release(gate);
    } else {
      fake().release(gate);
      EXPECT_EQ(heard(fd)["id"], 7);
      EXPECT_TRUE(testing::eventually([&] { return quiet.load(); }, 30s));
    }
    EXPECT_FALSE(answering.busy());
  }
}

// Cancellations naming nothing in flight change nothing: an unknown id, one already answered, the
// number 9 for the text "9", and notifications that do not read.
TEST_F(Sessions, a_cancellation_naming_nothing_in_flight_is_passed_over) {
  Reply held = Reply::json(200, a_run);
  held.hold = "run";
  fake().route("GET", run, held);
  auto fd = client();
  say(fd, ping_line(3));
  EXPECT_EQ(heard(fd)["id"], 3);
  say(fd, call_line(R"("9")", "get_run", {{"runId", "r1"}}));
  ASSERT_TRUE(fake().wait_for_holding(1, "run"));
  for (const std::string& line :
       {cancel_line(3), cancel_line(99), cancel_line(9), cancel_line(nullptr),
        std::string(R"({"jsonrpc":"2.0","method":"notifications/cancelled"})"),
        std::string(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":["9"]}})")})
    say(fd, line);
  say(fd, ping_line(4));
  EXPECT_EQ(heard(fd)["id"], 4);
  fake().release("run");
  auto answer = heard(fd);
  EXPECT_EQ(answer["id"], "9");
  EXPECT_EQ(answer["result"]["isError"], false) << answer.dump();
  EXPECT_FALSE(abandoned(fake().requests(), run));
  EXPECT_TRUE(log_entries("mcp-cancelled").empty());
}

// A client that closes its connection is owed nothing: its call in flight stops as a cancelled one
// does. One that only stops writing is still answered.
TEST_F(Sessions, a_connection_that_closes_stops_its_calls_in_flight) {
  Reply held = Reply::json(200, a_run);
  held.hold = "closed";
  fake().route("GET", run, held);
  {
    auto fd = client();
    say(fd, call_line("1", "get_run", {{"runId", "r1"}}));
    ASSERT_TRUE(fake().wait_for_holding(1, "closed"));
  }
  ASSERT_TRUE(fake().wait_for([](const auto& requests) { return abandoned(requests, run); }, 30s))
      << "the held read was not abandoned";
  ASSERT_TRUE(testing::eventually([&] { return !log_entries("mcp-cancelled").empty(); }, 30s));
  auto logged = log_entries("mcp-cancelled");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0]["message"], "get_run");
  EXPECT_EQ(logged[0]["context"]["reason"], "the client closed the connection");
  fake().release("closed");

  held.hold = "half";
  fake().route("GET", run, held);
  auto fd = client();
  say(fd, call_line("2", "get_run", {{"runId", "r1"}}));
  ASSERT_TRUE(fake().wait_for_holding(1, "half"));
  ASSERT_EQ(::shutdown(fd.get(), SHUT_WR), 0);
  fake().release("half");
  auto answer = heard(fd);
  EXPECT_EQ(answer["id"], 2);
  EXPECT_EQ(answer["result"]["isError"], false) << answer.dump();
  EXPECT_EQ(log_entries("mcp-cancelled").size(), 1u);
}

// Under 2025-03-26 an array of messages is answered by one array, its notifications and cancelled
// requests without an entry; every other revision refuses it whole, as one invalid request.
TEST_F(Sessions, a_batch_is_answered_as_one_array_in_the_revision_that_has_them) {
  const Json invalid = Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid request"}})");
  const Json pong1 = Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})");
  const Json pong2 = Json::parse(R"({"jsonrpc":"2.0","id":"2","result":{}})");
  const std::string initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
  struct Case {
    const char* what;
    std::string batch;
    Json answer;  // null: nothing is answered
  };
  const Case cases[] = {
      {"requests and a notification", "[" + ping_line(1) + "," + initialized + R"(,{"jsonrpc":"2.0","id":"2","method":"ping"}])",
       Json::array({pong1, pong2})},
      {"an empty batch", "[ ]", invalid},
      {"an element that is no message", "[1, " + initialized + "]", Json::array({invalid})},
      {"notifications alone", "[" + initialized + "," + cancel_line(77) + "]", nullptr},
      {"a member given twice in one message",
       R"([{"jsonrpc":"2.0","id":5,"method":"ping","params":{"a":1,"a":2}}, )" + ping_line(1) + "]",
       Json::array({Json::parse(R"({"jsonrpc":"2.0","id":5,"error":{"code":-32600,)"
                                R"("message":"Invalid request: duplicate field `a`"}})"),
                    pong1})},
  };
  auto fd = client("2025-03-26");
  int after = 100;
  for (const auto& c : cases) {
    say(fd, c.batch);
    say(fd, ping_line(++after));
    if (!c.answer.is_null()) {
      EXPECT_EQ(heard(fd), c.answer) << c.what;
    }
    EXPECT_EQ(heard(fd)["id"], after) << c.what;
  }

  // A batch waits for its slowest request; one cancelled meanwhile has no entry.
  Reply held = Reply::json(200, a_run);
  held.hold = "run";
  fake().route("GET", run, held);
  say(fd, "[" + call_line("10", "get_run", {{"runId", "r1"}}) + "," + ping_line(1) + "]");
  ASSERT_TRUE(fake().wait_for_holding(1, "run"));
  say(fd, cancel_line(10));
  EXPECT_EQ(heard(fd), Json::array({pong1}));
  EXPECT_TRUE(fake().wait_for([](const auto& requests) { return abandoned(requests, run); }, 30s));

  for (const char* version : {"2024-11-05", "2025-06-18", "2025-11-25"}) {
    auto other = client(version);
    say(other, "[" + ping_line(1) + "]");
    EXPECT_EQ(heard(other), invalid) << version;
  }
}

// A batch's answers count among what its connection holds from when each is made, while its slowest
// call still waits, and no longer once the batch is answered.
TEST_F(Sessions, a_batchs_answers_count_while_its_slowest_call_waits) {
  Reply held = Reply::json(200, a_run);
  held.hold = "batch";
  fake().route("GET", run, held);
  auto fd = client("2025-03-26");
  const std::size_t before = held_together();
  std::string batch = "[" + call_line("1000", "get_run", {{"runId", "r1"}});
  for (int i = 0; i < 999; ++i) batch += "," + ping_line(i);
  say(fd, batch + "]");
  ASSERT_TRUE(fake().wait_for_holding(1, "batch"));
  const std::size_t pongs = 999 * ping_line(0).size();
  EXPECT_TRUE(testing::eventually([&] { return held_together() >= before + pongs; })) << held_together() - before;
  fake().release("batch");
  EXPECT_EQ(heard(fd).size(), 1000u);
  EXPECT_TRUE(testing::eventually([&] { return held_together() <= before; })) << held_together() - before;
}

// Cancellations that race their calls' ends, the calls alone or each in a batch: every call ends
// exactly once, answered or cancelled, however the race went. Run many times under
// the sanitizers, this is where a cancellation reaching a task as it ends would use freed memory.
TEST_F(Sessions, cancellations_racing_their_calls_end_each_call_exactly_once) {
  fake().route("GET", run, Reply::json(200, a_run));
  constexpr int calls = 200;
  struct Case {
    const char* version;
    bool batched;
  };
  for (const auto& c : {Case{"2025-06-18", false}, Case{"2025-03-26", true}}) {
    const auto cancelled_before = log_entries("mcp-cancelled").size();
    auto fd = client(c.version);
    // The calls first; their cancellations once the first answer came, while the others run.
    std::string lines;
    for (int i = 0; i < calls; ++i) {
      const auto call = call_line(std::to_string(i), "get_run", {{"runId", "r1"}});
      lines += c.batched ? "[" + call + "]\n" : call + "\n";
    }
    ASSERT_TRUE(testing::write_all(fd.get(), lines));
    std::set<int> answered;
    std::size_t cancelled = 0;
    const auto take = [&](const std::string& line) {
      auto answer = Json::parse(line);
      if (c.batched) {
        ASSERT_TRUE(answer.is_array() && answer.size() == 1) << line;
        answer = answer[0];
      }
      EXPECT_EQ(answer["result"]["isError"], false) << line;
      EXPECT_TRUE(answered.insert(answer["id"].get<int>()).second) << "answered twice: " << line;
    };
    take(testing::read_line(fd.get(), 60s));
    lines.clear();
    for (int i = 0; i < calls; ++i) lines += cancel_line(i) + "\n";
    ASSERT_TRUE(testing::write_all(fd.get(), lines));
    const auto until = std::chrono::steady_clock::now() + 120s;
    while (answered.size() + cancelled < calls && std::chrono::steady_clock::now() < until) {
      cancelled = log_entries("mcp-cancelled").size() - cancelled_before;
      const auto line = testing::read_line(fd.get(), 100ms);
      if (!line.empty()) take(line);
    }
    EXPECT_EQ(answered.size() + cancelled, std::size_t(calls)) << c.version;
    for (int id : answered) EXPECT_TRUE(id >= 0 && id < calls) << id;
    // Nothing more comes: the ping is the next line.
    say(fd, ping_line(calls));
    EXPECT_EQ(heard(fd)["id"], calls) << c.version;
    std::printf("%s: %zu of %d calls answered, %zu cancelled\n", c.version, answered.size(), calls, cancelled);
  }
}

// A tool whose answer from the API server passes what the session sends in one answer stops reading
// it there, and answers as it would for an answer of its own too long; the session goes on.
TEST_F(Sessions, a_tool_stops_reading_an_api_answer_longer_than_its_own_may_be) {
  Reply endless;
  endless.streamed = std::size_t(160) << 20;
  fake().route("GET", run, endless);
  auto fd = client();
  say(fd, call_line("1", "get_run", {{"runId", "r1"}}));
  EXPECT_EQ(heard(fd), Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"the tool's )"
                                   R"(answer passed 64 MiB, more than Quorvel sends in one answer: ask for less of it"}],)"
                                   R"("isError":true}})"));
  const auto streamed = [](const Recorded& r) { return r.target == run && r.answered; };
  ASSERT_TRUE(fake().wait_for([&](const auto& requests) { return std::ranges::any_of(requests, streamed); }, 60s));
  const auto requests = fake().requests();
  const std::size_t written = *std::ranges::find_if(requests, streamed)->answered;
  std::printf("the server wrote %zu MiB of a 160 MiB answer before the tool stopped reading\n", written >> 20);
  EXPECT_LT(written, std::size_t(96) << 20);
  EXPECT_EQ(fake().count("GET", run), 1u);
  say(fd, ping_line(2));
  EXPECT_EQ(heard(fd)["id"], 2);
}

// A line of many small values, which would take many times its length as a value, is refused with
// a parse error once it passes what a message may take, whether read strictly or, for a member
// given twice, leniently; the session goes on.
TEST_F(Sessions, a_line_whose_value_would_take_too_much_is_refused_with_a_parse_error) {
  std::string objects = "[{}";
  for (int i = 0; i < 4'000'000; ++i) objects += ",{}";
  objects += "]";
  const Json refused = Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)"
                                   R"("message":"Parse error: the value would take more than 256 MiB to hold"}})");
  auto fd = client();
  for (const std::string before : {"", R"("a":1,"a":2,)"}) {
    SCOPED_TRACE(before);
    say(fd, R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{)" + before + R"("x":)" + objects + "}}");
    EXPECT_EQ(Json::parse(testing::read_line(fd.get(), 120s)), refused);
    say(fd, ping_line(2));
    EXPECT_EQ(heard(fd), Json::parse(R"({"jsonrpc":"2.0","id":2,"result":{}})"));
  }
}

// A message of one object of many members is read whole, strictly, or leniently past a member given
// twice: the refusal names that member and keeps the message's id, which comes after them.
TEST_F(Sessions, a_message_of_many_members_is_read_and_a_member_given_twice_named) {
  const auto params = [](std::size_t n, std::string_view again) {
    std::string text = "{";
    for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":0";
    if (!again.empty()) text += ",\"" + std::string(again) + "\":1";
    return text + "}";
  };
  auto fd = client();
  for (const std::size_t n : {std::size_t(5'953), std::size_t(95'227)}) {
    SCOPED_TRACE(n);
    say(fd, R"({"jsonrpc":"2.0","method":"ping","params":)" + params(n, "") + R"(,"id":7})");
    EXPECT_EQ(heard(fd), Json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));
    say(fd, R"({"jsonrpc":"2.0","method":"ping","params":)" + params(n, "m4321") + R"(,"id":8})");
    EXPECT_EQ(heard(fd), Json::parse(R"({"jsonrpc":"2.0","id":8,"error":{"code":-32600,)"
                                     R"("message":"Invalid request: duplicate field `m4321`"}})"));
  }
}

// The bounds as they were, back once a test that changed them ends.
struct KeptBounds {
  Bounds kept = bounds();
  ~KeptBounds() { bounds() = kept; }
};

// A page of list_assets of a hundred assets, each with a note of `note` bytes: its tool's answer, the
// page as text and as structured content, is about twice the notes.
std::string asset_page(std::size_t note) {
  Json assets = Json::array();
  for (int i = 0; i < 100; ++i)
    assets.push_back({{"id", "a" + std::to_string(i)}, {"kind", "file"}, {"name", "f.pdf"}, {"mime", "application/pdf"},
                      {"bytes", 3}, {"purpose", "reference"}, {"shippedAt", nullptr}, {"note", std::string(note, 'n')},
                      {"alt", nullptr}, {"source", "url"}, {"sourceUrl", nullptr}, {"tags", Json::array()},
                      {"inUse", nullptr}, {"createdBy", "u1"}, {"createdAt", 1}, {"updatedAt", 2}});
  return Json{{"assets", assets}, {"next", nullptr}}.dump();
}

constexpr const char* assets = "/v1/orgs/o1/assets";

// A client that asks and reads nothing runs no more calls at once than a connection may, a batch's
// as its lines' alone: the lines after them wait unread (a ping sent behind them is not answered
// before them), and one more call starts as each ends. Each answer still comes whole.
TEST_F(Sessions, a_connection_runs_a_few_calls_at_once_and_its_later_lines_wait_unread) {
  const std::size_t most = bounds().calls_at_once;
  constexpr int calls = 20;
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "one batch" : "lines");
    // Each call reads a run of its own, held until the test lets it go.
    const std::string gate = batched ? "batch-" : "lines-";
    const auto path = [&](int i) { return "/v1/orgs/o1/runs/" + gate + std::to_string(i); };
    for (int i = 0; i < calls; ++i) {
      Reply held = Reply::json(200, a_run);
      held.hold = gate + std::to_string(i);
      fake().route("GET", path(i), held);
      fake().route("GET", path(i) + "/scrapes", Reply::json(200, R"({"scrapes":[],"next":null})"));
    }
    const auto started = [&] {
      return std::size_t(std::ranges::count_if(fake().requests(), [&](const Recorded& r) {
        return r.target.starts_with("/v1/orgs/o1/runs/" + gate) && r.target.find("/scrapes") == std::string::npos;
      }));
    };
    auto fd = client(batched ? "2025-03-26" : "2025-06-18");
    std::string asked;
    for (int i = 0; i < calls; ++i) {
      const auto call = call_line(std::to_string(i), "get_run", {{"runId", gate + std::to_string(i)}});
      asked += batched ? (i == 0 ? "[" : ",") + call : call + "\n";
    }
    if (batched) asked += "]\n";
    asked += ping_line(100) + "\n";
    ASSERT_TRUE(testing::write_all(fd.get(), asked));
    ASSERT_TRUE(fake().wait_for_holding(most, gate));
    // The first calls started: let one end, and one more starts in its place.
    int first = -1;
    for (int i = 0; i < calls && first < 0; ++i)
      if (std::ranges::any_of(fake().requests(), [&](const Recorded& r) { return r.target == path(i); })) first = i;
    fake().release(gate + std::to_string(first));
    ASSERT_TRUE(testing::eventually([&] { return started() == most + 1 && fake().holding(gate) == most; }))
        << started() << " calls reached the server, " << fake().holding(gate) << " held";
    if (!batched) {
      const auto answer = heard(fd);
      EXPECT_EQ(answer["id"], first) << "the ping was answered before the calls sent ahead of it";
      EXPECT_EQ(answer["result"]["isError"], false) << answer.dump();
    }
    for (int i = 0; i < calls; ++i) fake().release(gate + std::to_string(i));
    if (batched) {
      // The ping is read once the batch's last call has started, and answered before or after it.
      auto answers = Json::parse(testing::read_line(fd.get(), 60s));
      auto other = Json::parse(testing::read_line(fd.get(), 60s));
      if (!answers.is_array()) std::swap(answers, other);
      EXPECT_EQ(other["id"], 100);
      ASSERT_TRUE(answers.is_array());
      EXPECT_EQ(answers.size(), std::size_t(calls));
      for (auto& answer : answers) EXPECT_EQ(answer["result"]["isError"], false) << answer.dump();
    } else {
      // The ping comes once the last calls have started, before or after their answers.
      std::set<int> answered;
      for (int i = 1; i <= calls; ++i) {
        auto answer = Json::parse(testing::read_line(fd.get(), 60s));
        if (answer["id"] != 100) {
          EXPECT_EQ(answer["result"]["isError"], false) << answer.dump();
        }
        answered.insert(answer["id"].get<int>());
      }
      EXPECT_EQ(answered.size(), std::size_t(calls));
      EXPECT_TRUE(answered.contains(100));
    }
    EXPECT_EQ(started(), std::size_t(calls));
  }
}

// Clients each sending one batch whose answers, beside the others', pass what all connections may
// hold, and then reading: each batch starts its calls only while there is room for their answers
// (one at a time going on past it), so none is closed for what they hold together and every batch is
// answered whole.
TEST_F(Sessions, batches_that_together_pass_the_bound_are_each_answered_whole) {
  KeptBounds kept;
  bounds().held_in_all = std::size_t(16) << 20;
  bounds().over_all = 200ms;
  bounds().progress = 100ms;
  bounds().stall = 10min;
  fake().route("GET", assets, Reply::json(200, asset_page(5000)));
  Reply slow = Reply::json(200, a_run);
  slow.delay = 1500ms;
  fake().route("GET", run, slow);
  constexpr int clients = 8;
  constexpr int each = 6;
  std::string batch = "[";
  for (int i = 0; i < each; ++i) batch += call_line(std::to_string(i), "list_assets", {{"limit", 100}}) + ",";
  batch += call_line("99", "get_run", {{"runId", "r1"}}) + "]";
  std::vector<UniqueFd> fds;
  for (int i = 0; i < clients; ++i) fds.push_back(client("2025-03-26"));
  const std::size_t before = held_together();
  std::vector<std::string> answered(clients);
  {
    std::vector<std::thread> readers;
    for (int i = 0; i < clients; ++i) {
      say(fds[i], batch);
      readers.emplace_back([&, i] { answered[i] = testing::read_long_line(fds[i].get()); });
    }
    for (auto& reader : readers) reader.join();
  }
  for (int i = 0; i < clients; ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(answered[i].empty()) << "closed without its answer";
    auto answers = Json::parse(answered[i]);
    ASSERT_TRUE(answers.is_array());
    EXPECT_EQ(answers.size(), std::size_t(each + 1));
    for (auto& answer : answers) EXPECT_EQ(answer["result"]["isError"], false) << answer.dump().substr(0, 300);
  }
  EXPECT_TRUE(log_entries("mcp-memory-bound").empty());
  EXPECT_TRUE(testing::eventually([&] { return held_together() <= before; })) << held_together() - before;
}

// A batch whose answers pass the most one answer may carry is refused whole, with one error, and
// starts none of its calls still waiting once it has: of a hundred calls of 2 MiB answers, not many
// more reach the server than the 64 MiB took. What they made is let go.
TEST_F(Sessions, a_batch_past_its_limit_starts_no_more_of_its_calls) {
  fake().route("GET", assets, Reply::json(200, asset_page(10000)));
  auto fd = client("2025-03-26");
  const std::size_t before = held_together();
  constexpr int calls = 100;
  std::string batch = "[";
  // Each asks a page of its own size, so that no two are one request to the server.
  for (int i = 0; i < calls; ++i) batch += (i ? "," : "") + call_line(std::to_string(i), "list_assets", {{"limit", i + 1}});
  say(fd, batch + "]");
  auto answer = Json::parse(testing::read_line(fd.get(), 120s));
  EXPECT_EQ(answer["error"]["message"], Batch::too_large_batch()) << answer.dump().substr(0, 300);
  const auto asked = std::size_t(std::ranges::count_if(fake().requests(), [](const Recorded& r) {
    return r.target.starts_with(assets);
  }));
  std::printf("%zu of %d calls reached the server\n", asked, calls);
  EXPECT_LT(asked, std::size_t(32 + 2 * bounds().calls_at_once));
  say(fd, ping_line(2));
  EXPECT_EQ(heard(fd)["id"], 2);
  EXPECT_TRUE(testing::eventually([&] { return held_together() <= before; })) << held_together() - before;
}

// At the most connections the server takes, the one still the longest makes room for a new client,
// and is told why before its end: an idle one first, then one holding a line begun long ago whose
// bytes still trickle in. A newcomer that finds none still waits for one, and is told it is refused
// only once its wait is over.
class Crowded : public Sessions {
 protected:
  void SetUp() override {
    bounds().connections = 4;
    bounds().idle = 300ms;
    Sessions::SetUp();
  }
  KeptBounds kept_;
};

bool told_made_room(const UniqueFd& fd) {
  return testing::read_line(fd.get(), 60s) + "\n" == made_room_line() && testing::reaches_end(fd.get(), 60s);
}

TEST_F(Crowded, the_connection_still_the_longest_makes_room_and_is_told_why) {
  std::vector<UniqueFd> open;
  for (int i = 0; i < 4; ++i) open.push_back(client());
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(testing::write_all(open[i].get(), R"({"jsonrpc":"2.0","id":3,"method":"ping")"));
  std::jthread trickle([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      for (int i = 1; i < 4; ++i) (void)::send(open[i].get(), " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(50ms);
    }
  });
  auto first = client();
  say(first, ping_line(1));
  EXPECT_EQ(heard(first)["id"], 1);
  EXPECT_TRUE(told_made_room(open[0])) << "the idle connection was not told";
  auto second = client();
  say(second, ping_line(2));
  EXPECT_EQ(heard(second)["id"], 2);
  trickle.request_stop();
  trickle.join();
  EXPECT_TRUE(told_made_room(open[1])) << "the trickling line was not told";
}

TEST_F(Crowded, a_newcomer_waits_for_a_connection_to_make_room) {
  Reply held = Reply::json(200, a_run);
  held.hold = "busy";
  std::vector<UniqueFd> busy;
  for (int i = 0; i < 4; ++i) {
    const std::string id = "busy" + std::to_string(i);
    fake().route("GET", "/v1/orgs/o1/runs/" + id, held);
    fake().route("GET", "/v1/orgs/o1/runs/" + id + "/scrapes", Reply::json(200, R"({"scrapes":[],"next":null})"));
    busy.push_back(client());
    say(busy.back(), call_line(std::to_string(i), "get_run", {{"runId", id}}));
  }
  ASSERT_TRUE(fake().wait_for_holding(4, "busy"));
  // Nothing is still while its call runs: the newcomer waits, and is refused once its wait is over.
  bounds().newcomer_waits = 200ms;
  auto refused = testing::connect_to(home.data_folder() / "mcp.sock");
  EXPECT_EQ(testing::read_line(refused.get(), 60s) + "\n", ipc::refusal_line());
  // With room made while it waits, it is served.
  bounds().newcomer_waits = 60s;
  auto waiting = testing::connect_to(home.data_folder() / "mcp.sock");
  fake().release("busy");
  for (auto& fd : busy) EXPECT_EQ(heard(fd)["result"]["isError"], false);
  testing::write_all(waiting.get(), R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")"
                                    R"(2025-06-18","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n");
  EXPECT_EQ(Json::parse(testing::read_line(waiting.get(), 60s))["id"], 0);
  const auto closed = [](const UniqueFd& fd) {
    pollfd ended{fd.get(), POLLRDHUP, 0};
    return ::poll(&ended, 1, 0) == 1 && (ended.revents & (POLLRDHUP | POLLHUP)) != 0;
  };
  ASSERT_TRUE(testing::eventually([&] { return std::ranges::any_of(busy, closed); })) << "none made room";
  EXPECT_TRUE(told_made_room(*std::ranges::find_if(busy, closed)));
}

// The state of a signed-in session whose pool runs on the given context.
std::shared_ptr<AppState> signed_in_state(asio::io_context& pool) {
  auto cloud = std::make_shared<Cloud>(nullptr, nullptr, "test", std::nullopt);
  AppState::Parts parts;
  parts.app_version = "2.17.0";
  parts.cloud = cloud;
  cloud->signed_in_flag()->store(true);
  return std::make_shared<AppState>(pool.get_executor(), std::move(parts));
}

// The client's end of a session over the state, read on `reading` and running its tasks on `pool`.
ipc::Connection served(asio::io_context& reading, asio::io_context& pool, std::shared_ptr<AppState> state) {
  ipc::Connection session_end(reading), client(reading);
  asio::local::connect_pair(session_end, client);
  asio::co_spawn(reading, serve_connection(Server::create(std::move(state)), std::move(session_end), pool.get_executor()),
                 asio::detached);
  return client;
}

// A call refused before its tool runs, or one whose tool answers from memory, is answered on the
// thread that read it: with the pool's threads never running, each call still answers before the
// ping sent behind it, whatever its outcome.
TEST(SessionThreads, a_call_that_waits_for_nothing_is_answered_without_the_pool) {
  asio::io_context reading, pool;  // nothing ever runs the pool
  auto state = signed_in_state(pool);
  const std::string page = page::keep_page(state->kept_pages, page::Page{"https://a/", "A", "<p>x</p>", "one\ntwo", {}})->id;

  ipc::Connection client = served(reading, pool, state);
  std::thread serving([&] { reading.run(); });
  const int fd = client.native_handle();
  auto heard = [&] { return Json::parse(testing::read_line(fd, 60s)); };
  ASSERT_TRUE(testing::write_all(fd, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
                                     R"("2025-06-18","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n"));
  EXPECT_EQ(heard()["id"], 0);

  struct Case {
    const char* what;
    std::string call;
    std::string answer;  // a part of the answer's text
    bool signed_in = true;
  };
  const Case cases[] = {
      {"a page read from memory", call_line("1", "read_page", {{"pageId", page}}), R"("isError":false)"},
      {"a page no longer kept", call_line("1", "read_page", {{"pageId", "p-none"}}), "no page with id p-none"},
      {"a tool that does not exist", call_line("1", "no_such_tool"), "tool not found"},
      {"fields that are not a list", call_line("1", "read_page", {{"pageId", page}, {"fields", "name"}}),
       "`fields` is a list of dotted paths"},
      {"a member given twice",
       R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_page","arguments":{"pageId":"a","pageId":"b"}}})",
       "duplicate field `pageId`"},
      {"nobody signed in", call_line("1", "list_leads"), "No one is signed in to Quorvel", false},
  };
  int behind = 100;
  for (const auto& c : cases) {
    state->cloud->signed_in_flag()->store(c.signed_in);
    ASSERT_TRUE(testing::write_all(fd, c.call + "\n" + ping_line(++behind) + "\n"));
    auto answer = heard();
    EXPECT_EQ(answer["id"], 1) << c.what;
    EXPECT_NE(answer.dump().find(c.answer), std::string::npos) << c.what << ": " << answer.dump();
    EXPECT_EQ(heard()["id"], behind) << c.what;
  }
  error_code ignored;
  client.shutdown(asio::socket_base::shutdown_both, ignored);
  serving.join();
}

// A refused call's answer line, byte for byte, whichever step refused it: the tool itself, the
// `fields` check (a sentence with quotes to escape) or the sign-in check.
TEST(SessionThreads, a_refused_call_answers_its_sentence_as_one_text_item) {
  asio::io_context reading, pool;
  auto state = signed_in_state(pool);
  ipc::Connection client = served(reading, pool, state);
  std::thread serving([&] { reading.run(); });
  const int fd = client.native_handle();
  ASSERT_TRUE(testing::write_all(fd, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
                                     R"("2025-06-18","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n"));
  EXPECT_EQ(Json::parse(testing::read_line(fd, 60s))["id"], 0);

  const std::string head = R"({"jsonrpc":"2.0","id":7,"result":{"content":[{"type":"text","text":")";
  const std::string tail = R"("}],"isError":true}})";
  struct Case {
    const char* what;
    std::string call;
    std::string text;  // as written in the answer
    bool signed_in = true;
  };
  const Case cases[] = {
      {"a page no longer kept", call_line("7", "read_page", {{"pageId", "p-none"}}),
       "no page with id p-none: only the pages of the latest messages are kept; ask the user to send their message "
       "again with the page open"},
      {"fields that are not a list", call_line("7", "read_page", {{"pageId", "p"}, {"fields", "name"}}),
       R"(`fields` is a list of dotted paths, e.g. [\"name\", \"leads.name\"].)"},
      {"nobody signed in", call_line("7", "list_leads"),
       "No one is signed in to Quorvel on this computer. Open the Quorvel window and sign in first.", false},
  };
  for (const auto& c : cases) {
    state->cloud->signed_in_flag()->store(c.signed_in);
    ASSERT_TRUE(testing::write_all(fd, c.call + "\n"));
    EXPECT_EQ(testing::read_line(fd, 60s), head + c.text + tail) << c.what;
  }
  error_code ignored;
  client.shutdown(asio::socket_base::shutdown_both, ignored);
  serving.join();
}

// A call that waits for nothing costs the reading thread what a ping costs: the same number of
// handlers run from its line's arrival until the thread is idle again, with no task or strand of
// its own left to run after the answer.
TEST(SessionThreads, a_call_that_waits_for_nothing_takes_the_reading_thread_no_more_steps_than_a_ping) {
  asio::io_context reading, pool;  // both stepped here, on this thread
  auto state = signed_in_state(pool);
  const std::string page = page::keep_page(state->kept_pages, page::Page{"https://a/", "A", "<p>x</p>", "one", {}})->id;

  ipc::Connection client = served(reading, pool, state);
  const int fd = client.native_handle();
  // The handlers one line sets off: the first waits for the line to arrive, the rest were ready behind it.
  auto steps_of = [&](const std::string& line) {
    EXPECT_TRUE(testing::write_all(fd, line + "\n"));
    std::size_t steps = reading.run_one();
    steps += reading.poll();
    EXPECT_EQ(pool.poll(), 0u) << line;
    return steps;
  };
  steps_of(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
           R"("capabilities":{},"clientInfo":{"name":"test","version":"1"}}})");
  EXPECT_EQ(Json::parse(testing::read_line(fd, 60s))["id"], 0);

  const std::size_t ping = steps_of(ping_line(1));
  EXPECT_EQ(Json::parse(testing::read_line(fd, 60s))["id"], 1);
  for (const std::string& call : {call_line("2", "read_page", {{"pageId", page}}),
                                  call_line("2", "read_page", {{"pageId", "p-none"}}), call_line("2", "no_such_tool")}) {
    EXPECT_EQ(steps_of(call), ping) << call;
    EXPECT_EQ(Json::parse(testing::read_line(fd, 60s))["id"], 2) << call;
  }
  error_code ignored;
  client.shutdown(asio::socket_base::shutdown_both, ignored);
  reading.run();
}

// An answer longer than the lines the session itself reads is refused with a sentence, alone or
// gathered in a batch, and the session goes on.
TEST(SessionAnswers, an_answer_past_the_line_limit_is_refused_with_a_sentence) {
  asio::io_context reading, pool;
  auto pool_work = asio::make_work_guard(pool);
  auto state = signed_in_state(pool);
  // Its address is written twice in the answer, as text and as structured content.
  const std::string huge = page::keep_page(state->kept_pages,
                                           page::Page{"https://a/" + std::string(longest_message / 2, 'a'), "A", "<p>x</p>",
                                                      "one", {}})->id;
  const std::string large = page::keep_page(state->kept_pages,
                                            page::Page{"https://b/" + std::string(longest_message / 16, 'b'), "B",
                                                       "<p>x</p>", "one", {}})->id;
  ipc::Connection client = served(reading, pool, state);
  std::thread serving([&] { reading.run(); });
  std::thread working([&] { pool.run(); });
  const int fd = client.native_handle();
  ASSERT_TRUE(testing::write_all(fd, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
                                     R"("2025-03-26","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n"));
  EXPECT_EQ(Json::parse(testing::read_line(fd, 60s))["id"], 0);

  ASSERT_TRUE(testing::write_all(fd, call_line("1", "read_page", {{"pageId", huge}}) + "\n"));
  const std::string refused = testing::read_long_line(fd);
  EXPECT_LT(refused.size(), 1000u);
  EXPECT_EQ(Json::parse(refused),
            Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"the tool's answer passed )"
                        R"(64 MiB, more than Quorvel sends in one answer: ask for less of it"}],"isError":true}})"));

  std::string batch = "[";
  for (int i = 0; i < 20; ++i) batch += (i ? "," : "") + call_line(std::to_string(i), "read_page", {{"pageId", large}});
  ASSERT_TRUE(testing::write_all(fd, batch + "]\n"));
  const std::string gathered = testing::read_long_line(fd);
  EXPECT_LT(gathered.size(), 1000u);
  EXPECT_EQ(Json::parse(gathered),
            Json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"the batch's answers passed )"
                        R"(64 MiB, more than Quorvel sends in one answer: send its requests in smaller batches"}})"));

  ASSERT_TRUE(testing::write_all(fd, ping_line(2) + "\n"));
  EXPECT_EQ(Json::parse(testing::read_line(fd, 60s))["id"], 2);
  error_code ignored;
  client.shutdown(asio::socket_base::shutdown_both, ignored);
  serving.join();
  pool_work.reset();
  working.join();
}

// Answers are written by the session's own writer: each line is exactly what the library writes for
// the same value, for ids of every kind and texts full of what JSON escapes.
TEST(SessionAnswers, each_line_is_written_as_the_library_writes_its_value) {
  asio::io_context reading, pool;
  auto state = signed_in_state(pool);
  const std::string awkward = "quote \" backslash \\ slash / tab \t bell \x07 del \x7f e\xCC\x81 \xE2\x80\xA8 \xF0\x9F\x98\x80";
  const std::string page =
      page::keep_page(state->kept_pages, page::Page{"https://a/?q=\"x\"", awkward, "<p>" + awkward + "</p>",
                                                     awkward + "\nline two\n" + awkward, {}})
          ->id;

  ipc::Connection client = served(reading, pool, state);
  std::thread serving([&] { reading.run(); });
  const int fd = client.native_handle();
  ASSERT_TRUE(testing::write_all(fd, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":)"
                                     R"("2024-11-05","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n"));
  const std::string initialized = testing::read_line(fd, 60s);
  EXPECT_EQ(Json::parse(initialized).dump(), initialized);

  const std::string ids[] = {"7", "-3", "18446744073709551615", R"("plain")", R"("\" \\ \u0001 é 😀 \u2028")"};
  for (const std::string& id : ids) {
    for (const std::string& line :
         {call_line(id, "read_page", {{"pageId", page}}), call_line(id, "read_page_text", {{"pageId", page}}),
          call_line(id, "read_page", {{"pageId", "p-\"none\""}}), call_line(id, "no_such_tool"),
          R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})",
          R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"no/such/method"})"}) {
      ASSERT_TRUE(testing::write_all(fd, line + "\n"));
      const std::string answer = testing::read_line(fd, 60s);
      const Json read = Json::parse(answer);
      EXPECT_EQ(read.dump(), answer) << line;
      EXPECT_EQ(read["id"], Json::parse(id)) << line;
    }
  }
  error_code ignored;
  client.shutdown(asio::socket_base::shutdown_both, ignored);
  serving.join();
}

}  // namespace
}  // namespace quorvel::mcp
