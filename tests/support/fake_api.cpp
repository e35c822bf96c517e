/*
 * Runs an HTTP and websocket server on the loopback address inside the test process, answering
 * from what the test has scripted and logging each request it parses. Two threads run the
 * coroutines: accept_loop starts a serve for each connection, and serve logs a request, then tries
 * a websocket upgrade, the control routes and pick, and last applies the delay, gate and ending
 * the reply asks for. Test threads share the maps, log and counters with them under one mutex, and
 * one condition variable wakes the waits. Script a route before the client asks: an unmatched
 * request gets a 404.
 */
#include "support/fake_api.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <array>
#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "core/texts.hpp"
#include "runtime/asio.hpp"
#include "text/percent.hpp"
#include "text/utf8.hpp"

namespace quorvel::testing {

using namespace asio::experimental::awaitable_operators;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Each text the org or a member wrote in an answer, given a word 24 to 72 letters long, and each
// email address a long name; ids, kinds and states keep theirs, and so does a repository's name
// (beside its owner), GitHub's key for it. The same answer is lengthened the same way every time.
nlohmann::json lengthened(const nlohmann::json& answer, unsigned seed) {
  // The match is on the key alone, and an array passes its own key down, so each string in a
  // "text" array is lengthened too.
  static const std::set<std::string> written = {"title", "content", "name", "description", "text", "note", "device", "body", "headline", "location"};
  // The engine's numbers are fixed by the standard but the distributions are not, so the words
  // repeat for a seed within one standard library, not across them.
  std::mt19937 random(seed);
  const auto word = [&] {
    std::uniform_int_distribution<int> length(24, 72), letter(0, 25);
    std::string out(static_cast<std::size_t>(length(random)), 'a');
    for (auto& c : out) c = static_cast<char>('a' + letter(random));
    return out;
  };
  std::function<nlohmann::json(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& value, const std::string& key) -> nlohmann::json {
    if (value.is_array()) {
      auto out = nlohmann::json::array();
      for (const auto& item : value) out.push_back(walk(item, key));
      return out;
    }
    if (value.is_object()) {
      auto out = nlohmann::json::object();
      for (const auto& [k, v] : value.items()) out[k] = k == "name" && value.contains("owner") ? v : walk(v, k);
      return out;
    }
    // Numbers, booleans, nulls and empty strings pass through unchanged.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) return value;
    const auto& text = value.get_ref<const std::string&>();
    if (key == "email" && text.find('@') != std::string::npos) return word() + "." + text;
    // An even draw puts the word before or after; the original text stays whole either way, so a
    // test can still search for it.
    if (written.contains(key)) return std::uniform_int_distribution<int>(0, 1)(random) == 0 ? word() + " " + text : text + " " + word();
    return value;
  };
  return walk(answer, "");
}

}  // namespace

Reply Reply::json(unsigned status, std::string body) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

Reply Reply::refusal(unsigned status, std::string error) {
  return json(status, nlohmann::json{{"error", std::move(error)}}.dump());
}

Reply Reply::no_content() { return json(204, ""); }

// serve stores the names in lower case, so ask for "content-type", not "Content-Type"; a header
// that was not sent reads as "".
std::string Recorded::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

nlohmann::json to_json(const Recorded& r) {
  nlohmann::json out = {{"method", r.method}, {"target", r.target}, {"headers", r.headers}};
  // A body cut to the kept length can end inside a multi-byte character, and then it also takes
  // the Base64 path.
  if (core::is_utf8(r.body)) {
    out["body"] = r.body;
  } else {
    // Bytes that are no text (an uploaded archive) also come whole, in Base64.
    out["body"] = utf8::lossy(r.body);
    out["bodyBase64"] = core::base64::encode(r.body);
  }
  if (r.abandoned) out["abandoned"] = true;
  return out;
}

std::map<std::string, std::string> query_of(const std::string& target) {
  std::map<std::string, std::string> out;
  const auto mark = target.find('?');
  if (mark == std::string::npos) return out;
  std::string_view rest(target);
  rest.remove_prefix(mark + 1);
  // For "/x?a=1&&b&a=2" the empty pair is skipped, "b" gets an empty value, and "a" stays "1"
  // because try_emplace keeps the first of two equal names.
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const auto pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    const auto value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    out.try_emplace(text::percent_decode(pair.substr(0, eq)), text::percent_decode(value));
  }
  return out;
}

