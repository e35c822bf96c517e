/*
 * Runs the client against a fake API server in the same process, plus a closed port for the cases
 * without an answer, and checks results, requests received and log entries. The fixture's send
 * blocks the test until the coroutine is done, which keeps most tests sequential. Tests about
 * sharing and cancelling start reads on strands, hold the server's reply under a name, wait until
 * the requests or waiters they expect are there, and then release it. Tests about size shorten the
 * answer limit, for the process or for one task, and compare it with what the server managed to
 * write.
 */
#include "transport/client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "transport/answer_limit.hpp"
#include "transport/send.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/wait.hpp"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace quorvel::cloud {
namespace {

using testing::FakeApi;
using testing::Reply;
using testing::eventually;
using testing::run_task;
using json = nlohmann::ordered_json;

// Owns its strings, because the sink receives string_views that need not outlast the call.
struct Entry {
  logs::Level level;
  std::string event;
  std::string message;
  json context;
};

// Collects what the client logs. The sink runs on the runtime's threads while the test reads, so
// both sides take the lock, and entries hands out a copy that can be walked without it.
class Log {
 public:
  LogSink sink() {
    // Captures this, so the Log must outlive the clients that hold the sink.
    return [this](logs::Level l, std::string_view e, std::string_view m, const json& c) {
      std::lock_guard g(lock_);
      entries_.push_back({l, std::string(e), std::string(m), c});
    };
  }
  std::vector<Entry> entries() const {
    std::lock_guard g(lock_);
    return entries_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<Entry> entries_;
};

// A port that nothing listens on.
unsigned short closed_port() {
  asio::io_context io;
  // Port 0 lets the system choose a free port. The acceptor closes when the function returns, and
  // connections to that port are then refused.
  asio::ip::tcp::acceptor a(io, {asio::ip::make_address("127.0.0.1"), 0});
  return a.local_endpoint().port();
}

std::vector<std::string> keys(const json& j) {
  std::vector<std::string> out;
  // The JSON type is ordered, so comparing this list also checks the order in which the log writes
  // its keys.
  for (auto& [k, v] : j.items()) out.push_back(k);
  return out;
}

// The smallest record the typed senders can read: one required integer, n.
struct Thing {
  std::int64_t n = 0;
  static constexpr auto describe() {
    return quorvel::core::json::record<Thing>("A small answer.", quorvel::core::json::field<&Thing::n>("n"));
  }
};
QV_JSON(Thing);
QV_JSON_DEFINE(Thing);

// Members are destroyed in reverse order, so the client goes first, then the log its sink writes
// to, the server and last the runtime that runs them. Keep this order when adding members.
class ClientTest : public ::testing::Test {
 protected:
  runtime::Runtime rt{4};
  FakeApi fake;
  Log log;
  Client client{rt.executor(), fake.origin(), log.sink()};

  Outcome send(Call call) { return run_task(rt.executor(), client.send(std::move(call))); }
};

// What decides is whether the body holds a readable sentence. If it does, the sentence is passed
// on and the status picks the kind; if not, the error becomes unavailable with a general text,
// except for 401, which stays signed_out with a sentence of its own. So a 404 with a sentence is
// not_found, while a 404 with "<html>" is unavailable.
TEST_F(ClientTest, gives_each_error_kind_its_sentence) {
  struct Case {
    Reply reply;
    ApiErrorKind kind;
    std::string message;
  };
  // Unreadable here means a body that is no JSON, an object with the key "error" twice, or an
  // error that is a number. An array holding one string does count as a sentence. 599 has no
  // standard reason phrase, hence the placeholder in its text.
  std::vector<Case> cases{
      {Reply::json(401, ""), ApiErrorKind::signed_out, "You're signed out. Sign in again."},
      {Reply::refusal(401, "Your session ended."), ApiErrorKind::signed_out, "Your session ended."},
      {Reply::refusal(404, "No such lead."), ApiErrorKind::not_found, "No such lead."},
      {Reply::refusal(409, "Already there."), ApiErrorKind::conflict, "Already there."},
      {Reply::refusal(422, "Too long."), ApiErrorKind::said, "Too long."},
      {Reply::json(400, R"(["Bad request, said as an array."])"), ApiErrorKind::said, "Bad request, said as an array."},
      {Reply::refusal(503, "Down for upkeep."), ApiErrorKind::unavailable, "Down for upkeep."},
      {Reply::json(500, "oops"), ApiErrorKind::unavailable,
       "Quorvel's server failed (500 Internal Server Error). Try again."},
      {Reply::json(404, "<html>"), ApiErrorKind::unavailable, "Quorvel's server failed (404 Not Found). Try again."},
      {Reply::json(409, R"({"error":"a","error":"b"})"), ApiErrorKind::unavailable,
       "Quorvel's server failed (409 Conflict). Try again."},
      {Reply::json(418, R"({"error":7})"), ApiErrorKind::unavailable,
       "Quorvel's server failed (418 I'm a teapot). Try again."},
      {Reply::json(599, ""), ApiErrorKind::unavailable,
       "Quorvel's server failed (599 <unknown status code>). Try again."},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string path = "/case/" + std::to_string(i);
    fake.route("POST", path, cases[i].reply);
    // POST keeps each case to one request, as a GET that ends as unavailable would be sent twice.
    auto out = send(Call(Method::post, path, "t"));
    ASSERT_FALSE(out.ok()) << path;
    EXPECT_EQ(out.error().kind, cases[i].kind) << path;
    EXPECT_EQ(out.error().message, cases[i].message) << path;
  }
}

TEST_F(ClientTest, an_answer_outside_the_error_statuses_is_handed_back_as_text) {
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1"})"));
  fake.route("GET", "/moved", Reply::json(302, "elsewhere"));
  auto out = send(Call(Method::get, "/v1/me", "t"));
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, (Answer{200, R"({"id":"u1"})"}));
  // The redirect is not followed: 302 lies outside 400 to 599, so it is an answer like the 200
  // above.
  auto moved = send(Call(Method::get, "/moved", "t"));
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(moved->status, 302u);
}

