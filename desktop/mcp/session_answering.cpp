#include "mcp/session_parts.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <nlohmann/json.hpp>

#include "mcp/held.hpp"
#include "mcp/outgoing.hpp"
#include "mcp/reading.hpp"
#include "mcp/requests.hpp"
#include "runtime/answering.hpp"
#include "runtime/runtime.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"

namespace quorvel::mcp::session_parts {

namespace {

// The room a call is given for its answer before it starts: about what its tool's answers have cost
// of late, 8 MiB before its first, and no less than a small answer's.
constexpr std::size_t least_answer_room = std::size_t(64) << 10;
constexpr std::size_t first_answer_room = std::size_t(8) << 20;

class AnswerRooms {
 public:
  static AnswerRooms& all() {
    // Never destroyed: a call may end while the process exits.
    static AnswerRooms& rooms = *new AnswerRooms;
    return rooms;
  }

  std::size_t of(const Call& call) {
    if (!call.route || call.argument_fault) return least_answer_room;
    std::lock_guard guard(lock_);
    auto found = rooms_.find(call.route);
    return found == rooms_.end() ? first_answer_room : found->second;
  }

  // An answer of the tool cost this much: its room grows to it at once and shrinks by an eighth an
  // answer, so that one large answer is remembered for a while.
  void learn(const Route* route, std::size_t cost) {
    if (!route) return;
    std::lock_guard guard(lock_);
    auto [place, fresh] = rooms_.try_emplace(route, 0);
    place->second = std::max({least_answer_room, cost, place->second - place->second / 8});
  }