namespace {

// Replies are played in order and the last one repeats; next counts the requests answered so far
// and may run past the end.
struct Route {
  std::vector<Reply> replies;
  std::size_t next = 0;
};

// An open websocket: frames to send go through a channel so that one writer serialises them.
// Stands in the writer's queue for a ping frame; no text frame a test sends holds a NUL.
constexpr std::string_view ping_frame{"\0ping", 5};

// The channel may be sent to from any thread and buffers 64 entries. Sends use try_send, which
// does not wait, so a script's frames together with its close must fit in that buffer.
struct WsConnection {
  explicit WsConnection(const asio::any_io_executor& ex) : outgoing(ex, 64) {}
  asio::experimental::concurrent_channel<void(error_code, std::optional<std::string>)> outgoing;  // none: close
};

Reply reply_from_json(const nlohmann::json& j) {
  Reply r;
  r.status = j.value("status", 200u);
  // A string is sent as it stands, which allows bodies that are not JSON; any other value is sent
  // as its JSON text.
  if (j.contains("body")) r.body = j["body"].is_string() ? j["body"].get<std::string>() : j["body"].dump();
  if (j.contains("headers"))
    for (auto& [k, v] : j["headers"].items()) r.headers.emplace_back(k, v.get<std::string>());
  r.delay = std::chrono::milliseconds(j.value("delayMs", 0));
  r.hold = j.value("hold", "");
  r.close_before_answer = j.value("close", false);
  r.cut_short = j.value("cutShort", false);
  r.untyped = j.value("untyped", false);
  r.streamed = j.value("streamed", std::size_t(0));
  return r;
}

std::string without_query(const std::string& target) { return target.substr(0, target.find('?')); }

std::optional<std::uint64_t> number(const std::string& text) {
  // Nineteen digits reach at most 9999999999999999999, which still fits 64 bits, so stoull cannot
  // overflow; a longer number counts as none.
  if (text.empty() || text.size() > 19 || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(text);
}

// A file server's answer to a GET: one range of "bytes=", else the whole file.
Reply served(const std::string& bytes, const FakeApi::FileServing& how, const Recorded& r) {
  Reply whole{200, bytes, {{"content-type", how.content_type}}};
  auto range = r.header("range");
  // Another unit, several ranges or a file served without ranges gives the whole file with 200, an
  // answer HTTP lets a server give to a Range it does not honour.
  if (!how.ranged || !range.starts_with("bytes=") || range.find(',') != std::string::npos) return whole;
  auto bounds = range.substr(6);
  auto dash = bounds.find('-');
  if (dash == std::string::npos) return whole;
  auto first = number(bounds.substr(0, dash));
  auto last = number(bounds.substr(dash + 1));
  const std::uint64_t size = bytes.size();
  std::uint64_t start = 0, end = 0;
  // With 100 bytes, "bytes=10-19" sends bytes 10 to 19, "bytes=90-500" is clipped to 90 to 99,
  // "bytes=40-" runs to 99, and "bytes=100-" starts past the end and gets 416.
  if (first) {
    if (*first >= size) return Reply{416, "", {{"content-range", "bytes */" + std::to_string(size)}}};
    start = *first;
    end = last ? std::min<std::uint64_t>(*last, size - 1) : size - 1;
    if (last && *last < *first) return whole;
  } else if (last && *last > 0) {
    if (size == 0) return Reply{416, "", {{"content-range", "bytes */0"}}};
    // The last bytes of the file: "bytes=-30" of 100 starts at 70, and a count of 100 or more
    // starts at 0, which also keeps the unsigned subtraction from wrapping.
    start = *last >= size ? 0 : size - *last;
    end = size - 1;
  } else {
    return whole;
  }
  return Reply{206,
               bytes.substr(start, end - start + 1),
               {{"content-type", how.content_type},
                {"content-range", "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" +
                                      std::to_string(size)}}};
}

}  // namespace

// Tasks hold a plain pointer: the server's own threads are joined before it goes.
struct FakeApi::Impl {
  Options options;
  asio::io_context context;
  tcp::acceptor acceptor{context};
  std::vector<std::thread> threads;