TEST_F(ClientTest, no_answer_is_unreachable_with_the_transport_failure) {
  Client offline(rt.executor(), "http://127.0.0.1:" + std::to_string(closed_port()), log.sink());
  auto out = run_task(rt.executor(), offline.send(Call(Method::post, "/v1/sessions")));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().kind, ApiErrorKind::unreachable);
  const std::string lead = "Quorvel couldn't reach its server, check your connection: ";
  EXPECT_TRUE(out.error().message.starts_with(lead)) << out.error().message;
  // The cause after the lead comes from the transport and can differ between systems, so the test
  // asks only that there is one.
  EXPECT_GT(out.error().message.size(), lead.size());
}

TEST_F(ClientTest, a_time_limit_that_runs_out_is_unreachable) {
  fake.route("POST", "/slow", [] {
    Reply r = Reply::json(200, "{}");
    // The reply comes long after the 300 ms limit set below. Running out of time is treated as no
    // answer, not as an answer cut short.
    r.delay = std::chrono::seconds(5);
    return r;
  }());
  auto out = send(Call(Method::post, "/slow").with_limit(std::chrono::milliseconds(300)));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().kind, ApiErrorKind::unreachable);
}

TEST_F(ClientTest, a_body_cut_short_is_unavailable) {
  Reply r = Reply::json(200, R"({"partial":)");
  // The status 200 has already arrived when the body breaks off, so this checks that a good status
  // does not hide a broken body.
  r.cut_short = true;
  fake.route("POST", "/cut", r);
  auto out = send(Call(Method::post, "/cut"));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().kind, ApiErrorKind::unavailable);
  EXPECT_TRUE(out.error().message.starts_with("the server's answer was cut short (")) << out.error().message;
  EXPECT_TRUE(out.error().message.ends_with(")"));
}

TEST_F(ClientTest, sends_the_token_and_compact_json_and_no_user_agent) {
  fake.route("POST", "/v1/orgs/o/ideas", Reply::json(201, "{}"));
  fake.route("GET", "/v1/me", Reply::json(200, "{}"));
  // The braces build an object whose b is the array [1,2]; the body checked below has no spaces
  // and keeps a before b.
  ASSERT_TRUE(send(Call(Method::post, "/v1/orgs/o/ideas", "tok-1").with_body(json{{"a", 1}, {"b", {1, 2}}})).ok());
  ASSERT_TRUE(send(Call(Method::get, "/v1/me")).ok());
  (void)send(Call(Method::post, "/v1/me", "tok-1"));
  // The sends above ran one after another, so the requests are in that order. The result of the
  // third is ignored, since only what it sent matters: a POST with a token but no body.
  auto all = fake.requests();
  ASSERT_GE(all.size(), 3u);
  const auto& post = all[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.header("authorization"), "Bearer tok-1");
  EXPECT_EQ(post.header("content-type"), "application/json");
  EXPECT_EQ(post.body, R"({"a":1,"b":[1,2]})");
  EXPECT_EQ(post.header("accept"), "*/*");
  EXPECT_FALSE(post.has("user-agent"));
  // libcurl can add an Expect header to a request with a body and then wait for the server's
  // consent before sending it.
  EXPECT_FALSE(post.has("expect"));
  const auto& get = all[1];
  EXPECT_FALSE(get.has("authorization"));
  EXPECT_FALSE(get.has("content-type"));
  EXPECT_FALSE(get.has("user-agent"));
  const auto& empty_post = all[2];
  EXPECT_FALSE(empty_post.has("content-type"));
  EXPECT_EQ(empty_post.body, "");
}

