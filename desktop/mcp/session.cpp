#include "mcp/session.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/info.hpp"
#include "mcp/requests.hpp"
#include "runtime/blocking.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"
#include "text/utf8.hpp"

namespace quorvel::mcp {

namespace {

using Json = json::Value;
using namespace asio::experimental::awaitable_operators;

Json error_body(int code, std::string message) { return Json{{"code", code}, {"message", std::move(message)}}; }

// The same bytes as text_of(id, result) for a result already written as text, and room for the
// line feed that ends its line. The head is written by hand: an object built and dumped for two
// members cost a small call as much as its own answer.
// The answer's text up to its result, with room for `more` bytes after it.
std::string result_head(const Json& id, std::size_t more) {
  constexpr std::string_view head = "{\"jsonrpc\":\"2.0\",\"id\":";
  constexpr std::string_view between = ",\"result\":";
  json::TextWriter id_text(json::Style::compact);
  id_text.value(id);  // a number, or a string that read as UTF-8
  const std::string written_id = id_text.take();
  std::string text;
  text.reserve(head.size() + written_id.size() + between.size() + more);
  text += head;
  text += written_id;
  text += between;
  return text;
}

std::string text_with_result(const Json& id, std::string_view result) {
  std::string text = result_head(id, result.size() + 2);
  text += result;
  text += '}';
  return text;
}

// A line waiting to be sent, in up to three runs: its own text, then text the process keeps for as
// long as it runs (the listing, which is sent where it lies rather than copied into each answer),
// then its own end. Once part of it is on the socket, what is left is sent from where that ends.
struct Outgoing {
  std::string head;
  std::string_view kept = {};
  std::string tail = {};
  std::size_t sent = 0;

  std::size_t size() const { return head.size() + kept.size() + tail.size(); }
  std::size_t left() const { return size() - sent; }

