#include "transport/changes.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <iostream>
#include <random>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

#include "transport/cloud.hpp"
#include "core/changes.hpp"
#include "transport/live.hpp"
#include "transport/api_error.hpp"
#include "transport/api.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"
#include "storage/logs.hpp"

namespace quorvel::cloud::changes {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;
using cloud::ApiError;
using cloud::ApiErrorKind;
using quorvel::core::Topic;

constexpr std::string_view closed_by_api = "The API closed the connection";
constexpr std::string_view broke = "The connection broke";
constexpr std::string_view app_stopped = "The app stopped";
constexpr std::string_view went_silent = "The connection went silent";
constexpr std::string_view session_changed = "Signed out, or switched org";

awaitable<void> sleep(std::chrono::milliseconds d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(use_tuple);
}

// Where the stream lives: the API server's origin, with TLS for https.
struct Origin {
  bool tls = true;
  std::string host;
  std::string port;
  std::string host_header;
};

ApiError cannot_connect(std::string_view why) {
  return {ApiErrorKind::unavailable, "the connection can't be made (" + std::string(why) + ")"};
}

quorvel::core::Result<Origin, ApiError> origin_of(std::string_view base) {
  auto cannot = [](std::string_view why) {
    return quorvel::core::Result<Origin, ApiError>(quorvel::core::fail(cannot_connect(why)));
  };
  Origin out;
  if (base.starts_with("https://")) {
    base.remove_prefix(8);
  } else if (base.starts_with("http://")) {
    // Only a development build is ever given a plain address.
    out.tls = false;
    base.remove_prefix(7);
  } else {
    return cannot("the server's address is not http or https");
  }
  if (auto slash = base.find('/'); slash != std::string_view::npos) base = base.substr(0, slash);
  out.host_header = std::string(base);
  std::string_view host = base;
  std::string_view port;
  if (host.starts_with("[")) {
    auto close = host.find(']');
    if (close == std::string_view::npos) return cannot("a bracketed host is not closed");
    if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
    host = host.substr(1, close - 1);
  } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) return cannot("the server's address has no host");
  out.host = std::string(host);
  out.port = port.empty() ? (out.tls ? "443" : "80") : std::string(port);
  return out;
}

ApiError unreachable(std::string_view detail) { return {ApiErrorKind::unreachable, cloud::sentences::unreachable(detail)}; }

// The connection under the websocket, plain or with TLS as the address says. One type for both, whose
// reads, writes and teardown take one kind of handler and of buffers whatever the websocket asks: the
// websocket's code is then compiled once, not once for each way. A read or write takes the first 64
// buffers at most, as a socket's does.
class Link {
 public:
  using executor_type = asio::any_io_executor;
  using next_layer_type = beast::tcp_stream;
  using Tls = ssl::stream<beast::tcp_stream>;
  // A handler of the websocket's, its type put away. Beast's own layers post to a handler's executor,
  // which must then be an I/O executor: the link's, the websocket's strand, which the handler's is too.
  template <class... A>
  struct Erased {
    asio::any_completion_handler<void(A...)> handler;
    asio::any_io_executor executor;
    using executor_type = asio::any_io_executor;
    executor_type get_executor() const noexcept { return executor; }
    using cancellation_slot_type = asio::cancellation_slot;
    cancellation_slot_type get_cancellation_slot() const noexcept { return handler.get_cancellation_slot(); }
    void operator()(A... a) { std::move(handler)(std::move(a)...); }
  };
  using Moved = Erased<error_code, std::size_t>;
  using Ended = Erased<error_code>;

  explicit Link(const executor_type& ex) : plain_(std::in_place, ex) {}
  Link(const executor_type& ex, ssl::context& context) : tls_(std::in_place, ex, context) {}