TEST_F(ClientTest, sends_each_method_by_name) {
  for (auto [m, word] : {std::pair{Method::put, "PUT"}, {Method::del, "DELETE"}, {Method::patch, "PATCH"}}) {
    fake.route(word, "/thing", Reply::json(200, "{}"));
    Call call(m, "/thing", "t");
    // DELETE goes out without a body and the others with one, so the loop covers both forms.
    if (m != Method::del) call.with_body(json{{"x", 1}});
    ASSERT_TRUE(send(call).ok()) << word;
    auto last = fake.requests().back();
    EXPECT_EQ(last.method, word);
    EXPECT_EQ(last.body, m == Method::del ? "" : R"({"x":1})");
  }
}

TEST_F(ClientTest, retries_a_failed_get_once_and_never_a_post) {
  // replies are given out in order and the last one repeats, so a GET with a single 503 gets it
  // twice and fails after 2 requests. The two 404 cases show that the kind decides, not the
  // status: "not json" becomes unavailable and is tried again, while "gone" becomes not_found and
  // is final.
  struct Case {
    std::string method;
    std::vector<Reply> replies;
    std::size_t requests;
    bool ok;
  };
  // A connection closed before any answer counts as unreachable, which is tried again for a GET
  // but not for a POST.
  Reply closes;
  closes.close_before_answer = true;
  std::vector<Case> cases{
      {"GET", {Reply::json(503, ""), Reply::json(200, "{}")}, 2, true},
      {"GET", {closes, Reply::json(200, "{}")}, 2, true},
      {"GET", {Reply::json(503, "")}, 2, false},
      {"GET", {Reply::json(404, "not json")}, 2, false},
      {"GET", {Reply::refusal(404, "gone")}, 1, false},
      {"GET", {Reply::refusal(422, "no")}, 1, false},
      {"GET", {Reply::json(401, "")}, 1, false},
      {"POST", {Reply::json(503, ""), Reply::json(200, "{}")}, 1, false},
      {"POST", {closes, Reply::json(200, "{}")}, 1, false},
      {"PUT", {Reply::json(503, ""), Reply::json(200, "{}")}, 1, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string path = "/retry/" + std::to_string(i);
    fake.route(cases[i].method, path, cases[i].replies);
    Method m = cases[i].method == "GET" ? Method::get : cases[i].method == "POST" ? Method::post : Method::put;
    // A client of its own, on a fresh connection: libcurl itself resends a request once when a
    // reused keep-alive connection turns out closed before any answer.
    Client fresh(rt.executor(), fake.origin(), log.sink());
    auto out = run_task(rt.executor(), fresh.send(Call(m, path, "t")));
    EXPECT_EQ(out.ok(), cases[i].ok) << path;
    EXPECT_EQ(fake.count(cases[i].method, path), cases[i].requests) << path;
  }
}

TEST_F(ClientTest, a_get_unreachable_twice_logs_two_failures_and_answers_the_second) {
  Client offline(rt.executor(), "http://127.0.0.1:" + std::to_string(closed_port()), log.sink());
  auto out = run_task(rt.executor(), offline.send(Call(Method::get, "/v1/me", "secret-token")));
  ASSERT_FALSE(out.ok());
  auto entries = log.entries();
  // One entry per attempt, since send_with_retry logs the first failure before it tries again.
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) {
    EXPECT_EQ(e.event, "api-failed");
    EXPECT_EQ(e.level, logs::Level::error);
    // The path and the kind of error are logged, but no status, as no answer came.
    EXPECT_EQ(keys(e.context), (std::vector<std::string>{"method", "path", "ms", "refused"}));
    EXPECT_EQ(e.context["refused"], "unreachable");
    EXPECT_EQ(e.context["method"], "GET");
    EXPECT_EQ(e.context["path"], "/v1/me");
  }
  // The caller gets the outcome of the second attempt, not of the first.
  EXPECT_EQ(entries[1].message, out.error().message);
}

