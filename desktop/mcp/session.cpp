#include "mcp/session.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/held.hpp"
#include "mcp/info.hpp"
#include "mcp/outgoing.hpp"
#include "mcp/session_parts.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"

namespace quorvel::mcp {

namespace session_parts {

using namespace asio::experimental::awaitable_operators;

Session::Session(Server server, ipc::Connection stream, asio::any_io_executor requests,
                 asio::any_io_executor past_a_mebibyte, asio::any_io_executor up_to_a_mebibyte)
    : server_(std::move(server)),
      stream_(std::move(stream)),
      requests_(std::move(requests)),
      past_a_mebibyte_(past_a_mebibyte ? std::move(past_a_mebibyte) : requests_),
      up_to_a_mebibyte_(up_to_a_mebibyte ? std::move(up_to_a_mebibyte) : past_a_mebibyte_),
      lane_(past_a_mebibyte_),
      wake_(stream_.get_executor()),
      drained_(stream_.get_executor()),
      over_(stream_.get_executor()),
      stall_timer_(stream_.get_executor()),
      pause_timer_(stream_.get_executor()) {
  Holders::all().enter(*this);
}

Session::~Session() { Holders::all().leave(*this); }

awaitable<void> Session::run() { co_await (read() && write() && watch()); }

// Closes the connection as its server stops, from any thread.
void Session::close() {
  asio::post(stream_.get_executor(), [session = weak_from_this()] {
    if (auto self = session.lock()) self->abandon();
  });
}

// Since when the connection has been still, if it is and is not already chosen to make room: no
// call running or waiting to start, no line being worked on, and no line ended nor anything taken
// by its client since then. Any thread.
std::optional<Clock::time_point> Session::still_since() {
  if (making_room_.load()) return std::nullopt;
  return still_now();
}

// Closes the connection to make room for a new one, from any thread, unless it is no longer still.
void Session::close_still() {
  making_room_.store(true);
  asio::post(stream_.get_executor(), [session = weak_from_this()] {
    auto self = session.lock();
    if (!self) return;
    if (self->still_now())
      self->close_for(Why::idle);
    else
      self->making_room_.store(false);
  });
}

std::optional<Clock::time_point> Session::still_now() {
  if (taking_.load()) return std::nullopt;
  std::lock_guard guard(lock_);
  if (closed_ || in_flight_ > 0) return std::nullopt;
  return Clock::time_point(Clock::duration(moved_.load(std::memory_order_relaxed)));
}

// The first deadline the session is under, if any; on the stream's executor.
std::optional<Session::Due> Session::next_due() {
  std::optional<Due> due;
  auto consider = [&](Clock::time_point at, Why why) {
    if (!due || at < due->at) due = Due{at, why};
  };
  const Bounds& limits = bounds();
  if (!greeted_.load()) consider(opened_ + limits.initialize, Why::late);
  {
    std::lock_guard guard(lock_);
    if (stalled_since_) consider(*stalled_since_ + limits.stall, Why::stalled);
    if (line_since_ && at_socket_) consider(*line_since_ + limits.line, Why::line_stopped);
  }
  if (Holders::all().over() && holding() - std::min(holding(), making()) > piece_cost)
    consider(std::max(Holders::all().over_since() + limits.over_all, looked_at_budget_ + limits.over_all / 4),
             Why::over_all);
  return due;
}

// Closes a connection past one of its deadlines: no initialize in time; answers waiting past
// most_waiting of which the client takes nothing for bounds().stall; a line that stops coming before
// its end; or, while the sessions together stay past what they may hold, one of those standing still
// with the most held.
awaitable<void> Session::watch() {
  for (;;) {
    {
      std::lock_guard guard(lock_);
      if (ended_) break;
    }
    auto due = next_due();
    if (!due) {
      co_await over_.wait();
      continue;
    }
    if (due->at > Clock::now()) {
      stall_timer_.expires_at(due->at);
      co_await (stall_timer_.async_wait(use_tuple) || over_.wait());
      continue;
    }
    if (due->why == Why::over_all && !Holders::all().among_stillest(*this)) {
      looked_at_budget_ = Clock::now();
      continue;
    }
    close_for(due->why);
    break;
  }
}

void Session::close_for(Why why) {
  Json context = Json::object();
  context["client"] = peer_.client_name ? Json(*peer_.client_name) : Json(nullptr);
  {
    std::lock_guard guard(lock_);
    context["waitingBytes"] = waiting_;
  }
  // Written on the stream's thread; a compaction it sets off is not.
  logs::CompactingElsewhere on_the_stream_thread;
  switch (why) {
    case Why::late:
      logs::record(logs::Level::info, "mcp-initialize-late",
                   "closed an MCP connection that did not send initialize in time", context);
      break;
    case Why::stalled:
      logs::record(logs::Level::warn, "mcp-client-stalled",
                   "closed an MCP connection whose client left its answers unread", context);
      break;
    case Why::line_stopped:
      logs::record(logs::Level::warn, "mcp-line-stopped",
                   "closed an MCP connection whose line did not end within its time", context);
      break;
    case Why::over_all:
      context["heldBytes"] = holding();
      context["allBytes"] = Holders::all().total();
      logs::record(logs::Level::warn, "mcp-memory-bound",
                   "closed one of the MCP connections holding the most while they together held too much", context);
      break;
    case Why::idle:
      logs::record(logs::Level::info, "mcp-idle-closed",
                   "closed the MCP connection still the longest to make room for a new one", context);
      tell(made_room_line());
      break;
  }
  abandon();
}

// The client opens with initialize, and may ping before it. Another request is answered as a
// method not found, so that a client probing for a later revision first (server/discover) falls
// back to initialize on the same connection; anything else ends the connection without a word.
bool Session::handshake(const Json& message) {
  if (!message.is_object()) return false;
  auto method = message.find("method");
  auto id = message.find("id");
  auto params = message.find("params");
  const bool request = method != message.end() && method->is_string() && id != message.end() && valid_id(*id);
  if (request && *method == "ping") {
    send(line_of(*id, Json::object()));
    return true;
  }
  if (request && *method != "initialize") {
    send(line_of(*id, quorvel::core::fail(CallError{-32601, method->get<std::string>()})));
    return true;
  }
  if (!request || params == message.end() || !params->is_object()) return false;
  auto asked = params->find("protocolVersion");
  auto client = params->find("clientInfo");
  if (asked == params->end() || !asked->is_string() || client == params->end() || !client->is_object()) return false;
  auto name = client->find("name");
  if (name == client->end() || !name->is_string()) return false;
  peer_.client_name = name->get<std::string>();
  peer_.protocol_version = std::string(agree_version(asked->get<std::string>()));
  initialized_ = true;
  greeted_.store(true);
  const std::string version = server_.state() ? server_.state()->app_version : std::string();
  send(line_of(*id, mcp_get_info(version, *peer_.protocol_version)));
  return true;
}

}  // namespace session_parts

awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests,
                                 asio::any_io_executor past_a_mebibyte, asio::any_io_executor up_to_a_mebibyte,
                                 std::shared_ptr<Connections> connections) {
  auto session = std::make_shared<session_parts::Session>(std::move(server), std::move(stream), std::move(requests),
                                                          std::move(past_a_mebibyte), std::move(up_to_a_mebibyte));
  struct Leaving {
    std::shared_ptr<Connections> connections;
    const void* key;
    ~Leaving() {
      if (connections) connections->leave(key);
    }
  } leaving{nullptr, session.get()};
  if (connections) {
    Connections::Open open{.close =
                               [kept = std::weak_ptr(session)] {
                                 if (auto session = kept.lock()) session->close();
                               },
                           .still_since = [kept = std::weak_ptr(session)]() -> std::optional<Clock::time_point> {
                             if (auto session = kept.lock()) return session->still_since();
                             return std::nullopt;
                           },
                           .close_still =
                               [kept = std::weak_ptr(session)] {
                                 if (auto session = kept.lock()) session->close_still();
                               }};
    if (!connections->enter(session.get(), std::move(open))) co_return;
    leaving.connections = std::move(connections);
  }
  co_await session->run();
}

}  // namespace quorvel::mcp