  executor_type get_executor() { return next_layer().get_executor(); }
  beast::tcp_stream& next_layer() { return tls_ ? tls_->next_layer() : *plain_; }
  Tls* tls() { return tls_ ? &*tls_ : nullptr; }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const Into& into) { read_some(into, Moved{std::move(handler), get_executor()}); }, token,
        gathered<Into>(buffers));
  }
  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const From& from) { write_some(from, Moved{std::move(handler), get_executor()}); }, token,
        gathered<From>(buffers));
  }

  template <class Handler>
  friend void async_teardown(beast::role_type role, Link& link, Handler&& handler) {
    link.teardown(role, Ended{std::forward<Handler>(handler), link.get_executor()});
  }

 private:
  // The buffers of one read or write, those past the first 64 left for the next; the rest empty.
  using Into = std::array<asio::mutable_buffer, 64>;
  using From = std::array<asio::const_buffer, 64>;
  template <class Gathered, class Buffers>
  static Gathered gathered(const Buffers& buffers) {
    Gathered out{};
    std::size_t at = 0;
    for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers) && at < out.size(); ++it)
      out[at++] = *it;
    return out;
  }
  void read_some(const Into& into, Moved handler) {
    if (tls_) tls_->async_read_some(into, std::move(handler));
    else plain_->async_read_some(into, std::move(handler));
  }
  void write_some(const From& from, Moved handler) {
    if (tls_) tls_->async_write_some(from, std::move(handler));
    else plain_->async_write_some(from, std::move(handler));
  }
  void teardown(beast::role_type role, Ended handler) {
    if (tls_) beast::async_teardown(role, *tls_, std::move(handler));
    else beast::async_teardown(role, *plain_, std::move(handler));
  }

  std::optional<beast::tcp_stream> plain_;
  std::optional<Tls> tls_;
};
using Socket = websocket::stream<Link>;

// What the reader hands the connection's loop.
struct Incoming {
  enum class Kind { text, binary, closed, broke } kind = Kind::text;
  std::string text;
};

// Shared by the reader and the loop of one connection; both run on the connection's strand.
struct Inbox {
  explicit Inbox(const asio::any_io_executor& ex) : wake(ex) {}
  std::deque<Incoming> frames;
  Clock::time_point last_heard = Clock::now();
  runtime::WakeSignal wake;
};

awaitable<void> read_frames(std::shared_ptr<Socket> ws, std::shared_ptr<Inbox> inbox) {
  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, n] = co_await ws->async_read(buffer, use_tuple);
    inbox->last_heard = Clock::now();
    if (ec) {
      inbox->frames.push_back({ec == websocket::error::closed ? Incoming::Kind::closed : Incoming::Kind::broke, {}});
      inbox->wake.notify();
      co_return;
    }
    inbox->frames.push_back({ws->got_text() ? Incoming::Kind::text : Incoming::Kind::binary,
                             beast::buffers_to_string(buffer.data())});
    buffer.consume(buffer.size());
    inbox->wake.notify();
  }
}

void drop(Socket& ws) {
  error_code ignored;
  beast::get_lowest_layer(ws).socket().close(ignored);
}

// Sends a close frame without a status code and waits for the closing, within its own limit.
awaitable<void> close_within(std::shared_ptr<Socket> ws, std::chrono::milliseconds limit) {
  asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
  deadline.async_wait([ws](error_code ec) {
    if (!ec) drop(*ws);
  });
  co_await ws->async_close(websocket::close_reason{}, use_tuple);
  deadline.cancel();
}

struct Listener {
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<LiveHub> hub;
  Notify notify;
  LogSink log;

  void handle_text(std::string_view text) {
    auto frame = read_frame(text);
    if (auto* changed = std::get_if<Changed>(&frame)) {
      std::string names;
      auto list = Json::array();
      for (auto topic : changed->topics) {
        if (!names.empty()) names += ", ";
        names += quorvel::core::topic_name(topic);
        list.push_back(quorvel::core::topic_name(topic));
      }
      log(logs::Level::info, "changed", names, Json{{"topics", std::move(list)}});
      if (notify) notify(changed->topics);
    } else if (auto* said = std::get_if<Live>(&frame)) {
      if (auto* presence = std::get_if<quorvel::core::live::Told::Presence>(&said->told)) {
        hub->set_presence(std::move(presence->members));
      } else {
        hub->emit(live::ToldEvent{std::move(said->told)});
      }
    }
  }