  // Guards the fields below it. It is not recursive, so nothing that holds it may call a method
  // that takes it.
  mutable std::mutex lock;
  // The one signal for new requests, held gates, websocket frames and closes; each waiter checks
  // its own condition again when woken.
  mutable std::condition_variable arrived;
  std::map<std::string, Route> routes;  // "METHOD path"
  std::vector<Recorded> log;
  // Numbers requests from 1 and is not reset when the log is cleared, so a serial never names two
  // requests.
  std::uint64_t serials = 0;
  // True once released. Nothing closes a gate again, so a release before the request arrives also
  // lets it through.
  std::map<std::string, bool> gates;
  std::map<std::string, std::size_t> waiting;  // answers held on each gate now
  std::vector<std::pair<std::string, Handler>> handlers;
  std::map<std::string, std::pair<std::shared_ptr<const std::string>, FileServing>> files;
  // Limits only the logged copy of a body; handlers and control routes get it whole.
  std::size_t kept_body = std::string::npos;
  // Set by /_fake/lengthen: answers of JSON are lengthened (see lengthened) from this seed.
  std::optional<unsigned> lengthen;
  // Timers of the answers waiting on gates, whichever gate each waits for.
  std::vector<std::shared_ptr<asio::steady_timer>> held;
  std::map<std::string, WsScript> sockets;
  // Weak, so a connection counts as open only while one of its own tasks holds it.
  std::vector<std::weak_ptr<WsConnection>> open;
  std::vector<std::string> received;
  std::size_t closes = 0;

  void start() {
    // Port 0 lets the system choose a free one, which port() reads back. The socket listens before
    // the constructor returns, so a client may connect right away.
    tcp::endpoint at(asio::ip::make_address("127.0.0.1"), options.port);
    acceptor.open(at.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(at);
    acceptor.listen();
    // Spawned before the threads start, because run() returns as soon as the context has no work.
    asio::co_spawn(context, accept_loop(this), asio::detached);
    for (int i = 0; i < 2; ++i) threads.emplace_back([this] { context.run(); });
  }

  void stop() {
    // Work already running on a thread is finished and joined, so a handler that blocks holds up
    // the destructor; suspended coroutines are not resumed.
    context.stop();
    for (auto& t : threads) t.join();
    threads.clear();
  }

  static awaitable<void> accept_loop(Impl* self) {
    for (;;) {
      // Each connection gets its own strand, so its reader, writer and timers do not run at the
      // same time although two threads serve the context.
      auto [ec, socket] = co_await self->acceptor.async_accept(asio::make_strand(self->context), use_tuple);
      if (ec) {
        // Only a closed acceptor ends the loop; after any other error it accepts again.
        if (!self->acceptor.is_open()) co_return;
        continue;
      }
      auto ex = socket.get_executor();
      asio::co_spawn(ex, serve(self, std::move(socket)), asio::detached);
    }
  }

  // Looks in a fixed order: a route for the whole target, a route without the query, a file for
  // GET, then the handlers. None of them gives none, which serve turns into a 404.
  std::optional<Reply> pick(const Recorded& r) {
    Handler handler;
    {
      std::lock_guard g(lock);
      for (const auto& key : {r.method + " " + r.target, r.method + " " + without_query(r.target)}) {
        auto it = routes.find(key);
        if (it == routes.end() || it->second.replies.empty()) continue;
        auto& route = it->second;
        // With replies A and B the requests get A, B, B and so on, as the index is held at the
        // last one.
        Reply reply = route.replies[std::min(route.next, route.replies.size() - 1)];
        ++route.next;
        return reply;
      }
      if (r.method == "GET")
        if (auto file = files.find(without_query(r.target)); file != files.end()) {
          auto [bytes, how] = file->second;
          return served(*bytes, how, r);
        }
      // The first registered prefix that fits wins, not the longest: "/v1" added before "/v1/orgs"
      // takes both.
      for (const auto& [prefix, h] : handlers)
        if (r.target.starts_with(prefix)) {
          handler = h;
          break;
        }
    }
    // Called after the lock is let go, so a handler may itself use the FakeApi, for example to
    // release a gate or add a route.
    if (handler) return handler(r);
    return std::nullopt;
  }

  // The caller must hold the lock. With two answers held on "a1" and one on "a2", the prefix "a"
  // gives 3.
  std::size_t holding_locked(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& [name, count] : waiting)
      if (name.starts_with(prefix)) n += count;
    return n;
  }