TEST_F(ClientTest, logs_each_answer_with_its_context_and_never_the_token) {
  fake.route("GET", "/v1/orgs/o/leads", Reply::json(200, R"({"items":[]})"));
  fake.route("POST", "/v1/orgs/o/tags", Reply::refusal(409, "Taken."));
  ASSERT_TRUE(send(Call(Method::get, "/v1/orgs/o/leads?limit=5", "secret-token")).ok());
  ASSERT_FALSE(send(Call(Method::post, "/v1/orgs/o/tags", "secret-token")).ok());
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].event, "api-answered");
  EXPECT_EQ(entries[0].level, logs::Level::info);
  EXPECT_EQ(entries[0].message, "GET /v1/orgs/o/leads?limit=5 200");
  EXPECT_EQ(keys(entries[0].context), (std::vector<std::string>{"method", "path", "ms", "status", "bytes"}));
  EXPECT_EQ(entries[0].context["path"], "/v1/orgs/o/leads?limit=5");
  EXPECT_EQ(entries[0].context["status"], 200);
  // The text {"items":[]} is 12 bytes long.
  EXPECT_EQ(entries[0].context["bytes"], 12);
  EXPECT_GE(entries[0].context["ms"].get<long long>(), 0);
  EXPECT_EQ(entries[1].event, "api-failed");
  // The level follows the kind of error: a conflict is a warning, while unreachable is logged as
  // an error in the test above.
  EXPECT_EQ(entries[1].level, logs::Level::warn);
  EXPECT_EQ(entries[1].message, "Taken.");
  EXPECT_EQ(entries[1].context["refused"], "conflict");
  // Searches the whole context as text, so the token would be found under any key, even a new one.
  for (const auto& e : entries) {
    EXPECT_EQ(e.context.dump().find("secret-token"), std::string::npos);
    EXPECT_EQ(e.message.find("secret-token"), std::string::npos);
  }
}

// Starts a GET on a strand of its own, so that the test can cancel it from there.
struct Started {
  // A cancellation_signal must not be used from two threads at once. The coroutine and the emit
  // both run on this strand, so they cannot overlap.
  asio::strand<asio::any_io_executor> strand;
  asio::cancellation_signal cancel;
  std::promise<std::optional<Outcome>> result;  // none: it was cancelled
};

// s is captured by reference and owns the signal, so it must live until the result is set. Tests
// ensure this by waiting on the future before s goes out of scope.
void start_get(Client& client, Started& s, Call call) {
  // When the coroutine throws, Asio passes a default value beside the exception, and an empty
  // optional serves as that value.
  asio::co_spawn(s.strand, testing::as_optional(client.send(std::move(call))),
                 asio::bind_cancellation_slot(s.cancel.slot(), [&s](std::exception_ptr e, std::optional<Outcome> o) {
                   if (e) {
                     s.result.set_value(std::nullopt);
                   } else {
                     s.result.set_value(std::move(o));
                   }
                 }));
}

TEST_F(ClientTest, identical_gets_under_way_share_one_request) {
  Reply held = Reply::json(200, R"({"n":1})");
  held.hold = "go";
  fake.route("GET", "/v1/orgs/o/leads", held);
  Started a{asio::make_strand(rt.executor())}, b{asio::make_strand(rt.executor())};
  start_get(client, a, Call(Method::get, "/v1/orgs/o/leads", "t"));
  // Waiting for the first request to arrive makes a the sender. Without it b could enter first,
  // and the order the test relies on would be left to chance.
  ASSERT_TRUE(fake.wait_for_requests(1));
  start_get(client, b, Call(Method::get, "/v1/orgs/o/leads", "t"));
  // b sends nothing, so the server cannot show that it has joined; the count of waiters under the
  // key can. Releasing the reply earlier could let a finish before b came, and b would then send a
  // second request. The key is path, newline and token, with no limit added because the general
  // one applies.
  ASSERT_TRUE(eventually([&] { return client.in_flight().waiting("/v1/orgs/o/leads\nt") == 1u; }));
  fake.release("go");
  auto ra = a.result.get_future().get();
  auto rb = b.result.get_future().get();
  ASSERT_TRUE(ra && rb && ra->ok() && rb->ok());
  EXPECT_EQ(**ra, **rb);
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/leads"), 1u);
  auto entries = log.entries();
  // The entry is written by the sender alone; a caller that waited adds none.
  EXPECT_EQ(std::ranges::count_if(entries, [](const Entry& e) { return e.event == "api-answered"; }), 1);
  // With the read finished the key is gone, so waiting returns nothing instead of 0. A key left
  // behind would make later reads wait for an answer already given.
  EXPECT_FALSE(client.in_flight().waiting("/v1/orgs/o/leads\nt"));
}

TEST_F(ClientTest, gets_with_other_tokens_are_not_shared) {
  Reply held = Reply::json(200, "{}");
  held.hold = "go";
  fake.route("GET", "/v1/me", held);
  Started a{asio::make_strand(rt.executor())}, b{asio::make_strand(rt.executor())};
  start_get(client, a, Call(Method::get, "/v1/me", "t1"));
  start_get(client, b, Call(Method::get, "/v1/me", "t2"));
  // Both requests are held at the server at the same time, so they overlapped and still were not
  // shared. With only one after the other the test would prove nothing about sharing.
  ASSERT_TRUE(fake.wait_for_requests(2));
  fake.release("go");
  EXPECT_TRUE(a.result.get_future().get().value().ok());
  EXPECT_TRUE(b.result.get_future().get().value().ok());
  EXPECT_EQ(fake.count("GET", "/v1/me"), 2u);
}