  // The runs not sent yet, handed to add(data, size) in order.
  template <class Add>
  void unsent(Add add) const {
    std::size_t skip = sent;
    for (std::string_view run : {std::string_view(head), kept, std::string_view(tail)}) {
      if (skip >= run.size()) {
        skip -= run.size();
        continue;
      }
      add(run.data() + skip, run.size() - skip);
      skip = 0;
    }
  }
};

// A result longer than the lines the session reads is refused with this sentence: no client would
// read it whole, and the Chrome host passes far less.
std::string too_large_answer() {
  return "the tool's answer passed " + std::to_string(longest_message >> 20) +
         " MiB, more than Quorvel sends in one answer: ask for less of it";
}

std::string text_within_limit(const Json& id, std::string_view result) {
  if (result.size() <= longest_message) return text_with_result(id, result);
  return text_with_result(id, *json::written_error(too_large_answer()).text());
}

// One answer object's text, without the line feed that ends a line. A result is written where it
// lies rather than copied into the message first: a page of a hundred records would be copied whole.
std::string text_of(const Json& id, const CallResult& outcome) {
  std::optional<std::string> why;
  if (outcome) {
    if (const std::string* written = outcome->text()) return text_within_limit(id, *written);
    // The writer copies each run of plain characters at once, where the library escapes byte by
    // byte; a string that is not UTF-8 is left to the library, which refuses it.
    json::TextWriter writer(json::Style::compact);
    writer.value(*outcome->tree());
    if (!writer.lossy()) return text_within_limit(id, writer.take());
    auto result = json::dump(*outcome->tree());
    if (result) return text_within_limit(id, *result);
    why = "Failed to serialize the answer: " + result.error().message;
  }
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  message["error"] = why ? error_body(-32603, std::move(*why)) : error_body(outcome.error().code, outcome.error().message);
  auto text = json::dump(message);
  if (!text) {
    message["error"] = error_body(-32603, "Failed to serialize the answer: " + text.error().message);
    text = json::dump(message);
  }
  return std::move(*text);
}

std::string line_of(const Json& id, const CallResult& outcome) { return text_of(id, outcome) + "\n"; }

CallResult invalid_request(std::string why = {}) {
  return quorvel::core::fail(CallError{-32600, why.empty() ? "Invalid request" : "Invalid request: " + why});
}

CallResult batch_refusal() {
  return invalid_request("a batch holds at most " + std::to_string(largest_batch) + " messages");
}

CallResult parse_error(const std::string& why) {
  // The library's reason quotes the bytes it stopped at, which need not be UTF-8.
  return quorvel::core::fail(CallError{-32700, "Parse error: " + utf8::lossy(why)});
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

// An id as the key of the requests in flight: its JSON text, so that "1" and 1 stay apart.
std::string key_of(const Json& id) { return id.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The one revision of the protocol whose clients may send several messages as one JSON array.
constexpr std::string_view batching_version = "2025-03-26";

// A line read as a message. A line the strict reader refused only for a member given twice is read
// again leniently, and fault says why; a line that does not read at all leaves message discarded.
struct Read {
  Json message = Json(Json::value_t::discarded);
  std::optional<std::string> fault;
  std::string why;  // the strict reader's reason, for a line that does not read
};

Read read_message(std::string_view text) {
  // The strict reader comes first and alone: nothing else copies or walks a value it has not read
  // within its limits.
  auto strict = json::parse_strict(text);
  if (strict) return Read{std::move(strict).value(), std::nullopt, {}};
  Read read;
  read.why = strict.error().message;
  if (only_repeated(read.why)) {
    auto shallow = [](int depth, Json::parse_event_t, Json&) { return depth <= envelope_depth; };
    read.message = Json::parse(text, shallow, false);
    if (!read.message.is_discarded()) read.fault = read.why;
  }
  return read;
}

// Hands each element's text of a JSON array to `each` until it answers false, for a text that reads
// as one (or that starts as one: nothing past the elements handed over is looked at).
template <class Each>
void for_each_element(std::string_view text, Each each) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  std::size_t start = std::string_view::npos;
  auto close = [&](std::size_t end) {
    if (start == std::string_view::npos) return true;
    auto element = text.substr(start, end - start);
    while (!element.empty() && (element.back() == ' ' || element.back() == '\t' || element.back() == '\r' ||
                                element.back() == '\n'))
      element.remove_suffix(1);
    start = std::string_view::npos;
    return each(element);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (depth == 1 && start == std::string_view::npos && !blank && c != ',' && c != ']') start = i;
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth == 0) {
        close(i);
        return;
      }
    } else if (c == ',' && depth == 1) {
      if (!close(i)) return;
    }
  }
}

std::vector<std::string_view> elements_of(std::string_view text) {
  std::vector<std::string_view> out;
  for_each_element(text, [&](std::string_view element) {
    out.push_back(element);
    return true;
  });
  return out;
}

// Whether a line holding an array holds more than `most` elements, counting no further.
bool more_elements_than(std::string_view text, std::size_t most) {
  std::size_t seen = 0;
  for_each_element(text, [&](std::string_view) { return ++seen <= most; });
  return seen > most;
}

bool is_array_line(std::string_view line) {
  auto first = line.find_first_not_of(" \t\r");
  return first != std::string_view::npos && line[first] == '[';
}

// Where the answer of one message goes: the text of its answer object, or nothing (a notification, a
// cancelled request). Each message of a batch reports exactly once, so that the batch knows when it
// is whole.
using Reply = std::function<void(std::optional<std::string> answer)>;

// The answers of one batch, sent as one array once each of its messages has reported; a batch that
// answers nothing sends nothing. Answers that together pass the line limit are let go as they come,
// and the batch answers one error instead.
class Batch {
 public:
  Batch(std::size_t size, std::function<void(std::string)> send) : answers_(size), left_(size), send_(std::move(send)) {}