  // Waits until the gate opens, or until the client leaves first: answers whether it left.
  awaitable<bool> wait_gate(const std::string& name, tcp::socket& socket) {
    auto timer = std::make_shared<asio::steady_timer>(co_await asio::this_coro::executor,
                                                      asio::steady_timer::time_point::max());
    {
      std::lock_guard g(lock);
      // The gate is checked and the timer stored under one lock, so a release cannot slip in
      // between and be missed.
      if (gates[name]) co_return false;
      held.push_back(timer);
      ++waiting[name];
    }
    arrived.notify_all();
    bool left = false;
    // Released gates cancel the wait; a spurious wake-up checks the gate again.
    for (;;) {
      // Whichever side finishes first cancels the other; index 1 is the watch on the client.
      auto woke = co_await (timer->async_wait(use_tuple) || client_leaves(socket));
      {
        std::lock_guard g(lock);
        if (woke.index() == 1 || gates[name]) {
          left = woke.index() == 1;
          --waiting[name];
          break;
        }
        timer->expires_at(asio::steady_timer::time_point::max());
        // A release takes the timers of all gates out of held, so a wait whose own gate is still
        // shut must put its timer back or the next release would not wake it.
        held.push_back(timer);
      }
    }
    arrived.notify_all();
    co_return left;
  }

  // Ends when the client closes its end; a client that sends more bytes instead is no longer watched.
  static awaitable<bool> client_leaves(tcp::socket& socket) {
    for (;;) {
      auto [ec] = co_await socket.async_wait(tcp::socket::wait_read, use_tuple);
      if (ec == asio::error::operation_aborted) co_return false;
      char byte = 0;
      // Peeking leaves the bytes in the socket for the next HTTP read, and MSG_DONTWAIT keeps a
      // false wake-up from blocking the thread.
      ssize_t n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      // Zero is an orderly close; a negative result here is a real error such as a reset, which
      // counts as leaving too.
      if (n <= 0) co_return true;
      // Unread bytes would keep the socket ready and make the loop spin, so this waits on a timer
      // that does not expire until the gate's side cancels it.
      asio::steady_timer never(socket.get_executor(), asio::steady_timer::time_point::max());
      co_await never.async_wait(use_tuple);
      co_return false;
    }
  }

  // Changes the logged request of this serial, if the test has not forgotten it.
  void mark(std::uint64_t serial, const std::function<void(Recorded&)>& change) {
    {
      std::lock_guard g(lock);
      // Searched from the newest, where a request still being answered usually is. The change runs
      // under the lock, so it must not call back into the server.
      for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->serial == serial) {
          change(*it);
          break;
        }
    }
    arrived.notify_all();
  }

  // A streamed answer: the head, then a JSON string of the reply's length a piece at a time.
  static awaitable<void> stream_answer(Impl* self, beast::tcp_stream& stream, const Reply& reply, std::uint64_t serial) {
    // The head gives no length, so the client knows the body has ended only when the connection
    // closes.
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                       " Fake\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    std::size_t written = 0;
    auto [hec, hn] = co_await asio::async_write(stream, asio::buffer(head), use_tuple);
    if (!hec) {
      std::string piece(64 * 1024, 'x');
      while (written < reply.streamed) {
        std::size_t take = std::min(piece.size(), reply.streamed - written);
        std::string_view out(piece.data(), take);
        std::string edged;
        // The quotes count towards the length: 100000 goes out as 65536 bytes starting with a
        // quote, then 34464 ending with one. Only these edge pieces are copied; the middle ones
        // send the shared buffer.
        if (written == 0 || written + take == reply.streamed) {
          edged.assign(out);
          if (written == 0) edged.front() = '"';
          if (written + take == reply.streamed) edged.back() = '"';
          out = edged;
        }
        auto [ec, n] = co_await asio::async_write(stream, asio::buffer(out.data(), out.size()), use_tuple);
        // Added before the error is checked, so bytes that went out in a failed write are counted
        // in answered.
        written += n;
        if (ec) break;
      }
    }
    error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    self->mark(serial, [written](Recorded& r) { r.answered = written; });
  }