TEST_F(ClientTest, a_cancelled_sender_makes_its_waiters_send_for_themselves) {
  Reply held = Reply::json(200, R"({"n":2})");
  held.hold = "go";
  fake.route("GET", "/v1/orgs/o/runs", held);
  Started a{asio::make_strand(rt.executor())}, b{asio::make_strand(rt.executor())};
  start_get(client, a, Call(Method::get, "/v1/orgs/o/runs", "t"));
  ASSERT_TRUE(fake.wait_for_requests(1));
  start_get(client, b, Call(Method::get, "/v1/orgs/o/runs", "t"));
  ASSERT_TRUE(eventually([&] { return client.in_flight().waiting("/v1/orgs/o/runs\nt") == 1u; }));
  // The emit is posted to a's strand because the signal may only be used there. terminal is the
  // kind of cancellation that a spawned coroutine accepts by default.
  asio::post(a.strand, [&] { a.cancel.emit(asio::cancellation_type::terminal); });
  EXPECT_FALSE(a.result.get_future().get().has_value());
  // The second request can only be b's: the reply is still held, a has ended, and b's wait ended
  // when a's claim went away.
  ASSERT_TRUE(fake.wait_for_requests(2));
  fake.release("go");
  auto rb = b.result.get_future().get();
  ASSERT_TRUE(rb && rb->ok());
  // b gets a full answer of its own, not an error inherited from the cancelled sender.
  EXPECT_EQ((*rb)->text, R"({"n":2})");
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/runs"), 2u);
}

TEST_F(ClientTest, reads_answers_strictly_and_logs_a_shape_failure_after_the_answer) {
  // The reader accepts space around the record, fields it does not know, and the record as an
  // array with its values in order, so [3] is n = 3. It refuses [3,4] as too long, text after the
  // end, a key given twice, a missing n, a string in place of the number, and an empty body.
  struct Case {
    std::string body;
    bool ok;
  };
  std::vector<Case> cases{{R"({"n":3})", true},      {R"(  {"n":3}  )", true},  {R"([3])", true}, {R"([3,4])", false},
                          {R"({"n":3} x)", false},    {R"({"n":3,"n":4})", false}, {R"({"m":3})", false},
                          {R"({"n":"3"})", false},    {"", false},               {R"({"n":3,"extra":true})", true}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string path = "/shape/" + std::to_string(i);
    fake.route("POST", path, Reply::json(200, cases[i].body));
    // Qualified, because the fixture's own send would otherwise hide the typed one.
    auto out = run_task(rt.executor(), cloud::send<Thing>(client, Call(Method::post, path)));
    EXPECT_EQ(out.ok(), cases[i].ok) << cases[i].body;
    if (!out.ok()) {
      EXPECT_EQ(out.error().message, "the server answered 200 OK in an unexpected shape");
    }
  }
  auto entries = log.entries();
  ASSERT_GE(entries.size(), 2u);
  // Case 5 is the one with n given twice. Its POST was answered with 200, so the log first holds
  // the answer and directly after it the failure to read it.
  auto dup = std::ranges::find_if(entries, [](const Entry& e) { return e.context["path"] == "/shape/5"; });
  ASSERT_NE(dup, entries.end());
  EXPECT_EQ(dup->event, "api-answered");
  EXPECT_EQ((dup + 1)->event, "api-failed");
  EXPECT_EQ((dup + 1)->context["refused"], "unavailable");
  EXPECT_EQ((dup + 1)->level, logs::Level::error);
}

// The three typed senders treat the same 204 differently: send refuses it because it must return a
// record, send_or_none returns an empty optional, and send_no_content succeeds.
TEST_F(ClientTest, a_204_is_nothing_to_the_senders_that_expect_none) {
  fake.route("POST", "/lease", Reply::no_content());
  auto as_record = run_task(rt.executor(), cloud::send<json>(client, Call(Method::post, "/lease")));
  ASSERT_FALSE(as_record.ok());
  EXPECT_EQ(as_record.error().kind, ApiErrorKind::unavailable);
  EXPECT_EQ(as_record.error().message, "the server answered 204 No Content in an unexpected shape");
  auto or_none = run_task(rt.executor(), cloud::send_or_none<json>(client, Call(Method::post, "/lease")));
  ASSERT_TRUE(or_none.ok());
  EXPECT_FALSE(or_none->has_value());
  auto no_content = run_task(rt.executor(), cloud::send_no_content(client, Call(Method::post, "/lease")));
  EXPECT_TRUE(no_content.ok());
  fake.route("POST", "/moved", Reply::json(302, ""));
  // send_no_content is stricter than Client::send here: a 302 is an answer to the latter but a
  // failure to this one.
  auto moved = run_task(rt.executor(), cloud::send_no_content(client, Call(Method::post, "/moved")));
  ASSERT_FALSE(moved.ok());
  EXPECT_EQ(moved.error().message, "Quorvel's server failed (302 Found). Try again.");
}