 private:
  std::mutex lock_;
  std::unordered_map<const Route*, std::size_t> rooms_;
};

long long ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

}  // namespace

// Room for answers came back while a call here waited in line for it.
void Session::room_freed() {
  if (room_told_.exchange(true)) return;
  asio::post(stream_.get_executor(), [session = weak_from_this()] {
    if (auto self = session.lock()) {
      self->room_told_.store(false);
      self->start_what_fits();
    }
  });
}

// A line taken off the stream's thread, a call of it that waits for nothing as a task of its own.
bool Session::take_elsewhere(std::string_view line) {
  if (!take(line)) return false;
  if (at_once_) {
    AtOnce call = std::move(*at_once_);
    at_once_.reset();
    start(std::move(call.id), std::move(call.call), answer_alone());
  }
  return true;
}

// Where the answer of a message on a line of its own goes.
Reply Session::answer_alone() {
  return [self = shared_from_this()](std::optional<Outgoing> answer) {
    if (!answer) return;
    answer->tail += '\n';
    self->send(std::move(*answer));
  };
}

// One line; false ends the session (a handshake that did not happen).
bool Session::take(std::string_view line) {
  moved();
  if (initialized_ && is_array_line(line) && more_elements_than(line, largest_batch) && Json::accept(line)) {
    // Read no further than needed to refuse it: its elements' tree would be many times the line.
    send(line_of(nullptr, peer_.protocol_version == batching_version ? batch_refusal() : invalid_request()));
    return true;
  }
  std::size_t room = largest_value;
  Read read = read_message(line, room);
  if (read.message.is_discarded()) {
    if (!initialized_) return false;
    send(line_of(nullptr, parse_error(read.why)));
    return true;
  }
  if (!initialized_) return handshake(read.message);
  if (read.message.is_array() && peer_.protocol_version == batching_version) {
    take_batch(line, std::move(read));
    return true;
  }
  at_once_ = answer(std::move(read.message), std::move(read.fault), answer_alone(), true);
  return true;
}

// The end of a call that waited for nothing, made by the reading coroutine (take_line): its answer,
// or the internal error of a call that threw.
void Session::answered_at_once(const AtOnce& taken, std::optional<CallResult>& outcome) {
  send(outgoing_of(taken.id, outcome ? std::move(*outcome) : quorvel::core::fail(CallError{-32603, "Internal error"})));
}

void Session::failed_at_once(const std::exception& e) {
  // Written on the reading thread; a compaction it sets off is not.
  logs::CompactingElsewhere on_the_reading_thread;
  logs::record(logs::Level::error, "mcp-request-failed", std::string("an MCP request failed: ") + e.what());
}

// A batch: its messages are taken as if each came on a line of its own, and their answers go out
// together as one array. An empty batch is one invalid request.
void Session::take_batch(std::string_view line, Read read) {
  if (read.message.empty()) {
    send(line_of(nullptr, invalid_request()));
    return;
  }
  std::vector<Read> messages;
  if (!read.fault) {
    for (auto& message : read.message) messages.push_back(Read{std::move(message), std::nullopt, {}});
  } else {
    // Some member is given twice: each message is read again on its own, so that only the one
    // holding it answers for it.
    std::size_t room = largest_value;
    for (auto element : elements_of(line)) messages.push_back(read_message(element, room));
  }
  auto batch = std::make_shared<Batch>(messages.size(), *this, [self = shared_from_this()](std::vector<Outgoing> runs) {
    self->send(std::move(runs));
  });
  for (std::size_t i = 0; i < messages.size(); ++i) {
    Reply reply = [batch, i](std::optional<Outgoing> answer) { batch->report(i, std::move(answer)); };
    if (messages[i].message.is_discarded()) {
      reply(Outgoing{text_of(nullptr, parse_error(messages[i].why))});
    } else if (auto at_once =
                   answer(std::move(messages[i].message), std::move(messages[i].fault), reply, false, batch)) {
      start(std::move(at_once->id), std::move(at_once->call), std::move(reply), batch);
    }
  }
  start_what_fits();
}

// One message, answered through reply exactly once; except a call that waits for nothing, which is
// handed back to be answered by the caller, and the listing asked on a line of its own (alone),
// which is sent here.
std::optional<AtOnce> Session::answer(Json message, std::optional<std::string> fault, const Reply& reply, bool alone,
                                      const std::shared_ptr<Batch>& batch) {
  if (!message.is_object()) {
    reply(Outgoing{text_of(nullptr, invalid_request())});
    return std::nullopt;
  }
  auto method = message.find("method");
  auto id = message.find("id");
  if (method == message.end() || id == message.end()) {
    // An answer to the server, which asks nothing, or a notification: nothing to answer.
    if (method != message.end() && *method == "notifications/cancelled") cancel(message);
    reply(std::nullopt);
    return std::nullopt;
  }
  if (!method->is_string() || !valid_id(*id)) {
    reply(Outgoing{text_of(valid_id(*id) ? *id : Json(nullptr), invalid_request())});
    return std::nullopt;
  }
  Request request{method->get<std::string>(), Json(), std::nullopt};
  if (auto p = message.find("params"); p != message.end()) request.params = std::move(*p);
  if (fault) {
    if (request.method != "tools/call") {
      reply(Outgoing{text_of(*id, invalid_request(*fault))});
      return std::nullopt;
    }
    request.argument_fault = std::move(fault);
  }
  // What waits for nothing is answered here, on the reading thread; the listing from its kept text,
  // which a line of its own sends where it lies.
  if (request.method == "tools/list") {
    const std::string& listing = listing_text(server_.router_for(peer_.client_name));
    if (alone)
      send(Outgoing{.head = result_head(*id, 0), .kept = listing, .tail = "}\n"});
    else
      reply(Outgoing{.head = result_head(*id, 0), .kept = listing, .tail = "}"});
    return std::nullopt;
  }
  if (auto at_once = answer_at_once(server_, request, peer_)) {
    reply(Outgoing{text_of(*id, *at_once)});
    return std::nullopt;
  }
  auto taken = take_call(server_, request, peer_);
  if (auto* refused = std::get_if<CallResult>(&taken)) {
    reply(Outgoing{text_of(*id, *refused)});
    return std::nullopt;
  }
  Call call = std::get<Call>(std::move(taken));
  if (answers_at_once(server_, call))
    return AtOnce{std::move(*id), std::move(call), std::move(message), std::move(request.params)};
  start(Json(*id), std::move(call), reply, batch);
  return std::nullopt;
}

// A call: a task of its own on a strand of its own, bound to the signal that a cancellation of its id
// emits, once there is room for it. A call that waits runs on the pool; one of a batch or a long
// line that answers at once runs on the executor that took its line, never on the stream's thread.
void Session::start(Json id, Call call, Reply reply, std::shared_ptr<Batch> batch) {
  const bool at_once = answers_at_once(server_, call);
  auto running = std::make_shared<Running>(asio::make_strand(at_once ? lane_ : requests_));
  const std::size_t room = at_once ? least_answer_room : AnswerRooms::all().of(call);
  {
    std::lock_guard guard(lock_);
    // A line taken elsewhere as the connection closed starts nothing: its server may be gone.
    if (closed_) return;
    ++in_flight_;
    running_.emplace(key_of(id), running);
    if (batch) batch->expect(room);
    admitted_.push_back(Admitted{std::move(id), std::move(call), std::move(reply), batch, std::move(running), room});
  }
  // A batch's calls start once all of them are read, with room for all their answers.
  if (!batch) start_what_fits();
}

// Whether a call taking `room` fits beside the answers waiting for this client; one call always may
// when nothing runs and the client takes its answers. The caller holds lock_.
bool Session::room_here(std::size_t room) const {
  if (over()) return false;
  return running_now_ == 0 || waiting_ + std::min(room, most_waiting) <= most_waiting;
}

// Starts the calls waiting, in the order they came, while they fit: fewer than calls_at_once
// running, room beside this client's answers, and room among all the sessions' (else the session
// waits in line for it). A call cancelled, or of a batch already too large, ends unstarted. Any
// thread.
void Session::start_what_fits() {
  std::vector<Admitted> starting;
  std::vector<Admitted> unstarted;
  bool leaves_line = false;
  bool settled = false;
  {
    std::lock_guard guard(lock_);
    for (auto it = admitted_.begin(); it != admitted_.end();) {
      if (it->running->cancelled || (it->batch && it->batch->overflowed())) {
        forget(*it);
        unstarted.push_back(std::move(*it));
        it = admitted_.erase(it);
      } else {
        ++it;
      }
    }
    bool waits_for_all = false;
    while (!closed_ && !admitted_.empty()) {
      Admitted& next = admitted_.front();
      if (running_now_ >= bounds().calls_at_once || !room_here(next.room)) break;
      // A batch takes room for all its answers before its first call starts, a call alone for its own.
      if (next.batch && !next.batch->roomed()) {
        const std::size_t room = next.batch->room();
        if (!Holders::all().reserve(*this, room, running_now_ == 0)) {
          waits_for_all = true;
          break;
        }
        next.batch->took_room(room);
      } else if (!next.batch) {
        if (!Holders::all().reserve(*this, next.room, running_now_ == 0)) {
          waits_for_all = true;
          break;
        }
        next.reserved = next.room;
      }
      ++running_now_;
      starting.push_back(std::move(next));
      admitted_.pop_front();
    }
    // Only a session whose next call waits for room among all keeps its place in line.
    leaves_line = in_line_ && !waits_for_all;
    in_line_ = waits_for_all;
    settled = running_now_ == 0 && admitted_.empty();
  }
  if (settled)
    Holders::all().settled(*this);
  else if (leaves_line)
    Holders::all().leave_line(*this);
  for (auto& call : unstarted) end_unstarted(call);
  for (auto& call : starting) run(std::move(call));
  if (!starting.empty() || !unstarted.empty()) drained_.notify();
}

// A call admitted no longer looks for its cancellation; the caller holds lock_.
void Session::forget(const Admitted& call) {
  auto [from, to] = running_.equal_range(key_of(call.id));
  for (auto it = from; it != to; ++it)
    if (it->second == call.running) {
      running_.erase(it);
      break;
    }
}

// A call that ends without running: cancelled before it started, or of a batch that is answered
// by its refusal anyway.
void Session::end_unstarted(Admitted& call) {
  if (call.running->cancelled) {
    Json context = Json::object();
    context["client"] = peer_.client_name ? Json(*peer_.client_name) : Json(nullptr);
    context["ms"] = 0;
    context["stoppedMs"] = 0;
    context["reason"] = call.running->reason ? Json(*call.running->reason) : Json(nullptr);
    logs::record(logs::Level::info, "mcp-cancelled", call.call.name, context);
  }
  call.reply(std::nullopt);
  settle(false, true);
}

void Session::run(Admitted admitted) {
  auto running = admitted.running;
  const bool at_once = answers_at_once(server_, admitted.call);
  // Counted as being answered until the task ends, just after its answer went out.
  auto task = [self = shared_from_this(), admitted = std::move(admitted),
               answering = runtime::Answering::all().begin()]() mutable -> awaitable<void> {
    const auto started = std::chrono::steady_clock::now();
    // The call itself goes to the tool; its name and route stay for its end.
    Call call = std::move(admitted.call);
    admitted.call.name = call.name;
    admitted.call.route = call.route;
    std::optional<CallResult> outcome;
    try {
      co_await make_call_into(self->server_, call, self->peer_, outcome);
    } catch (const std::exception& e) {
      outcome.reset();
      // A cancelled task ends here, by the error its next wait threw.
      if (!self->was_cancelled(*admitted.running))
        logs::record(logs::Level::error, "mcp-request-failed", std::string("an MCP request failed: ") + e.what());
    }
    self->finish(admitted, started, std::move(outcome));
  };
  // The call's log entry is written on this thread; a compaction it sets off is not.
  std::optional<logs::CompactingElsewhere> on_the_reading_thread;
  if (at_once) on_the_reading_thread.emplace();
  asio::co_spawn(running->strand, std::move(task),
                 asio::bind_cancellation_slot(running->signal.slot(), runtime::TaskEdge{"mcp request"}));
}

// The end of a request's task: its answer, unless it was cancelled meanwhile, and its room given
// back, once its answer counts where it waits.
void Session::finish(Admitted& call, std::chrono::steady_clock::time_point started, std::optional<CallResult> outcome) {
  bool cancelled;
  std::optional<std::string> reason;
  std::chrono::steady_clock::time_point cancelled_at;
  bool closed;
  {
    std::lock_guard guard(lock_);
    forget(call);
    cancelled = call.running->cancelled;
    reason = call.running->reason;
    cancelled_at = call.running->cancelled_at;
    closed = closed_;
  }
  // What a call made for a connection that closed meanwhile goes back to the system as it is let go.
  if (closed) give_back_memory();
  if (cancelled) {
    const auto ended = std::chrono::steady_clock::now();
    Json context = Json::object();
    context["client"] = peer_.client_name ? Json(*peer_.client_name) : Json(nullptr);
    context["ms"] = ms_between(started, ended);
    context["stoppedMs"] = ms_between(cancelled_at, ended);
    context["reason"] = reason ? Json(*reason) : Json(nullptr);
    logs::record(logs::Level::info, "mcp-cancelled", call.call.name, context);
    call.reply(std::nullopt);
  } else {
    Outgoing answer =
        answer_of(call.id, outcome ? std::move(*outcome) : quorvel::core::fail(CallError{-32603, "Internal error"}));
    AnswerRooms::all().learn(call.call.route, memory_of(answer));
    call.reply(std::move(answer));
  }
  {
    std::lock_guard guard(lock_);
    --running_now_;
  }
  Holders::all().unreserve(call.reserved);
  settle(false, true);
  start_what_fits();
  drained_.notify();
}

bool Session::was_cancelled(const Running& running) {
  std::lock_guard guard(lock_);
  return running.cancelled;
}

// notifications/cancelled: the requests in flight under its requestId stop where they stand and
// answer nothing. An id that names nothing in flight, or a notification that does not read, is
// passed over.
void Session::cancel(const Json& message) {
  auto params = message.find("params");
  if (params == message.end() || !params->is_object()) return;
  auto id = params->find("requestId");
  if (id == params->end() || !valid_id(*id)) return;
  std::optional<std::string> reason;
  if (auto r = params->find("reason"); r != params->end() && r->is_string()) reason = r->get<std::string>();
  std::vector<std::shared_ptr<Running>> stopping;
  bool unstarted;
  {
    std::lock_guard guard(lock_);
    auto [from, to] = running_.equal_range(key_of(*id));
    for (auto it = from; it != to; ++it) mark_cancelled(it->second, reason, stopping);
    unstarted = !admitted_.empty();
  }
  stop(stopping);
  // One that had not started yet ends here.
  if (unstarted) start_what_fits();
}

// Every request in flight, as if each had been cancelled by its id.
void Session::cancel_all(const std::string& reason) {
  std::vector<std::shared_ptr<Running>> stopping;
  {
    std::lock_guard guard(lock_);
    for (auto& [key, running] : running_) mark_cancelled(running, reason, stopping);
  }
  stop(stopping);
}

// Under lock_.
void Session::mark_cancelled(const std::shared_ptr<Running>& running, const std::optional<std::string>& reason,
                             std::vector<std::shared_ptr<Running>>& stopping) {
  if (running->cancelled) return;
  running->cancelled = true;
  running->reason = reason;
  running->cancelled_at = std::chrono::steady_clock::now();
  stopping.push_back(running);
}

void Session::stop(const std::vector<std::shared_ptr<Running>>& stopping) {
  for (auto& running : stopping)
    asio::post(running->strand, [running] { running->signal.emit(asio::cancellation_type::terminal); });
}

}  // namespace quorvel::mcp::session_parts