  std::optional<http::response<http::string_body>> control(const Recorded& r) {
    // With control off, such a path goes on to pick like any other request.
    if (!options.control || !r.target.starts_with("/_fake/")) return std::nullopt;
    http::response<http::string_body> res{http::status::ok, 11};
    res.set(http::field::content_type, "application/json");
    std::string what = r.target.substr(7);
    try {
      if (what == "routes" && r.method == "POST") {
        script_locked(nlohmann::json::parse(r.body));
        res.body() = "{}";
      } else if (what == "lengthen" && r.method == "POST") {
        std::lock_guard g(lock);
        lengthen = nlohmann::json::parse(r.body).at("seed").get<unsigned>();
        res.body() = "{}";
      } else if (what.starts_with("release/") && r.method == "POST") {
        release(what.substr(8));
        res.body() = "{}";
      } else if (what == "requests" && r.method == "GET") {
        auto all = nlohmann::json::array();
        // Control requests are logged like the rest and left out only here; requests(), count()
        // and wait_for_requests() do include them.
        for (const auto& rec : requests_copy())
          if (!rec.target.starts_with("/_fake/")) all.push_back(to_json(rec));
        res.body() = all.dump();
      } else if (what == "ws/send" && r.method == "POST") {
        send_all(r.body);
        res.body() = "{}";
      } else if (what == "ws/close" && r.method == "POST") {
        close_all();
        res.body() = "{}";
      } else if (what == "ws/received" && r.method == "GET") {
        std::lock_guard g(lock);
        res.body() = nlohmann::json(received).dump();
      } else {
        res.result(http::status::not_found);
        res.body() = R"({"error":"no such control route"})";
      }
    } catch (const std::exception& e) {
      // Bad JSON or a missing seed becomes a 400 with the exception's text instead of ending the
      // connection's coroutine.
      res.result(http::status::bad_request);
      res.body() = nlohmann::json{{"error", e.what()}}.dump();
    }
    res.prepare_payload();
    return res;
  }

  // Takes the lock itself, once for each entry, so the caller must not hold it. Entries stored
  // before one that throws stay in place.
  void script_locked(const nlohmann::json& j) {
    if (j.contains("routes"))
      for (const auto& r : j["routes"]) {
        std::vector<Reply> replies;
        for (const auto& x : r["replies"]) replies.push_back(reply_from_json(x));
        std::lock_guard g(lock);
        routes[r["method"].get<std::string>() + " " + r["path"].get<std::string>()] = Route{std::move(replies)};
      }
    if (j.contains("websockets"))
      for (const auto& w : j["websockets"]) {
        WsScript s;
        s.frames = w.value("frames", std::vector<std::string>{});
        s.close = w.value("close", false);
        if (w.contains("keepaliveMs")) s.keepalive = std::chrono::milliseconds(w["keepaliveMs"].get<std::int64_t>());
        std::lock_guard g(lock);
        sockets[w["path"].get<std::string>()] = std::move(s);
      }
  }

  void release(const std::string& gate) {
    std::vector<std::shared_ptr<asio::steady_timer>> wake;
    {
      std::lock_guard g(lock);
      gates[gate] = true;
      // Every waiter is woken, whatever its gate; those still shut out go back to waiting in
      // wait_gate.
      wake.swap(held);
    }
    // A timer may not be used from two threads at once, so the cancel is posted to the executor
    // its coroutine runs on. The captured pointer keeps the timer alive until then.
    for (auto& t : wake) asio::post(t->get_executor(), [t] { t->cancel(); });
  }

  std::optional<unsigned> lengthening() const {
    std::lock_guard g(lock);
    return lengthen;
  }

  std::vector<Recorded> requests_copy() const {
    std::lock_guard g(lock);
    return log;
  }

  // Hands out strong pointers, so the sends can happen after the lock is released without a
  // connection going away in between.
  std::vector<std::shared_ptr<WsConnection>> live() {
    std::lock_guard g(lock);
    std::vector<std::shared_ptr<WsConnection>> out;
    for (auto& w : open)
      if (auto c = w.lock()) out.push_back(c);
    return out;
  }
  void send_all(const std::string& text) {
    for (auto& c : live()) (void)c->outgoing.try_send(error_code{}, text);
  }
  void close_all() {
    for (auto& c : live()) (void)c->outgoing.try_send(error_code{}, std::nullopt);
  }