TEST_F(ClientTest, decodes_the_body_in_its_charset_and_replaces_bad_bytes) {
  // The byte E9 is é in ISO-8859-1 but no valid UTF-8 when a quote follows. With the charset named
  // it becomes C3 A9; without it, it becomes EF BF BD, the replacement character U+FFFD.
  Reply latin = Reply::json(200, "{\"n\":\"caf\xE9\"}");
  latin.headers = {{"content-type", "application/json; charset=ISO-8859-1"}};
  fake.route("POST", "/latin", latin);
  fake.route("POST", "/bad", Reply::json(200, "{\"n\":\"caf\xE9\"}"));
  auto a = send(Call(Method::post, "/latin"));
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a->text, "{\"n\":\"caf\xC3\xA9\"}");
  auto b = send(Call(Method::post, "/bad"));
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->text, "{\"n\":\"caf\xEF\xBF\xBD\"}");
}

TEST_F(ClientTest, reports_upload_progress_at_each_piece) {
  fake.route("PUT", "/v1/me/picture", Reply::json(200, R"({"n":9})"));
  // Two full pieces of 262144 bytes and a half one of 131072, 655360 in all. The marked first and
  // last bytes would show pieces sent in the wrong order.
  std::string bytes(262144 * 2 + 131072, 'x');
  bytes[0] = 'a';
  bytes.back() = 'z';
  std::vector<std::size_t> seen;
  std::mutex m;
  auto out = run_task(rt.executor(), upload<Thing>(client, Method::put, "/v1/me/picture", "t", "image/png", bytes,
                                                   [&](std::size_t n) {
                                                     // Progress is called on the runtime's threads, not
                                                     // on the test's.
                                                     std::lock_guard g(m);
                                                     seen.push_back(n);
                                                   }));
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(out->n, 9);
  // The numbers are running totals, not the size of each piece: 262144, then 524288, then 655360.
  EXPECT_EQ(seen, (std::vector<std::size_t>{262144, 524288, 655360}));
  auto req = fake.requests().back();
  EXPECT_EQ(req.body, bytes);
  EXPECT_EQ(req.header("content-type"), "image/png");
  EXPECT_EQ(req.header("content-length"), "655360");
  EXPECT_EQ(req.header("authorization"), "Bearer t");
  auto entries = log.entries();
  // The single entry comes from upload, as send_bytes itself writes none.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "PUT /v1/me/picture 200");
}

TEST_F(ClientTest, an_empty_upload_has_no_pieces) {
  fake.route("POST", "/up", Reply::json(200, "{}"));
  int calls = 0;
  auto out = run_task(rt.executor(),
                      client.send_bytes(Method::post, "/up", "t", "text/plain", "", [&](std::size_t) { ++calls; }));
  ASSERT_TRUE(out.ok());
  // With no bytes there is no piece to report, so progress is not called even with 0. The request
  // still declares a length of 0.
  EXPECT_EQ(calls, 0);
  auto req = fake.requests().back();
  EXPECT_EQ(req.body, "");
  EXPECT_EQ(req.header("content-length"), "0");
  // More than one piece of 262144 bytes, this time without progress, to check that the body
  // arrives complete on that path too.
  std::string whole(300000, 'q');
  ASSERT_TRUE(run_task(rt.executor(), client.send_bytes(Method::post, "/up", "t", "text/plain", whole)).ok());
  EXPECT_EQ(fake.requests().back().body, whole);
}

TEST_F(ClientTest, downloads_bytes_with_a_range_and_reads_their_headers) {
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  Reply part = Reply::json(206, std::string("\x00\x01\x02", 3));
  part.headers = {{"content-type", "image/png"}, {"content-range", "bytes 0-2/10"}};
  fake.route("GET", "/v1/orgs/o/assets/a/file", part);
  auto out = run_task(rt.executor(), client.fetch_bytes("/v1/orgs/o/assets/a/file", "t", "bytes=0-2"));
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->status, 206u);
  EXPECT_EQ(out->bytes, std::string("\x00\x01\x02", 3));
  EXPECT_EQ(out->content_type, "image/png");
  EXPECT_EQ(out->content_range, "bytes 0-2/10");
  auto req = fake.requests().back();
  EXPECT_EQ(req.header("range"), "bytes=0-2");
  EXPECT_EQ(req.header("authorization"), "Bearer t");
  auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  // Here the count is of the raw bytes received, as a download is not decoded.
  EXPECT_EQ(entries[0].context["bytes"], 3);

  Reply cut = Reply::json(200, "abc");
  cut.cut_short = true;
  fake.route("GET", "/cut", cut);
  auto broken = run_task(rt.executor(), client.fetch_bytes("/cut", "t"));
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().message.starts_with("the file was cut short (")) << broken.error().message;
  // A JSON GET cut short would be sent again; a download is not, so the server sees one request.
  EXPECT_EQ(fake.count("GET", "/cut"), 1u);

  fake.route("GET", "/missing", Reply::refusal(404, "No such file."));
  auto missing = run_task(rt.executor(), client.fetch_bytes("/missing", "t"));
  ASSERT_FALSE(missing.ok());
  // Even for a download, the body of an error status is read as the server's sentence.
  EXPECT_EQ(missing.error(), (ApiError{ApiErrorKind::not_found, "No such file."}));
}

