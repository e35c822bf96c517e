#include "mcp/session.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/info.hpp"
#include "mcp/requests.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"
#include "text/utf8.hpp"

namespace quorvel::mcp {

namespace {

using Json = json::Value;
using namespace asio::experimental::awaitable_operators;

Json error_body(int code, std::string message) { return Json{{"code", code}, {"message", std::move(message)}}; }

std::string line_of(const Json& id, const CallResult& outcome) {
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  if (outcome)
    message["result"] = outcome.value();
  else
    message["error"] = error_body(outcome.error().code, outcome.error().message);
  auto text = json::dump(message);
  if (!text) {
    message.erase("result");
    message["error"] = error_body(-32603, "Failed to serialize the answer: " + text.error().message);
    text = json::dump(message);
  }
  return std::move(*text) + "\n";
}

// The same bytes as line_of(id, result) for a result already written as text.
std::string line_with_text(const Json& id, std::string_view result) {
  Json head = Json::object();
  head["jsonrpc"] = "2.0";
  head["id"] = id;
  std::string line = json::dump(head).value();  // an id is a number or a string that read as UTF-8
  line.pop_back();
  line += ",\"result\":";
  line += result;
  line += "}\n";
  return line;
}

// Only a member given twice lets a line that the strict reader refused be read again leniently; any
// other refusal (a nesting too deep, bytes that are not UTF-8) is final.
bool only_repeated(const std::string& why) { return why.starts_with("duplicate field `"); }

// The lenient reading of a line with a repeated member keeps no more than the envelope a refusal
// needs (method, id, the tool's name and that its arguments are an object): deeper values are
// dropped as they are read.
constexpr int envelope_depth = 3;

bool is_blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

bool valid_id(const Json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server server, ipc::Connection stream, asio::any_io_executor requests)
      : server_(std::move(server)), stream_(std::move(stream)), requests_(std::move(requests)),
        wake_(stream_.get_executor()) {}

  awaitable<void> run() {
    co_await (read() && write());
  }

 private:
  // Everything the writer still has to send, and when it may stop.
  // Any thread. When nothing is queued or being written, the line goes straight to the socket from the
  // calling thread, so that a small answer costs no hand-over to the writer; the writer takes only
  // what the socket would not take at once.
  void send(std::string line) {
    {
      std::lock_guard guard(lock_);
      if (closed_) return;
      if (!writing_ && outbox_.empty()) {
        std::size_t sent = write_now(line);
        if (sent == line.size()) return;
        line.erase(0, sent);
      }
      outbox_.push_back(std::move(line));
    }
    wake_.notify();
  }