  static awaitable<void> serve(Impl* self, tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    // Kept across requests, because one read may already take in the start of the next request.
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::string_body> parser;
      parser.body_limit(self->options.body_limit);
      auto [ec, n] = co_await http::async_read(stream, buffer, parser, use_tuple);
      // Also the usual end, when the client closes a connection that was kept alive.
      if (ec) co_return;
      auto req = parser.release();
      Recorded rec;
      rec.method = std::string(req.method_string());
      rec.target = std::string(req.target());
      for (const auto& f : req) {
        std::string name(f.name_string());
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        auto& slot = rec.headers[name];
        // Repeated headers are joined in order, so "a" and then "b" under one name read "a, b".
        slot = slot.empty() ? std::string(f.value()) : slot + ", " + std::string(f.value());
      }
      rec.body = std::move(req.body());
      rec.body_size = rec.body.size();
      std::optional<WsScript> ws;
      {
        std::lock_guard g(self->lock);
        rec.serial = ++self->serials;
        // Logged before any answer is chosen, so a test can wait for a request whose answer is
        // still held. Only this copy is cut; rec keeps the whole body and body_size its full
        // length.
        auto& logged = self->log.emplace_back(rec);
        if (logged.body.size() > self->kept_body) {
          logged.body.resize(self->kept_body);
          logged.body.shrink_to_fit();
        }
        if (websocket::is_upgrade(req)) {
          auto it = self->sockets.find(without_query(rec.target));
          // The script is copied, so later changes touch only new connections. An upgrade on a
          // path with no script is answered like a plain request.
          if (it != self->sockets.end()) ws = it->second;
        }
      }
      self->arrived.notify_all();
      if (ws) {
        co_await serve_websocket(self, std::move(stream), std::move(req), std::move(*ws));
        co_return;
      }
      if (auto res = self->control(rec)) {
        auto [wec, wn] = co_await http::async_write(stream, *res, use_tuple);
        if (wec) co_return;
        continue;
      }
      Reply reply = self->pick(rec).value_or(
          Reply::refusal(404, "the fake has no route for " + rec.method + " " + rec.target));
      // Only successful answers with a body that parses as JSON change. Mixing the method and
      // target into the seed gives each request its own words, the same ones each time it is
      // asked.
      if (auto seed = self->lengthening(); seed && reply.status < 300 && !reply.body.empty()) {
        auto answer = nlohmann::json::parse(reply.body, nullptr, false);
        if (!answer.is_discarded()) reply.body = lengthened(answer, *seed ^ static_cast<unsigned>(std::hash<std::string>{}(rec.method + " " + rec.target))).dump();
      }
      // The delay runs before the gate, so holding() counts the answer only once the delay is
      // over.
      if (reply.delay.count() > 0) {
        asio::steady_timer t(stream.get_executor(), reply.delay);
        co_await t.async_wait(use_tuple);
      }
      if (!reply.hold.empty()) {
        const bool left = co_await self->wait_gate(reply.hold, stream.socket());
        if (left) {
          self->mark(rec.serial, [](Recorded& r) { r.abandoned = true; });
          co_return;
        }
      }
      // Tested first, so a streamed reply ignores close_before_answer and the settings below.
      if (reply.streamed > 0) {
        co_await stream_answer(self, stream, reply, rec.serial);
        co_return;
      }
      if (reply.close_before_answer) {
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        co_return;
      }
      http::response<http::string_body> res{static_cast<http::status>(reply.status), req.version()};
      bool typed = false;
      for (const auto& [k, v] : reply.headers) {
        res.set(k, v);
        typed = typed || beast::iequals(k, "content-type");
      }
      // A body is called JSON unless the reply names its own type or asks for none.
      if (!typed && !reply.body.empty() && !reply.untyped) res.set(http::field::content_type, "application/json");
      res.body() = reply.body;
      res.keep_alive(req.keep_alive());
      // A 20-byte body cut short promises 1020 bytes, so the client is left waiting for 1000 that
      // do not come; a declared length takes the place of that sum. prepare_payload is not called
      // here, as it would write the true length.
      if (reply.cut_short || reply.declared_length) {
        // The head promises what the test says, or more than the body that follows; then the connection ends.
        res.content_length(reply.declared_length.value_or(reply.body.size() + 1000));
        http::response_serializer<http::string_body> sr(res);
        auto [wec, wn] = co_await http::async_write(stream, sr, use_tuple);
        (void)wec;
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        co_return;
      }
      if (reply.chunked) res.chunked(true);
      else res.prepare_payload();
      auto [wec, wn] = co_await http::async_write(stream, res, use_tuple);
      // Otherwise the loop reads the next request on the same connection.
      if (wec || !req.keep_alive()) co_return;
    }
  }

  static awaitable<void> serve_websocket(Impl* self, beast::tcp_stream stream,
                                         http::request<http::string_body> req, WsScript script) {
    // Shared because the reader here and the detached writer both use the stream, and either may
    // finish last.
    auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(stream));
    auto [ec] = co_await ws->async_accept(req, use_tuple);
    if (ec) co_return;
    auto conn = std::make_shared<WsConnection>(co_await asio::this_coro::executor);
    // Queued before the connection joins open, so the scripted frames go out ahead of anything
    // ws_send adds.
    for (auto& f : script.frames) (void)conn->outgoing.try_send(error_code{}, f);
    if (script.close) (void)conn->outgoing.try_send(error_code{}, std::nullopt);
    {
      std::lock_guard g(self->lock);
      self->open.push_back(conn);
    }
    asio::co_spawn(co_await asio::this_coro::executor, write_frames(ws, conn), asio::detached);
    if (script.keepalive.count() > 0)
      asio::co_spawn(co_await asio::this_coro::executor, keep_alive(conn, script.keepalive), asio::detached);
    beast::flat_buffer buffer;
    // Reads raw bytes below the websocket layer and drops them, so the client's pings and close
    // frames get no answer; the loop ends when the connection does.
    if (script.deaf) {
      std::array<char, 4096> bytes;
      for (;;) {
        auto [rec, n] = co_await ws->next_layer().async_read_some(asio::buffer(bytes), use_tuple);
        if (rec) break;
      }
      conn->outgoing.close();
      co_return;
    }
    for (;;) {
      auto [rec, n] = co_await ws->async_read(buffer, use_tuple);
      // Counts connections that ended with a close handshake, whichever side began it; one that
      // just drops ends the loop without being counted.
      if (rec == websocket::error::closed) {
        std::lock_guard g(self->lock);
        ++self->closes;
      }
      if (rec) {
        self->arrived.notify_all();
        break;
      }
      {
        std::lock_guard g(self->lock);
        // Messages of all connections share one list, in the order they were read.
        self->received.push_back(beast::buffers_to_string(buffer.data()));
      }
      buffer.consume(buffer.size());
      self->arrived.notify_all();
    }
    // Ends the writer's wait for its next frame, and keep_alive sees it at its next tick.
    conn->outgoing.close();
  }

  // The only place that writes frames, since a websocket stream allows one write at a time; other
  // code goes through the channel.
  static awaitable<void> write_frames(std::shared_ptr<websocket::stream<beast::tcp_stream>> ws,
                                      std::shared_ptr<WsConnection> conn) {
    ws->text(true);
    for (;;) {
      auto [ec, frame] = co_await conn->outgoing.async_receive(use_tuple);
      if (ec) co_return;
      // An empty entry means close: frames queued before it are sent first, and later ones are not
      // sent.
      if (!frame) {
        co_await ws->async_close(websocket::close_code::normal, use_tuple);
        co_return;
      }
      // The marker becomes a real ping, a control frame, and is not sent as text.
      if (frame == ping_frame) {
        auto [pec] = co_await ws->async_ping({}, use_tuple);
        if (pec) co_return;
        continue;
      }
      auto [wec, n] = co_await ws->async_write(asio::buffer(*frame), use_tuple);
      if (wec) co_return;
    }
  }

  // Until the connection's writer is closed.
  static awaitable<void> keep_alive(std::shared_ptr<WsConnection> conn, std::chrono::milliseconds every) {
    asio::steady_timer tick(co_await asio::this_coro::executor);
    while (conn->outgoing.is_open()) {
      tick.expires_after(every);
      co_await tick.async_wait(use_tuple);
      (void)conn->outgoing.try_send(error_code{}, std::string(ping_frame));
    }
  }
};