// The answer limit shortened for one test.
class ShorterAnswers {
 public:
  // exchange sets the new limit and returns the old one in one step. The limit holds for the whole
  // process, so the destructor puts it back even when a failed ASSERT leaves the test early.
  explicit ShorterAnswers(std::size_t bytes) : saved_(limits::answer_limit().exchange(bytes)) {}
  ~ShorterAnswers() { limits::answer_limit().store(saved_); }

 private:
  std::size_t saved_;
};

TEST_F(ClientTest, an_answer_passing_the_limit_is_stopped_there_and_refused_with_a_sentence) {
  ShorterAnswers shorter(std::size_t(1) << 20);
  const ApiError refused{ApiErrorKind::unavailable,
                         "the server's answer passed 1 MiB, more than Quorvel reads in one answer"};
  // The server would stream 64 MiB, 64 times the limit, so the client must break off long before
  // the end.
  Reply endless;
  endless.streamed = std::size_t(64) << 20;
  fake.route("GET", "/v1/orgs/o/leads/all", endless);
  auto out = send(Call(Method::get, "/v1/orgs/o/leads/all", "t"));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), refused);
  // Reading stopped at the limit: the server wrote little more than what was on its way then, and
  // an answer too large is not asked for again.
  ASSERT_TRUE(fake.wait_for([](const auto& requests) { return !requests.empty() && requests.back().answered; }));
  const std::size_t written = *fake.requests().back().answered;
  // The bound is far above 1 MiB because the server can go on writing into the buffers between the
  // two sides until it notices that the client stopped.
  EXPECT_LT(written, std::size_t(24) << 20) << written;
  std::printf("the server wrote %zu bytes of a 64 MiB answer before the client stopped at 1 MiB\n", written);
  // Too large is of kind unavailable, which a GET normally tries again; this checks the exception
  // for it.
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/leads/all"), 1u);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].event, "api-failed");
  EXPECT_EQ(log.entries()[0].message, refused.message);

  // A length declared past the limit is refused before the body; error answers and the answers of
  // uploads have the same limit; an answer of the limit's size is read.
  Reply declared = Reply::json(200, "{}");
  // One byte over the limit, while the real body is just "{}", so the refusal can only come from
  // the declared length.
  declared.declared_length = (std::size_t(1) << 20) + 1;
  fake.route("POST", "/declared", declared);
  // The size is checked before the status, so this 500 is reported as too large and not as a
  // failed server.
  Reply failing = Reply::json(500, std::string((std::size_t(1) << 20) + 1, ' '));
  fake.route("POST", "/failing", failing);
  EXPECT_EQ(send(Call(Method::post, "/declared", "t")).error(), refused);
  EXPECT_EQ(send(Call(Method::post, "/failing", "t")).error(), refused);
  Reply large;
  large.streamed = std::size_t(2) << 20;
  fake.route("POST", "/up", large);
  auto uploaded = run_task(rt.executor(), client.send_bytes(Method::post, "/up", "t", "text/plain", "abc"));
  ASSERT_FALSE(uploaded.ok());
  EXPECT_EQ(uploaded.error(), refused);
  // The two quotes and 1048574 letters make exactly 1048576 bytes, the limit itself, which still
  // passes.
  const std::string whole = "\"" + std::string((std::size_t(1) << 20) - 2, 'x') + "\"";
  fake.route("GET", "/whole", Reply::json(200, whole));
  auto read = send(Call(Method::get, "/whole", "t"));
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_EQ(read->text.size(), whole.size());
}