  // Writes what the socket takes without waiting; the caller holds lock_. An error leaves the rest to
  // the writer, whose own write then fails and ends the session.
  std::size_t write_now(std::string_view line) {
    std::size_t sent = 0;
    while (sent < line.size()) {
      ssize_t n = ::send(stream_.native_handle(), line.data() + sent, line.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return sent;
  }

  // The writer stops once reading has ended and every request in flight has answered.
  void settle(bool reading_ended, bool request_ended) {
    {
      std::lock_guard guard(lock_);
      if (reading_ended) reading_ = false;
      if (request_ended) --in_flight_;
      if (reading_ || in_flight_ > 0) return;
      closed_ = true;
    }
    wake_.notify();
  }

  void abandon() {
    {
      std::lock_guard guard(lock_);
      closed_ = true;
      outbox_.clear();
    }
    error_code ignored;
    stream_.close(ignored);
    wake_.notify();
  }

  awaitable<void> write() {
    for (;;) {
      co_await wake_.wait();
      bool done;
      for (;;) {
        std::deque<std::string> lines;
        {
          std::lock_guard guard(lock_);
          lines.swap(outbox_);
          done = closed_;
          writing_ = !lines.empty();
        }
        if (lines.empty()) break;
        std::vector<asio::const_buffer> buffers;
        for (const auto& l : lines) buffers.push_back(asio::buffer(l));
        auto [ec, n] = co_await asio::async_write(stream_, buffers, use_tuple);
        if (ec) {
          abandon();
          co_return;
        }
      }
      if (done) {
        std::lock_guard guard(lock_);
        if (outbox_.empty()) break;
      }
    }
    error_code ignored;
    stream_.shutdown(asio::socket_base::shutdown_both, ignored);
    stream_.close(ignored);
  }

  awaitable<void> read() {
    std::string pending;
    std::size_t scanned = 0;
    std::vector<char> chunk(64 * 1024);
    bool open = true;
    while (open) {
      auto [ec, n] = co_await stream_.async_read_some(asio::buffer(chunk), use_tuple);
      if (ec) break;
      pending.append(chunk.data(), n);
      std::size_t start = 0;
      for (;;) {
        auto feed = pending.find('\n', scanned);
        if (feed == std::string::npos) {
          scanned = pending.size();
          break;
        }
        std::string_view line(pending.data() + start, feed - start);
        if (!is_blank(line) && !take(line)) {
          open = false;
          break;
        }
        start = feed + 1;
        scanned = start;
      }
      if (!open) break;
      pending.erase(0, start);
      scanned -= start;
      if (pending.size() > longest_message) {
        abandon();
        co_return;
      }
    }
    if (!initialized_) {
      abandon();
      co_return;
    }
    settle(true, false);
  }

  // One message; false ends the session (a handshake that did not happen).
  bool take(std::string_view line) {
    // The strict reader comes first and alone: nothing else copies or walks a value it has not read
    // within its limits.
    Json message;
    std::optional<std::string> fault;
    if (auto strict = json::parse_strict(line)) {
      message = std::move(strict).value();
    } else {
      Json lenient;
      if (only_repeated(strict.error().message)) {
        auto shallow = [](int depth, Json::parse_event_t, Json&) { return depth <= envelope_depth; };
        lenient = Json::parse(line, shallow, false);
      } else {
        lenient = Json(Json::value_t::discarded);
      }
      if (lenient.is_discarded()) {
        if (!initialized_) return false;
        // The library's reason quotes the bytes it stopped at, which need not be UTF-8.
        send(line_of(nullptr, quorvel::core::fail(CallError{-32700, "Parse error: " + utf8::lossy(strict.error().message)})));
        return true;
      }
      message = std::move(lenient);
      fault = strict.error().message;
    }
    if (!initialized_) return handshake(message);

    if (!message.is_object()) {
      send(line_of(nullptr, quorvel::core::fail(CallError{-32600, "Invalid request"})));
      return true;
    }
    auto method = message.find("method");
    auto id = message.find("id");
    if (method == message.end()) return true;  // an answer to the server, which asks nothing
    if (id == message.end()) return true;      // a notification: nothing to answer
    if (!method->is_string() || !valid_id(*id)) {
      send(line_of(valid_id(*id) ? *id : Json(nullptr), quorvel::core::fail(CallError{-32600, "Invalid request"})));
      return true;
    }
    Request request{method->get<std::string>(), Json(), std::nullopt};
    if (auto p = message.find("params"); p != message.end()) request.params = std::move(*p);
    if (fault) {
      if (request.method != "tools/call") {
        send(line_of(*id, quorvel::core::fail(CallError{-32600, "Invalid request: " + *fault})));
        return true;
      }
      request.argument_fault = std::move(fault);
    }
    // What waits for nothing is answered here, on the reading thread; the listing from its kept text.
    if (request.method == "tools/list") {
      send(line_with_text(*id, listing_text(server_.router_for(peer_.client_name))));
      return true;
    }
    if (auto answer = answer_at_once(server_, request, peer_)) {
      send(line_of(*id, *answer));
      return true;
    }
    {
      std::lock_guard guard(lock_);
      ++in_flight_;
    }
    runtime::spawn(
        requests_,
        [self = shared_from_this(), id = Json(*id), request = std::move(request)]() mutable -> awaitable<void> {
          CallResult outcome = quorvel::core::fail(CallError{-32603, "Internal error"});
          try {
            outcome = co_await handle_request(self->server_, std::move(request), self->peer_);
          } catch (const std::exception& e) {
            std::fprintf(stderr, "quorvel: an MCP request failed: %s\n", e.what());
          }
          self->send(line_of(id, outcome));
          self->settle(false, true);
        },
        "mcp request");
    return true;
  }

  // The client opens with initialize, and may ping before it; anything else ends the connection
  // without a word.
  bool handshake(const Json& message) {
    if (!message.is_object()) return false;
    auto method = message.find("method");
    auto id = message.find("id");
    auto params = message.find("params");
    if (method != message.end() && *method == "ping" && id != message.end() && valid_id(*id)) {
      send(line_of(*id, Json::object()));
      return true;
    }
    if (method == message.end() || *method != "initialize" || id == message.end() || !valid_id(*id) ||
        params == message.end() || !params->is_object())
      return false;
    auto asked = params->find("protocolVersion");
    auto client = params->find("clientInfo");
    if (asked == params->end() || !asked->is_string() || client == params->end() || !client->is_object()) return false;
    auto name = client->find("name");
    if (name == client->end() || !name->is_string()) return false;
    peer_.client_name = name->get<std::string>();
    peer_.protocol_version = std::string(agree_version(asked->get<std::string>()));
    initialized_ = true;
    const std::string version = server_.state() ? server_.state()->app_version : std::string();
    send(line_of(*id, mcp_get_info(version, *peer_.protocol_version)));
    return true;
  }

  Server server_;
  ipc::Connection stream_;
  asio::any_io_executor requests_;
  runtime::WakeSignal wake_;
  Peer peer_;  // set by the handshake, before any request task exists; only read afterwards
  bool initialized_ = false;

  std::mutex lock_;
  std::deque<std::string> outbox_;
  bool closed_ = false;
  bool reading_ = true;
  bool writing_ = false;  // the writer holds lines it is sending
  int in_flight_ = 0;
};

}  // namespace

awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests) {
  auto session = std::make_shared<Session>(std::move(server), std::move(stream), std::move(requests));
  co_await session->run();
}

}  // namespace quorvel::mcp