FakeApi::FakeApi() : FakeApi(Options{}) {}

FakeApi::FakeApi(Options options) : impl_(std::make_shared<Impl>()) {
  // Must come before start(), which reads the port and sets the threads running on these options.
  impl_->options = options;
  impl_->kept_body = options.kept_body;
  impl_->start();
}

FakeApi::~FakeApi() {
  // The threads are joined before the acceptor is closed, so accept_loop cannot be using it then.
  impl_->stop();
  error_code ec;
  impl_->acceptor.close(ec);
}

unsigned short FakeApi::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string FakeApi::origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

void FakeApi::route(const std::string& method, const std::string& path, std::vector<Reply> replies) {
  std::lock_guard g(impl_->lock);
  // Replaces any earlier replies for this method and path and starts again from the first. The
  // path may carry a query, and then it wins over the same path without one.
  impl_->routes[method + " " + path] = Route{std::move(replies)};
}

void FakeApi::route(const std::string& method, const std::string& path, Reply reply) {
  route(method, path, std::vector<Reply>{std::move(reply)});
}

void FakeApi::script(const nlohmann::json& script) { impl_->script_locked(script); }

// Reached only by GET, and only when no route answers the path first.
void FakeApi::file(const std::string& path, std::string bytes, FileServing how) {
  std::lock_guard g(impl_->lock);
  impl_->files[path] = {std::make_shared<const std::string>(std::move(bytes)), std::move(how)};
}