  // Runs one open connection until it ends; answers the reason.
  awaitable<std::string_view> run(std::shared_ptr<Socket> ws, const cloud::Scope& scope) {
    const auto& t = timing();
    auto ex = co_await asio::this_coro::executor;
    log(logs::Level::info, "changes-connected", "Listening to the org's changes", Json::object());
    static constexpr std::array everything{Topic::everything};
    if (notify) notify(everything);

    auto inbox = std::make_shared<Inbox>(ex);
    auto next_ping = Clock::now();
    auto next_check = next_ping;
    inbox->last_heard = next_ping;

    // Said to a connection that no longer exists.
    auto guard = co_await hub->lock_outgoing();
    (void)hub->take_all();
    hub->set_presence({});
    hub->emit(live::ResetEvent{});

    ws->control_callback([inbox](websocket::frame_type, beast::string_view) { inbox->last_heard = Clock::now(); });
    ws->text(true);
    asio::co_spawn(ex, read_frames(ws, inbox), asio::detached);

    std::minstd_rand random(std::random_device{}());
    std::array<int, 4> order{0, 1, 2, 3};
    asio::steady_timer tick(ex);
    auto end = [&](std::string_view reason) {
      drop(*ws);
      return reason;
    };
    for (;;) {
      std::shuffle(order.begin(), order.end(), random);
      bool handled = false;
      for (int source : order) {
        auto now = Clock::now();
        if (source == 0 && !inbox->frames.empty()) {
          auto frame = std::move(inbox->frames.front());
          inbox->frames.pop_front();
          if (frame.kind == Incoming::Kind::closed) co_return end(closed_by_api);
          if (frame.kind == Incoming::Kind::broke) co_return end(broke);
          if (frame.kind == Incoming::Kind::text) handle_text(frame.text);
          handled = true;
        } else if (source == 1) {
          if (auto text = hub->try_take()) {
            auto [ec, n] = co_await ws->async_write(asio::buffer(*text), use_tuple);
            if (ec) co_return end(broke);
            handled = true;
          } else if (hub->closed()) {
            co_return end(app_stopped);
          }
        } else if (source == 2 && now >= next_ping) {
          // A tick that fell due while busy comes late, not never.
          next_ping += t.ping;
          if (now - inbox->last_heard > t.silence) co_return end(went_silent);
          auto [ec, n] = co_await ws->async_write(asio::buffer(std::string_view("ping")), use_tuple);
          if (ec) co_return end(broke);
          handled = true;
        } else if (source == 3 && now >= next_check) {
          next_check += t.session_check;
          bool same = cloud->signed_in();
          if (same) {
            auto held = cloud->scope();
            same = held && held->token == scope.token && held->org == scope.org;
          }
          if (!same) {
            co_await close_within(ws, t.close);
            co_return end(session_changed);
          }
          handled = true;
        }
        if (handled) break;
      }
      if (handled) continue;
      using namespace asio::experimental::awaitable_operators;
      tick.expires_at(std::min(next_ping, next_check));
      co_await (inbox->wake.wait() || hub->wait_queued() || tick.async_wait(use_tuple));
    }
  }

  // One attempt: the upgrade, then the connection while it lasts. Answers the failure of the upgrade.
  awaitable<std::optional<ApiError>> attempt(std::shared_ptr<Socket> ws, const Origin& origin,
                                             const cloud::Scope& scope, bool& connected) {
    auto ex = co_await asio::this_coro::executor;
    const auto& t = timing();
    // Shared with the watchdog, whose handler may run after this frame has gone.
    auto resolver = std::make_shared<tcp::resolver>(ex);
    auto timed_out = std::make_shared<bool>(false);
    auto deadline = Clock::now() + t.handshake;
    asio::steady_timer watchdog(ex, deadline);
    watchdog.async_wait([resolver, timed_out](error_code ec) {
      if (ec) return;
      *timed_out = true;
      resolver->cancel();
    });
    auto [rec, found] = co_await resolver->async_resolve(origin.host, origin.port, use_tuple);
    watchdog.cancel();
    if (*timed_out) co_return unreachable("it took too long");
    if (rec) co_return unreachable(rec.message());
    // The rest of the upgrade shares what is left of the limit.
    auto& lowest = beast::get_lowest_layer(*ws);
    lowest.expires_at(deadline);
    auto took_too_long = [](const error_code& ec) { return ec == beast::error::timeout; };
    auto [cec, ep] = co_await lowest.async_connect(found, use_tuple);
    if (cec) co_return unreachable(took_too_long(cec) ? "it took too long" : cec.message());
    if (auto* tls = ws->next_layer().tls()) {
      if (!SSL_set_tlsext_host_name(tls->native_handle(), origin.host.c_str()))
        co_return unreachable("the server's name can't be sent");
      tls->set_verify_callback(ssl::host_name_verification(origin.host));
      auto [sec] = co_await tls->async_handshake(ssl::stream_base::client, use_tuple);
      if (sec) co_return unreachable(took_too_long(sec) ? "it took too long" : sec.message());
    }
    ws->set_option(websocket::stream_base::decorator([token = scope.token](websocket::request_type& req) {
      req.set(http::field::authorization, "Bearer " + token);
    }));
    websocket::response_type answer;
    auto target = remote::org_path(scope, "/changes");
    auto [hec] = co_await ws->async_handshake(answer, origin.host_header, target, use_tuple);
    if (hec == websocket::error::upgrade_declined) {
      auto status = answer.result_int();
      // A 401 is signed out whatever its body says.
      co_return cloud::refusal(status, answer.body());
    }
    if (hec) co_return unreachable(took_too_long(hec) ? "it took too long" : hec.message());
    lowest.expires_never();
    connected = true;
    auto reason = co_await run(ws, scope);
    // No one is shown present while the window is cut off from the org.
    hub->set_presence({});
    hub->emit(live::ResetEvent{});
    log(logs::Level::info, "changes-ended", reason, Json::object());
    co_return std::nullopt;
  }