  void report(std::size_t at, std::optional<std::string> answer) {
    std::string line;
    {
      std::lock_guard guard(lock_);
      if (answer && !overflowed_) {
        bytes_ += answer->size() + 1;
        overflowed_ = bytes_ > longest_message;
        if (overflowed_) answers_ = std::vector<std::optional<std::string>>(answers_.size());
      }
      if (!overflowed_) answers_[at] = std::move(answer);
      if (--left_ > 0) return;
      for (auto& a : answers_) {
        if (!a) continue;
        line += line.empty() ? "[" : ",";
        line += *a;
      }
    }
    if (overflowed_)
      send_(line_of(nullptr, quorvel::core::fail(CallError{-32603, too_large_batch()})));
    else if (!line.empty())
      send_(line + "]\n");
  }

  static std::string too_large_batch() {
    return "the batch's answers passed " + std::to_string(longest_message >> 20) +
           " MiB, more than Quorvel sends in one answer: send its requests in smaller batches";
  }

 private:
  std::mutex lock_;
  std::vector<std::optional<std::string>> answers_;
  std::size_t left_;
  std::size_t bytes_ = 0;
  bool overflowed_ = false;
  std::function<void(std::string)> send_;
};

// A call that waits for nothing, taken from a line of its own.
struct AtOnce {
  Json id;
  Call call;
};

// A request in flight, which a cancellation may stop. Its task runs on a strand of its own, so that
// the cancellation is emitted between two of its steps, never while one runs.
struct Running {
  explicit Running(asio::strand<asio::any_io_executor> on) : strand(std::move(on)) {}
  asio::strand<asio::any_io_executor> strand;
  asio::cancellation_signal signal;
  // Under the session's lock.
  bool cancelled = false;
  std::optional<std::string> reason;
  std::chrono::steady_clock::time_point cancelled_at;
};

long long ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Server server, ipc::Connection stream, asio::any_io_executor requests, asio::any_io_executor heavy)
      : server_(std::move(server)), stream_(std::move(stream)), requests_(std::move(requests)),
        heavy_(heavy ? std::move(heavy) : requests_), wake_(stream_.get_executor()), drained_(stream_.get_executor()),
        over_(stream_.get_executor()), stall_timer_(stream_.get_executor()) {}

  awaitable<void> run() {
    co_await (read() && write() && watch());
  }

 private:
  // Everything the writer still has to send, and when it may stop.
  // Any thread. When nothing is queued or being written, the line goes straight to the socket from the
  // calling thread, so that a small answer costs no hand-over to the writer; the writer takes only
  // what the socket would not take at once.
  void send(std::string line) { send(Outgoing{std::move(line)}); }

  void send(Outgoing line) {
    bool went_over = false;
    {
      std::lock_guard guard(lock_);
      if (closed_) return;
      if (!writing_ && outbox_.empty()) {
        write_now(line);
        if (line.left() == 0) return;
      }
      waiting_ += line.left();
      outbox_.push_back(std::move(line));
      if (waiting_ > most_waiting && !over_since_) {
        over_since_ = std::chrono::steady_clock::now();
        went_over = true;
      }
    }
    wake_.notify();
    if (went_over) over_.notify();
  }

  // Whether more answers wait than the reader lets come; the caller holds lock_.
  bool over() const { return waiting_ > most_waiting; }

  // The reader's pause while too much waits: true once there is room, false once the session closed.
  awaitable<bool> room() {
    for (;;) {
      {
        std::lock_guard guard(lock_);
        if (closed_) co_return false;
        if (!over()) co_return true;
      }
      co_await drained_.wait();
    }
  }

  // Closes a connection whose client has left more than most_waiting unread for stall_limit.
  awaitable<void> watch() {
    for (;;) {
      co_await over_.wait();
      std::chrono::steady_clock::time_point since;
      {
        std::lock_guard guard(lock_);
        if (ended_) break;
        if (!over_since_) continue;
        since = *over_since_;
      }
      stall_timer_.expires_at(since + stall_limit);
      co_await stall_timer_.async_wait(use_tuple);
      std::size_t waiting;
      {
        std::lock_guard guard(lock_);
        if (ended_) break;
        if (over_since_ != since) continue;
        waiting = waiting_;
      }
      Json context = Json::object();
      context["client"] = peer_.client_name ? Json(*peer_.client_name) : Json(nullptr);
      context["waitingBytes"] = waiting;
      logs::record(logs::Level::warn, "mcp-client-stalled",
                   "closed an MCP connection whose client left its answers unread", context);
      abandon();
      break;
    }
  }

  // Writes what the socket takes without waiting; the caller holds lock_. An error leaves the rest to
  // the writer, whose own write then fails and ends the session.
  void write_now(Outgoing& line) {
    while (line.left() > 0) {
      iovec runs[3];
      int count = 0;
      line.unsent([&](const char* data, std::size_t size) { runs[count++] = {const_cast<char*>(data), size}; });
      msghdr message{};
      message.msg_iov = runs;
      message.msg_iovlen = static_cast<std::size_t>(count);
      ssize_t n = ::sendmsg(stream_.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      line.sent += static_cast<std::size_t>(n);
    }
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

  // On the stream's executor. Nothing more will be sent: what is in flight stops.
  void abandon() {
    {
      std::lock_guard guard(lock_);
      closed_ = true;
      outbox_.clear();
      waiting_ = 0;
      over_since_.reset();
    }
    cancel_all("the connection closed");
    error_code ignored;
    stream_.close(ignored);
    wake_.notify();
    drained_.notify();
  }

  // The writer's last step, on the stream's executor: the watch ends with it.
  void end_watch() {
    {
      std::lock_guard guard(lock_);
      ended_ = true;
    }
    over_.notify();
    stall_timer_.cancel();
  }

  // Whether the client closed its end altogether, not only its writing half: after the end of what
  // it sends, a client that still reads is answered.
  bool peer_gone() {
    pollfd p{stream_.native_handle(), POLLOUT, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR)) != 0;
  }

  awaitable<void> write() {
    for (;;) {
      co_await wake_.wait();
      bool done;
      for (;;) {
        std::deque<Outgoing> lines;
        {
          std::lock_guard guard(lock_);
          lines.swap(outbox_);
          done = closed_;
          writing_ = !lines.empty();
        }
        if (lines.empty()) break;
        std::vector<asio::const_buffer> buffers;
        std::size_t bytes = 0;
        for (const auto& l : lines) {
          l.unsent([&](const char* data, std::size_t size) { buffers.push_back(asio::buffer(data, size)); });
          bytes += l.left();
        }
        auto [ec, n] = co_await asio::async_write(stream_, buffers, use_tuple);
        if (ec) {
          abandon();
          end_watch();
          co_return;
        }
        {
          std::lock_guard guard(lock_);
          waiting_ -= std::min(waiting_, bytes);
          if (!over()) over_since_.reset();
        }
        drained_.notify();
      }
      if (done) {
        std::lock_guard guard(lock_);
        if (outbox_.empty()) break;
      }
    }
    error_code ignored;
    stream_.shutdown(asio::socket_base::shutdown_both, ignored);
    stream_.close(ignored);
    end_watch();
  }

  awaitable<void> read() {
    std::string pending;
    std::size_t scanned = 0;
    std::vector<char> chunk(64 * 1024);
    bool open = true;
    while (open) {
      if (!co_await room()) co_return;
      auto [ec, n] = co_await stream_.async_read_some(asio::buffer(chunk), use_tuple);
      if (ec) {
        // A client that went away is owed nothing more: what it asked for stops.
        if (ec != asio::error::eof || peer_gone()) cancel_all("the client closed the connection");
        break;
      }
      pending.append(chunk.data(), n);
      std::size_t start = 0;
      for (;;) {
        auto feed = pending.find('\n', scanned);
        if (feed == std::string::npos) {
          scanned = pending.size();
          break;
        }
        std::string_view line(pending.data() + start, feed - start);
        if (!is_blank(line) && !co_await take_line(line)) {
          open = false;
          break;
        }
        start = feed + 1;
        scanned = start;
        if (!co_await room()) co_return;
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

  // One line taken and, when it waits for nothing, answered, before the next is read. A long line or
  // a batch is taken on the heavy executor, the reader waiting for it there while the stream's thread
  // serves the other sessions; a call of it that waits for nothing runs there as a task of its own.
  awaitable<bool> take_line(std::string_view line) {
    if (line.size() <= small_line && !(initialized_ && is_array_line(line))) {
      if (!take(line)) co_return false;
      co_await answer_left_at_once();
      co_return true;
    }
    co_return co_await runtime::run_on(heavy_, [this, line] {
      if (!take(line)) return false;
      if (at_once_) {
        AtOnce call = std::move(*at_once_);
        at_once_.reset();
        start(std::move(call.id), std::move(call.call), answer_alone());
      }
      return true;
    });
  }

  // Where the answer of a message on a line of its own goes.
  Reply answer_alone() {
    return [self = shared_from_this()](std::optional<std::string> text) {
      if (text) self->send(std::move(*text) + "\n");
    };
  }

  awaitable<void> answer_left_at_once() {
    if (!at_once_) co_return;
    AtOnce call = std::move(*at_once_);
    at_once_.reset();
    co_await run_at_once(std::move(call));
  }

  // One line; false ends the session (a handshake that did not happen).
  bool take(std::string_view line) {
    if (initialized_ && is_array_line(line) && more_elements_than(line, largest_batch) && Json::accept(line)) {
      // Read no further than needed to refuse it: its elements' tree would be many times the line.
      send(line_of(nullptr, peer_.protocol_version == batching_version ? batch_refusal() : invalid_request()));
      return true;
    }
    Read read = read_message(line);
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

  // A call that waits for nothing, run by the reading coroutine itself before it takes the next line:
  // no task, strand or hand-over, and its answer leaves before anything read after it. Its tool never
  // suspends, so nothing else can be read meanwhile, nor a cancellation reach it.
  awaitable<void> run_at_once(AtOnce taken) {
    std::optional<CallResult> outcome;
    try {
      outcome = co_await make_call(server_, std::move(taken.call), peer_);
    } catch (const std::exception& e) {
      // Written on the reading thread; a compaction it sets off is not.
      logs::CompactingElsewhere on_the_reading_thread;
      logs::record(logs::Level::error, "mcp-request-failed", std::string("an MCP request failed: ") + e.what());
    }
    send(line_of(taken.id, outcome ? std::move(*outcome) : quorvel::core::fail(CallError{-32603, "Internal error"})));
  }

  // A batch: its messages are taken as if each came on a line of its own, and their answers go out
  // together as one array. An empty batch is one invalid request.
  void take_batch(std::string_view line, Read read) {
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
      for (auto element : elements_of(line)) messages.push_back(read_message(element));
    }
    auto batch = std::make_shared<Batch>(messages.size(), [self = shared_from_this()](std::string answers) {
      self->send(std::move(answers));
    });
    for (std::size_t i = 0; i < messages.size(); ++i) {
      Reply reply = [batch, i](std::optional<std::string> text) { batch->report(i, std::move(text)); };
      if (messages[i].message.is_discarded()) {
        reply(text_of(nullptr, parse_error(messages[i].why)));
      } else if (auto at_once = answer(std::move(messages[i].message), std::move(messages[i].fault), reply, false)) {
        start(std::move(at_once->id), std::move(at_once->call), std::move(reply));
      }
    }
  }

  // One message, answered through reply exactly once; except a call that waits for nothing, which is
  // handed back to be answered by the caller, and the listing asked on a line of its own (alone),
  // which is sent here.
  std::optional<AtOnce> answer(Json message, std::optional<std::string> fault, const Reply& reply, bool alone) {
    if (!message.is_object()) {
      reply(text_of(nullptr, invalid_request()));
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
      reply(text_of(valid_id(*id) ? *id : Json(nullptr), invalid_request()));
      return std::nullopt;
    }
    Request request{method->get<std::string>(), Json(), std::nullopt};
    if (auto p = message.find("params"); p != message.end()) request.params = std::move(*p);
    if (fault) {
      if (request.method != "tools/call") {
        reply(text_of(*id, invalid_request(*fault)));
        return std::nullopt;
      }
      request.argument_fault = std::move(fault);
    }
    // What waits for nothing is answered here, on the reading thread; the listing from its kept text,
    // which a line of its own sends where it lies.
    if (request.method == "tools/list") {
      const std::string& listing = listing_text(server_.router_for(peer_.client_name));
      if (alone)
        send(Outgoing{result_head(*id, 0), listing, "}\n"});
      else
        reply(text_with_result(*id, listing));
      return std::nullopt;
    }
    if (auto at_once = answer_at_once(server_, request, peer_)) {
      reply(text_of(*id, *at_once));
      return std::nullopt;
    }
    auto taken = take_call(server_, request, peer_);
    if (auto* refused = std::get_if<CallResult>(&taken)) {
      reply(text_of(*id, *refused));
      return std::nullopt;
    }
    Call call = std::get<Call>(std::move(taken));
    if (answers_at_once(server_, call)) return AtOnce{Json(*id), std::move(call)};
    start(Json(*id), std::move(call), reply);
    return std::nullopt;
  }

  // A call: a task of its own on a strand of its own, bound to the signal that a cancellation of its id
  // emits. A call that waits runs on the pool; one of a batch that answers at once runs on the heavy
  // executor that takes batches, never on the stream's thread.
  void start(Json id, Call call, Reply reply) {
    const bool at_once = answers_at_once(server_, call);
    auto running = std::make_shared<Running>(asio::make_strand(at_once ? heavy_ : requests_));
    std::string key = key_of(id);
    {
      std::lock_guard guard(lock_);
      ++in_flight_;
      running_.emplace(key, running);
    }
    auto task = [self = shared_from_this(), id = std::move(id), key, running, call = std::move(call),
                 reply = std::move(reply)]() mutable -> awaitable<void> {
      const auto started = std::chrono::steady_clock::now();
      const std::string name = call.name;
      std::optional<CallResult> outcome;
      try {
        outcome = co_await make_call(self->server_, std::move(call), self->peer_);
      } catch (const std::exception& e) {
        // A cancelled task ends here, by the error its next wait threw.
        if (!self->was_cancelled(*running))
          logs::record(logs::Level::error, "mcp-request-failed", std::string("an MCP request failed: ") + e.what());
      }
      self->finish(key, running, id, name, started, std::move(outcome), reply);
    };
    // The call's log entry is written on this thread; a compaction it sets off is not.
    std::optional<logs::CompactingElsewhere> on_the_reading_thread;
    if (at_once) on_the_reading_thread.emplace();
    asio::co_spawn(running->strand, std::move(task),
                   asio::bind_cancellation_slot(running->signal.slot(), runtime::TaskEdge{"mcp request"}));
  }

  // The end of a request's task: its answer, unless it was cancelled meanwhile.
  void finish(const std::string& key, const std::shared_ptr<Running>& running, const Json& id,
              const std::string& name, std::chrono::steady_clock::time_point started,
              std::optional<CallResult> outcome, const Reply& reply) {
    bool cancelled;
    std::optional<std::string> reason;
    std::chrono::steady_clock::time_point cancelled_at;
    {
      std::lock_guard guard(lock_);
      auto [from, to] = running_.equal_range(key);
      for (auto it = from; it != to; ++it)
        if (it->second == running) {
          running_.erase(it);
          break;
        }
      cancelled = running->cancelled;
      reason = running->reason;
      cancelled_at = running->cancelled_at;
    }
    if (cancelled) {
      const auto ended = std::chrono::steady_clock::now();
      Json context = Json::object();
      context["client"] = peer_.client_name ? Json(*peer_.client_name) : Json(nullptr);
      context["ms"] = ms_between(started, ended);
      context["stoppedMs"] = ms_between(cancelled_at, ended);
      context["reason"] = reason ? Json(*reason) : Json(nullptr);
      logs::record(logs::Level::info, "mcp-cancelled", name, context);
      reply(std::nullopt);
    } else {
      reply(text_of(id, outcome ? *outcome : quorvel::core::fail(CallError{-32603, "Internal error"})));
    }
    settle(false, true);
  }

  bool was_cancelled(const Running& running) {
    std::lock_guard guard(lock_);
    return running.cancelled;
  }

  // notifications/cancelled: the requests in flight under its requestId stop where they stand and
  // answer nothing. An id that names nothing in flight, or a notification that does not read, is
  // passed over.
  void cancel(const Json& message) {
    auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return;
    auto id = params->find("requestId");
    if (id == params->end() || !valid_id(*id)) return;
    std::optional<std::string> reason;
    if (auto r = params->find("reason"); r != params->end() && r->is_string()) reason = r->get<std::string>();
    std::vector<std::shared_ptr<Running>> stopping;
    {
      std::lock_guard guard(lock_);
      auto [from, to] = running_.equal_range(key_of(*id));
      for (auto it = from; it != to; ++it) mark_cancelled(it->second, reason, stopping);
    }
    stop(stopping);
  }

  // Every request in flight, as if each had been cancelled by its id.
  void cancel_all(const std::string& reason) {
    std::vector<std::shared_ptr<Running>> stopping;
    {
      std::lock_guard guard(lock_);
      for (auto& [key, running] : running_) mark_cancelled(running, reason, stopping);
    }
    stop(stopping);
  }

  // Under lock_.
  static void mark_cancelled(const std::shared_ptr<Running>& running, const std::optional<std::string>& reason,
                             std::vector<std::shared_ptr<Running>>& stopping) {
    if (running->cancelled) return;
    running->cancelled = true;
    running->reason = reason;
    running->cancelled_at = std::chrono::steady_clock::now();
    stopping.push_back(running);
  }

  static void stop(const std::vector<std::shared_ptr<Running>>& stopping) {
    for (auto& running : stopping)
      asio::post(running->strand, [running] { running->signal.emit(asio::cancellation_type::terminal); });
  }

  // The client opens with initialize, and may ping before it. Another request is answered as a
  // method not found, so that a client probing for a later revision first (server/discover) falls
  // back to initialize on the same connection; anything else ends the connection without a word.
  bool handshake(const Json& message) {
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
    const std::string version = server_.state() ? server_.state()->app_version : std::string();
    send(line_of(*id, mcp_get_info(version, *peer_.protocol_version)));
    return true;
  }

  Server server_;
  ipc::Connection stream_;
  std::optional<AtOnce> at_once_;  // left by take() for read() to answer
  asio::any_io_executor requests_;
  asio::any_io_executor heavy_;
  runtime::WakeSignal wake_;
  runtime::WakeSignal drained_;  // the writer sent something
  runtime::WakeSignal over_;     // more than most_waiting came to wait, or the session ended
  asio::steady_timer stall_timer_;  // the watch's, on the stream's executor
  Peer peer_;  // set by the handshake, before any request task exists; only read afterwards
  bool initialized_ = false;

  std::mutex lock_;
  std::deque<Outgoing> outbox_;
  std::size_t waiting_ = 0;  // the bytes of outbox_ and of the lines the writer holds
  std::optional<std::chrono::steady_clock::time_point> over_since_;  // while waiting_ > most_waiting
  bool ended_ = false;  // the writer has ended
  bool closed_ = false;
  bool reading_ = true;
  bool writing_ = false;  // the writer holds lines it is sending
  int in_flight_ = 0;
  std::multimap<std::string, std::shared_ptr<Running>> running_;  // by the key of their ids
};

}  // namespace

awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests,
                                 asio::any_io_executor heavy) {
  auto session =
      std::make_shared<Session>(std::move(server), std::move(stream), std::move(requests), std::move(heavy));
  co_await session->run();
}

}  // namespace quorvel::mcp