// Applies to requests that arrive from now on; bodies already logged are left as they are.
void FakeApi::keep_bodies_up_to(std::size_t bytes) {
  std::lock_guard g(impl_->lock);
  impl_->kept_body = bytes;
}

// The prefix is tested against the whole target and for every method, so the handler must tell
// methods apart itself.
void FakeApi::handle(const std::string& prefix, Handler handler) {
  std::lock_guard g(impl_->lock);
  impl_->handlers.emplace_back(prefix, std::move(handler));
}

void FakeApi::release(const std::string& gate) { impl_->release(gate); }

std::size_t FakeApi::holding(const std::string& prefix) const {
  std::lock_guard g(impl_->lock);
  return impl_->holding_locked(prefix);
}

bool FakeApi::wait_for_holding(std::size_t n, const std::string& prefix, std::chrono::milliseconds limit) const {
  std::unique_lock g(impl_->lock);
  // Uses holding_locked because the wait evaluates this with the lock held; holding() would lock
  // it a second time.
  return impl_->arrived.wait_for(g, limit, [&] { return impl_->holding_locked(prefix) >= n; });
}

std::vector<Recorded> FakeApi::requests() const { return impl_->requests_copy(); }

// The target must match whole, query included: "/x" does not count "/x?a=1".
std::size_t FakeApi::count(const std::string& method, const std::string& target) const {
  auto all = requests();
  return std::ranges::count_if(all, [&](const Recorded& r) { return r.method == method && r.target == target; });
}

// Counts what is in the log now, so after forget_requests the number starts from zero again.
bool FakeApi::wait_for_requests(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock g(impl_->lock);
  return impl_->arrived.wait_for(g, limit, [&] { return impl_->log.size() >= n; });
}

// met runs under the lock on the live log, so it must not call this object's methods or keep
// references to the entries.
bool FakeApi::wait_for(const std::function<bool(const std::vector<Recorded>&)>& met,
                       std::chrono::milliseconds limit) const {
  std::unique_lock g(impl_->lock);
  return impl_->arrived.wait_for(g, limit, [&] { return met(impl_->log); });
}

void FakeApi::forget_requests() {
  std::lock_guard g(impl_->lock);
  impl_->log.clear();
}

// Copies and clears under one lock, so a request that arrives meanwhile lands in this list or the
// next and is not lost.
std::vector<std::string> FakeApi::take_targets() {
  std::lock_guard g(impl_->lock);
  std::vector<std::string> out;
  for (const auto& r : impl_->log) out.push_back(r.method + " " + r.target);
  impl_->log.clear();
  return out;
}

void FakeApi::websocket(const std::string& path, WsScript script) {
  std::lock_guard g(impl_->lock);
  impl_->sockets[path] = std::move(script);
}

// Connections already open go on; only later upgrades fall back to the plain routes.
void FakeApi::no_websocket(const std::string& path) {
  std::lock_guard g(impl_->lock);
  impl_->sockets.erase(path);
}

void FakeApi::ws_send(const std::string& text) { impl_->send_all(text); }

void FakeApi::ws_close() { impl_->close_all(); }

// Everything read since the server started; forget_requests does not clear it.
std::vector<std::string> FakeApi::ws_received() const {
  std::lock_guard g(impl_->lock);
  return impl_->received;
}

std::size_t FakeApi::ws_open() const { return impl_->live().size(); }

std::size_t FakeApi::ws_closes() const {
  std::lock_guard g(impl_->lock);
  return impl_->closes;
}

// Here n is a total since the start, not the number of new closes, so add it to an earlier
// ws_closes() to wait for one more.
bool FakeApi::wait_for_ws_closes(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock g(impl_->lock);
  return impl_->arrived.wait_for(g, limit, [&] { return impl_->closes >= n; });
}

bool FakeApi::wait_for_ws_frames(std::size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock g(impl_->lock);
  return impl_->arrived.wait_for(g, limit, [&] { return impl_->received.size() >= n; });
}

}  // namespace quorvel::testing