// A task reading within a limit of its own stops each answer there, notes it, and shares no read
// with callers outside it; the same answer read outside the task is read whole.
TEST_F(ClientTest, a_task_reading_within_a_limit_of_its_own_stops_at_it_and_shares_no_read) {
  const std::size_t own = std::size_t(1) << 20;
  Reply endless;
  endless.streamed = std::size_t(64) << 20;
  fake.route("GET", "/v1/orgs/o/leads/all", endless);
  fake.route("GET", "/small", Reply::json(200, R"({"n":1})"));
  // The results are kept outside the coroutine and checked after it, because the ASSERT macros use
  // a plain return, which a coroutine does not allow. The references stay valid since run_task
  // blocks until the coroutine is done.
  std::optional<Outcome> small;
  std::optional<Outcome> large;
  // Starts as true, so the false expected below must come from the small read.
  bool passed_after_small = true;
  bool passed = false;
  run_task(rt.executor(), [&]() -> awaitable<bool> {
    // Applies to reads made on this coroutine's executor until the coroutine ends. The client
    // finds it through that executor, so nothing is passed to send.
    limits::ReadsWithin within(co_await asio::this_coro::executor, own);
    auto got = co_await client.send(Call(Method::get, "/small", "t"));
    small.emplace(std::move(got));
    passed_after_small = within.passed();
    auto refused = co_await client.send(Call(Method::get, "/v1/orgs/o/leads/all", "t"));
    large.emplace(std::move(refused));
    passed = within.passed();
    co_return true;
  }());
  ASSERT_TRUE(small && small->ok());
  EXPECT_FALSE(passed_after_small);
  ASSERT_TRUE(large && !large->ok());
  EXPECT_EQ(large->error(), (ApiError{ApiErrorKind::unavailable,
                                      "the server's answer passed 1 MiB, more than Quorvel reads in one answer"}));
  EXPECT_TRUE(passed);
  ASSERT_TRUE(fake.wait_for([](const auto& requests) { return !requests.empty() && requests.back().answered; }));
  const std::size_t written = *fake.requests().back().answered;
  EXPECT_LT(written, std::size_t(24) << 20) << written;
  std::printf("the server wrote %zu bytes of a 64 MiB answer before a task's read stopped at 1 MiB\n", written);
  // Not asked for again, as an answer too large for the task would be as large again.
  EXPECT_EQ(fake.count("GET", "/v1/orgs/o/leads/all"), 1u);

  // Outside the task, and once it has ended, the answer limit of every read holds.
  const std::string whole = "\"" + std::string(own * 2, 'x') + "\"";
  fake.route("GET", "/whole", Reply::json(200, whole));
  auto outside = send(Call(Method::get, "/whole", "t"));
  ASSERT_TRUE(outside.ok()) << outside.error().message;
  EXPECT_EQ(outside->text.size(), whole.size());

  // A read of the task and one from outside of the same path at once: each within its own limit.
  Reply held = Reply::json(200, whole);
  held.hold = "same";
  fake.route("GET", "/held", held);
  std::optional<Outcome> task_read;
  std::optional<Outcome> read;
  // Each coroutine gets a strand of its own, because limits are matched by comparing executors. On
  // one shared executor the read from outside would also fall under the task's limit.
  auto from_task = asio::co_spawn(asio::make_strand(rt.executor()), [&]() -> awaitable<void> {
    limits::ReadsWithin within(co_await asio::this_coro::executor, own);
    auto got = co_await client.send(Call(Method::get, "/held", "t"));
    task_read.emplace(std::move(got));
  }, asio::use_future);
  auto from_outside = asio::co_spawn(asio::make_strand(rt.executor()), [&]() -> awaitable<void> {
    auto got = co_await client.send(Call(Method::get, "/held", "t"));
    read.emplace(std::move(got));
  }, asio::use_future);
  // Path and token are the same, so only the limit in the key keeps the reads apart. If they were
  // shared, a second held request would not arrive and this wait would fail.
  ASSERT_TRUE(fake.wait_for_holding(2, "same"));
  fake.release("same");
  from_task.get();
  from_outside.get();
  ASSERT_TRUE(task_read && read);
  ASSERT_FALSE(task_read->ok());
  EXPECT_EQ(task_read->error().message, "the server's answer passed 1 MiB, more than Quorvel reads in one answer");
  ASSERT_TRUE(read->ok()) << read->error().message;
  EXPECT_EQ((*read)->text.size(), whole.size());
}

TEST(ErrorText, leaves_out_a_cause_an_earlier_text_holds) {
  // Only an earlier text can make a later one redundant. The first pair keeps both, as the short
  // text comes before the long one that contains it; the second pair drops the repeat, and the
  // empty text adds no separator.
  EXPECT_EQ(error_text({"Couldn't connect to server", "Failed to connect: Couldn't connect to server"}),
            "Couldn't connect to server: Failed to connect: Couldn't connect to server");
  EXPECT_EQ(error_text({"Timeout was reached: after 5 ms", "Timeout was reached"}), "Timeout was reached: after 5 ms");
  EXPECT_EQ(error_text({"a", "", "b"}), "a: b");
}

}  // namespace
}  // namespace quorvel::cloud