  awaitable<std::optional<ApiError>> attempt(const Origin& origin, const cloud::Scope& scope, bool& connected) {
    auto ex = co_await asio::this_coro::executor;
    if (!origin.tls) co_return co_await attempt(std::make_shared<Socket>(ex), origin, scope, connected);
    // A separate client for each attempt: nothing is kept between them.
    auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
    error_code ec;
    context->set_default_verify_paths(ec);
    if (ec) co_return cannot_connect(ec.message());
    context->set_verify_mode(ssl::verify_peer);
    auto ws = std::shared_ptr<Socket>(new Socket(ex, *context), [context](Socket* s) { delete s; });
    co_return co_await attempt(ws, origin, scope, connected);
  }

  awaitable<void> loop() {
    const auto& t = timing();
    long retry_s = 1;
    // A wrong path answers 404 for ever: say so once, not never and not every time.
    bool not_found_told = false;
    for (;;) {
      auto scope = cloud->scope();
      if (!scope || !cloud->signed_in()) {
        co_await sleep(t.no_session);
        continue;
      }
      auto origin = origin_of(cloud->client().base());
      bool connected = false;
      std::optional<ApiError> failed;
      if (!origin) {
        failed = origin.error();
      } else {
        failed = co_await attempt(*origin, *scope, connected);
      }
      if (connected) {
        // After a good handshake the delays start again: 1 now, and 1 for the next failure.
        not_found_told = false;
        retry_s = 1;
        co_await sleep(retry_s * t.retry_second);
        continue;
      }
      if (failed) {
        if (failed->kind == ApiErrorKind::signed_out) {
          auto forgot = cloud->forget_session_of(scope->token);
          if (!forgot) logs::record(logs::Level::warn, "session-not-forgotten", forgot.error().message);
        }
        bool tell = failed->kind != ApiErrorKind::signed_out && failed->kind != ApiErrorKind::not_found;
        if (failed->kind == ApiErrorKind::not_found && !not_found_told) tell = not_found_told = true;
        if (tell) log(logs::Level::warn, "changes-failed", failed->message, Json{{"retry_in_s", retry_s}});
      }
      co_await sleep(retry_s * t.retry_second);
      retry_s = std::min(retry_s * 2, t.longest_retry_s);
    }
  }
};

}  // namespace

Timing& timing() {
  static Timing t;
  return t;
}

Frame read_frame(std::string_view text) {
  if (text == "changed") return Changed{{Topic::everything}};
  if (text.size() > 7 && text.starts_with("changed:")) return Changed{quorvel::core::changes::read_topics(text.substr(8))};
  if (text.starts_with("live:")) {
    auto told = quorvel::core::live::read_told(text.substr(5));
    if (told) return Live{std::move(told).value()};
  }
  return Ignored{};
}

awaitable<void> listen(std::shared_ptr<Cloud> cloud, std::shared_ptr<LiveHub> hub, Notify notify, LogSink log) {
  if (!log) {
    log = [](logs::Level level, std::string_view event, std::string_view message, const Json& context) {
      logs::record(level, event, message, context);
    };
  }
  auto listener = std::make_shared<Listener>(Listener{std::move(cloud), std::move(hub), std::move(notify), std::move(log)});
  // One strand: the stream, its reader and the loop never run at once.
  auto strand = asio::make_strand(co_await asio::this_coro::executor);
  // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice when the task is
  // dropped while suspended here, as a stopping runtime does.
  auto run = [listener]() -> awaitable<void> { co_await listener->loop(); };
  co_await asio::co_spawn(strand, std::move(run), use_awaitable);
}

void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<LiveHub> hub, Notify notify) {
  runtime::spawn(
      ex,
      [cloud, hub, notify]() -> awaitable<void> { co_await listen(cloud, hub, notify); }, "changes");
}

}  // namespace quorvel::cloud::changes
