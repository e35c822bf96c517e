#include "mcp/session.hpp"

#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <algorithm>
#include <atomic>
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
#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "core/json/bounded.hpp"
#include "core/json/codec.hpp"
#include "core/json/names_seen.hpp"
#include "mcp/held.hpp"
#include "mcp/info.hpp"
#include "mcp/pieces.hpp"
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

// A line waiting to be sent, in up to four runs: its own text, then a tool's result written as text
// (which is sent where it was written rather than copied into the line), then text the process keeps
// for as long as it runs (the listing, which is sent where it lies rather than copied into each
// answer), then its own end. Once part of it is on the socket, what is left is sent from where that
// ends.
struct Outgoing {
  std::string head;
  std::string body = {};
  std::string_view kept = {};
  std::string tail = {};
  std::size_t sent = 0;

  std::size_t size() const { return head.size() + body.size() + kept.size() + tail.size(); }
  std::size_t left() const { return size() - sent; }

  // The runs not sent yet, handed to add(data, size) in order.
  template <class Add>
  void unsent(Add add) const {
    std::size_t skip = sent;
    for (std::string_view run : {std::string_view(head), std::string_view(body), kept, std::string_view(tail)}) {
      if (skip >= run.size()) {
        skip -= run.size();
        continue;
      }
      add(run.data() + skip, run.size() - skip);
      skip = 0;
    }
  }
};

// What a string's text costs on the heap beside its bytes: the allocator's header and rounding.
std::size_t heap_cost(const std::string& text) {
  if (text.capacity() < sizeof(std::string)) return 0;  // held in the string itself
  return std::max<std::size_t>(32, (text.capacity() + 1 + 8 + 15) / 16 * 16);
}

// What a waiting line costs: a short answer costs several times its bytes. The kept text counts at its
// bytes, which a client that asks for it again and again makes wait all the same.
std::size_t cost_of(const Outgoing& line) {
  return sizeof(Outgoing) + heap_cost(line.head) + heap_cost(line.body) + line.kept.size() + heap_cost(line.tail);
}

// The most pieces one write hands the socket (what the system takes in one call).
constexpr std::size_t most_buffers = 64;

// What a waiting line costs the process: the kept text, which the process holds anyway, is counted
// once for all connections.
std::size_t memory_of(const Outgoing& line) { return cost_of(line) - line.kept.size(); }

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

// The answer object of text_of, with a result written as text within the limit kept where it was
// written, between the answer's head and its end: a page of a hundred records is not copied into it.
Outgoing answer_of(const Json& id, CallResult outcome) {
  if (outcome) {
    if (std::string* written = outcome->text(); written && written->size() <= longest_message)
      return Outgoing{.head = result_head(id, 0), .body = std::move(*written), .tail = "}"};
  }
  return Outgoing{text_of(id, outcome)};
}

// The same as a line of its own.
Outgoing outgoing_of(const Json& id, CallResult outcome) {
  Outgoing line = answer_of(id, std::move(outcome));
  line.tail += '\n';
  return line;
}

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

// The most a message's value may take: a line of small values (21 million empty objects fit in
// 60 MiB) takes many times its length as a value, and is refused as soon as it passes this.
constexpr std::size_t largest_value = std::size_t(256) << 20;
// What the lenient reading counts for each value it keeps.
constexpr std::size_t kept_value = 80;
// A line refused past this length gives the memory its value took back to the system.
constexpr std::size_t trimmed_after = std::size_t(1) << 20;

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

// Builds a value as the library's own builder does, a name given again keeping its first place with
// the last value given, but finds each name among the members seen in constant time: the library
// looks through all of an object's members for each new one.
class LenientBuilder {
 public:
  explicit LenientBuilder(Json& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Json::number_integer_t v) { return put(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return put(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(Json::binary_t& v) { return put(std::move(v)); }
  bool key(std::string& k) {
    using Members = Json::object_t::Container;
    auto& members = static_cast<Members&>(stack_.back()->get_ref<Json::object_t&>());
    const auto name_of = [&](std::size_t i) -> std::string_view { return members[i].first; };
    const std::size_t at = names_[stack_.size() - 1].find_or_add(k, members.size(), name_of);
    slot_ = at == json::detail::NamesSeen::none ? &members.emplace_back(std::move(k), nullptr).second
                                                 : &members[at].second;
    return true;
  }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  Json* place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    if (stack_.back()->is_array()) return &stack_.back()->get_ref<Json::array_t&>().emplace_back(std::move(v));
    *slot_ = std::move(v);
    return slot_;
  }
  bool put(Json v) {
    place(std::move(v));
    return true;
  }
  bool open(Json container) {
    if (container.is_object()) {
      if (names_.size() <= stack_.size()) names_.resize(stack_.size() + 1);
      names_[stack_.size()].clear();
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> stack_;
  std::vector<json::detail::NamesSeen> names_;  // of each open object, by its depth
  Json* slot_ = nullptr;
};

// The lenient reading: that builder given only the values no deeper than the envelope, stopping once
// what it kept passes `room`. (The library's filtered parse looks through a container's items at the
// end of each object in it, which takes a line of many small objects a very long time.)
class Envelope {
 public:
  Envelope(Json& root, std::size_t room) : builder_(root), room_(room) {}

  bool null() { return take([&] { return builder_.null(); }); }
  bool boolean(bool v) { return take([&] { return builder_.boolean(v); }); }
  bool number_integer(Json::number_integer_t v) { return take([&] { return builder_.number_integer(v); }); }
  bool number_unsigned(Json::number_unsigned_t v) { return take([&] { return builder_.number_unsigned(v); }); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return take([&] { return builder_.number_float(v, s); });
  }
  bool string(std::string& v) { return take([&] { return builder_.string(v); }); }
  bool binary(Json::binary_t& v) { return take([&] { return builder_.binary(v); }); }
  bool key(std::string& k) { return take([&] { return builder_.key(k); }); }
  bool start_object(std::size_t n) { return open([&] { return builder_.start_object(n); }); }
  bool start_array(std::size_t n) { return open([&] { return builder_.start_array(n); }); }
  bool end_object() { return --depth_ > envelope_depth || builder_.end_object(); }
  bool end_array() { return --depth_ > envelope_depth || builder_.end_array(); }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
    return builder_.parse_error(at, token, e);
  }

  bool over() const { return over_; }
  std::size_t took() const { return took_; }

 private:
  // A value deeper than the envelope is passed over; one past the room ends the reading.
  template <class Give>
  bool take(Give give) {
    if (depth_ > envelope_depth) return true;
    took_ += kept_value;
    if (took_ > room_) {
      over_ = true;
      return false;
    }
    return give();
  }
  template <class Give>
  bool open(Give give) {
    const bool went_on = take(give);
    ++depth_;
    return went_on;
  }

  LenientBuilder builder_;
  std::size_t room_;
  std::size_t took_ = 0;
  int depth_ = 0;
  bool over_ = false;
};

// A line read within what its value may take, `room` (the messages of one batch share it), which is
// then told what it took.
Read read_message(std::string_view text, std::size_t& room) {
  // The strict reader comes first and alone: nothing else copies or walks a value it has not read
  // within its limits.
  std::size_t built = 0;
  auto strict = json::parse_strict_within(text, room, &built);
  if (strict) {
    room = built < room ? room - built : 0;
    return Read{std::move(strict).value(), std::nullopt, {}};
  }
  Read read;
  // A batch's message said to pass what is left of the room passes what one message may take.
  read.why = built > room ? json::too_large_a_value(largest_value) : strict.error().message;
  if (only_repeated(read.why)) {
    Json message;
    Envelope envelope(message, room);
    const bool whole = Json::sax_parse(text.begin(), text.end(), &envelope, nlohmann::detail::input_format_t::json, true);
    if (envelope.over()) {
      read.why = json::too_large_a_value(largest_value);
    } else if (whole) {
      read.message = std::move(message);
      read.fault = read.why;
      room -= envelope.took();
    }
  }
  if (text.size() > trimmed_after) malloc_trim(0);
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

// Where the answer of one message goes: its answer object's text, without the line feed, or nothing
// (a notification, a cancelled request). Each message of a batch reports exactly once, so that the
// batch knows when it is whole.
using Reply = std::function<void(std::optional<Outgoing> answer)>;

// The answers of one batch, sent as one array once each of its messages has reported; a batch that
// answers nothing sends nothing. Each answer counts among what its session holds from when it is made.
// Answers that together pass the line limit are let go as they come, and the batch answers one error
// instead.
class Batch {
 public:
  Batch(std::size_t size, Holder& holder, std::function<void(std::vector<Outgoing>)> send)
      : answers_(size), left_(size), holder_(holder), send_(std::move(send)) {}
  // A batch let go unanswered (its connection closed) lets go of what it counted.
  ~Batch() { Holders::all().take(holder_, counted_); }

  void report(std::size_t at, std::optional<Outgoing> answer) {
    std::vector<Outgoing> lines;
    {
      std::lock_guard guard(lock_);
      if (answer && !overflowed_) {
        bytes_ += answer->size() + 1;
        overflowed_ = bytes_ > longest_message;
        if (overflowed_) {
          answers_ = std::vector<std::optional<Outgoing>>(answers_.size());
          Holders::all().take(holder_, counted_);
          counted_ = 0;
        }
      }
      if (answer && !overflowed_) {
        Holders::all().count_kept(answer->kept);
        const std::size_t cost = memory_of(*answer);
        Holders::all().add(holder_, cost);
        counted_ += cost;
        answers_[at] = std::move(answer);
      }
      if (--left_ > 0) return;
      if (!overflowed_) lines = joined();
    }
    // Once every message has reported, nothing else touches the batch.
    if (overflowed_)
      send_({Outgoing{line_of(nullptr, quorvel::core::fail(CallError{-32603, too_large_batch()}))}});
    else if (!lines.empty())
      send_(std::move(lines));
    Holders::all().take(holder_, counted_);
    counted_ = 0;
  }

  static std::string too_large_batch() {
    return "the batch's answers passed " + std::to_string(longest_message >> 20) +
           " MiB, more than Quorvel sends in one answer: send its requests in smaller batches";
  }

 private:
  // An answer's written result this long is sent where it lies rather than copied into the array.
  static constexpr std::size_t copied_below = std::size_t(4) << 10;

  // The array's line, in runs: short answers joined, and a long result or a kept text between them
  // sent where it lies. Under lock_.
  std::vector<Outgoing> joined() {
    std::vector<Outgoing> lines;
    Outgoing run;
    for (auto& answer : answers_) {
      if (!answer) continue;
      run.head += lines.empty() && run.head.empty() ? "[" : ",";
      run.head += answer->head;
      if (answer->kept.empty() && answer->body.size() < copied_below) {
        run.head += answer->body;
        run.head += answer->tail;
      } else {
        run.body = std::move(answer->body);
        run.kept = answer->kept;
        run.tail = std::move(answer->tail);
        lines.push_back(std::move(run));
        run = Outgoing{};
      }
      answer.reset();
    }
    if (lines.empty() && run.head.empty()) return lines;
    if (run.head.empty()) {
      lines.back().tail += "]\n";
    } else {
      run.head += "]\n";
      lines.push_back(std::move(run));
    }
    return lines;
  }

  std::mutex lock_;
  std::vector<std::optional<Outgoing>> answers_;
  std::size_t left_;
  std::size_t bytes_ = 0;
  bool overflowed_ = false;
  std::size_t counted_ = 0;  // what the answers kept here count among the session's holding
  Holder& holder_;
  std::function<void(std::vector<Outgoing>)> send_;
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

class Session : public Holder, public std::enable_shared_from_this<Session> {
 public:
  Session(Server server, ipc::Connection stream, asio::any_io_executor requests, asio::any_io_executor large,
          asio::any_io_executor longer)
      : server_(std::move(server)), stream_(std::move(stream)), requests_(std::move(requests)),
        large_(large ? std::move(large) : requests_), longer_(longer ? std::move(longer) : large_), lane_(large_),
        wake_(stream_.get_executor()), drained_(stream_.get_executor()), over_(stream_.get_executor()),
        stall_timer_(stream_.get_executor()), pause_timer_(stream_.get_executor()) {
    Holders::all().enter(*this);
  }
  ~Session() override { Holders::all().leave(*this); }

  awaitable<void> run() {
    co_await (read() && write() && watch());
  }

  // Closes the connection as its server stops, from any thread.
  void close() {
    asio::post(stream_.get_executor(), [session = weak_from_this()] {
      if (auto self = session.lock()) self->abandon();
    });
  }

  // Since when the connection has been idle, if it is: initialized, nothing asked or waiting to be
  // sent, no line begun, and not already chosen to make room. Any thread.
  std::optional<Clock::time_point> idle_since() {
    if (making_room_.load()) return std::nullopt;
    return idle_now();
  }

  // Closes the connection to make room for a new one, from any thread, unless it is no longer idle.
  void close_idle() {
    making_room_.store(true);
    asio::post(stream_.get_executor(), [session = weak_from_this()] {
      auto self = session.lock();
      if (!self) return;
      if (self->idle_now())
        self->close_for(Why::idle);
      else
        self->making_room_.store(false);
    });
  }

 private:
  std::optional<Clock::time_point> idle_now() {
    if (!greeted_.load()) return std::nullopt;
    std::lock_guard guard(lock_);
    if (closed_ || in_flight_ > 0 || writing_ || !outbox_.empty() || line_since_) return std::nullopt;
    return last_progress();
  }

  // Everything the writer still has to send, and when it may stop.
  // Any thread. When nothing is queued or being written, the line goes straight to the socket from the
  // calling thread, so that a small answer costs no hand-over to the writer; the writer takes only
  // what the socket would not take at once.
  void send(std::string line) { send(Outgoing{std::move(line)}); }

  void send(Outgoing line) {
    Queued queued;
    {
      std::lock_guard guard(lock_);
      if (closed_) return;
      queued = queue(line);
    }
    tell_writer(queued);
  }

  // The runs of one line, one after another with nothing of another answer between them.
  void send(std::vector<Outgoing> runs) {
    Queued queued;
    {
      std::lock_guard guard(lock_);
      if (closed_) return;
      for (auto& run : runs) {
        const Queued one = queue(run);
        queued = {queued.waits || one.waits, queued.went_over || one.went_over};
      }
    }
    tell_writer(queued);
  }

  struct Queued {
    bool waits = false;      // some of it is left for the writer
    bool went_over = false;  // the wait for the client to take it begins
  };

  // Under lock_: the line written at once if nothing waits before it, and what is left of it queued
  // at its cost.
  Queued queue(Outgoing& line) {
    if (!writing_ && outbox_.empty()) {
      write_now(line);
      if (line.left() == 0) return {};
    }
    waiting_ += cost_of(line);
    Holders::all().count_kept(line.kept);
    const std::size_t memory = memory_of(line);
    held_out_ += memory;
    Holders::all().add(*this, memory);
    outbox_.push_back(std::move(line));
    if (!over() || stalled_since_) return {true, false};
    stalled_since_ = Clock::now();
    return {true, true};
  }

  void tell_writer(Queued queued) {
    if (queued.waits) wake_.notify();
    if (queued.went_over) over_.notify();
  }

  // Whether more answers wait than the reader lets come; the caller holds lock_.
  bool over() const { return waiting_ > most_waiting; }

  // Whether the sessions together hold too much and this one more than its part.
  bool held_back() const { return Holders::all().over() && holding() > Holders::all().fair_share(); }

  void budget_turned() override {
    drained_.notify();
    over_.notify();
  }

  // How often a reader paused looks whether its client is still there.
  static constexpr auto peer_looked_at = std::chrono::seconds(1);

  // The reader's pause while too much waits: true once there is room, false once the session closed.
  // A line whose reading was paused counts its time again from where it goes on.
  awaitable<bool> room() {
    bool paused = false;
    for (;;) {
      {
        std::lock_guard guard(lock_);
        if (closed_) co_return false;
        if (!over() && !held_back()) {
          if (paused && line_since_) line_since_ = Clock::now();
          co_return true;
        }
        paused = true;
      }
      // A client that went away while it was not read is owed nothing: what it held is let go now,
      // not when the sessions' sum closes it.
      if (peer_gone()) {
        cancel_all("the client closed the connection");
        abandon();
        co_return false;
      }
      pause_timer_.expires_after(peer_looked_at);
      co_await (drained_.wait() || pause_timer_.async_wait(use_tuple));
    }
  }

  enum class Why { late, stalled, line_stopped, over_all, idle };
  struct Due {
    Clock::time_point at;
    Why why;
  };

  // The first deadline the session is under, if any; on the stream's executor.
  std::optional<Due> next_due() {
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
    if (Holders::all().over() && holding() > piece_cost)
      consider(std::max(Holders::all().over_since() + limits.over_all, looked_at_budget_ + limits.over_all / 4),
               Why::over_all);
    return due;
  }

  // Closes a connection past one of its deadlines: no initialize in time; answers waiting past
  // most_waiting of which the client takes nothing for bounds().stall; a line that stops coming before
  // its end; or, while the sessions together stay past what they may hold, one of those standing still
  // with the most held.
  awaitable<void> watch() {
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

  void close_for(Why why) {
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
                     "closed an MCP connection whose line stopped coming before its end", context);
        break;
      case Why::over_all:
        context["heldBytes"] = holding();
        context["allBytes"] = Holders::all().total();
        logs::record(logs::Level::warn, "mcp-memory-bound",
                     "closed one of the MCP connections holding the most while they together held too much",
                     context);
        break;
      case Why::idle:
        logs::record(logs::Level::info, "mcp-idle-closed",
                     "closed the MCP connection idle the longest to make room for a new one", context);
        break;
    }
    abandon();
  }

  // Writes what the socket takes without waiting; the caller holds lock_. An error leaves the rest to
  // the writer, whose own write then fails and ends the session.
  void write_now(Outgoing& line) {
    while (line.left() > 0) {
      iovec runs[4];
      int count = 0;
      line.unsent([&](const char* data, std::size_t size) { runs[count++] = {const_cast<char*>(data), size}; });
      msghdr message{};
      message.msg_iov = runs;
      message.msg_iovlen = static_cast<std::size_t>(count);
      ssize_t n = ::sendmsg(stream_.native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      line.sent += static_cast<std::size_t>(n);
      progressed();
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
    std::deque<Outgoing> dropped;
    {
      std::lock_guard guard(lock_);
      closed_ = true;
      dropped.swap(outbox_);
      Holders::all().take(*this, held_out_);
      held_out_ = 0;
      waiting_ = 0;
      stalled_since_.reset();
      line_since_.reset();
    }
    dropped.clear();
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

  // Sends what waits a piece at a time, as the socket takes it: each piece the client takes counts as
  // its progress, and each line sent whole is let go at once.
  awaitable<void> write() {
    std::deque<Outgoing> lines;
    std::vector<asio::const_buffer> buffers;
    for (;;) {
      co_await wake_.wait();
      bool done;
      for (;;) {
        {
          std::lock_guard guard(lock_);
          for (auto& line : outbox_) lines.push_back(std::move(line));
          outbox_.clear();
          done = closed_;
          writing_ = !lines.empty();
        }
        if (lines.empty()) break;
        buffers.clear();
        for (const auto& l : lines) {
          l.unsent([&](const char* data, std::size_t size) { buffers.push_back(asio::buffer(data, size)); });
          if (buffers.size() >= most_buffers) break;
        }
        auto [ec, n] = co_await stream_.async_write_some(buffers, use_tuple);
        if (ec) {
          abandon();
          end_watch();
          co_return;
        }
        if (n > 0) progressed();
        std::size_t freed = 0;
        std::size_t memory = 0;
        for (std::size_t left = n; left > 0 && !lines.empty();) {
          Outgoing& first = lines.front();
          const std::size_t taken = std::min(left, first.left());
          first.sent += taken;
          left -= taken;
          if (first.left() > 0) break;
          freed += cost_of(first);
          memory += memory_of(first);
          lines.pop_front();
        }
        {
          std::lock_guard guard(lock_);
          freed = std::min(freed, waiting_);
          waiting_ -= freed;
          memory = std::min(memory, held_out_);
          held_out_ -= memory;
          Holders::all().take(*this, memory);
          if (!over())
            stalled_since_.reset();
          else if (n > 0)
            stalled_since_ = Clock::now();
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
    co_await read_lines();
    Holders::all().take(*this, input_held_);
    input_held_ = 0;
    std::lock_guard guard(lock_);
    line_since_.reset();
  }

  // Reads into a piece of the connection's own and takes each line as it ends (see pieces.hpp).
  awaitable<void> read_lines_into(LongLine& line) {
    Piece piece;
    count_input(piece_cost);
    bool open = true;
    while (open) {
      if (!co_await room()) co_return;
      make_room(piece, line, [this, &line] {
        if (line.pieces.size() == 1) Holders::all().line_begun();
        count_input(piece_cost);
      });
      at_socket_ = true;
      auto [ec, n] = co_await stream_.async_read_some(asio::buffer(piece.room(), piece.room_left()), use_tuple);
      at_socket_ = false;
      if (ec) {
        // A client that went away is owed nothing more: what it asked for stops.
        if (ec != asio::error::eof || peer_gone()) cancel_all("the client closed the connection");
        break;
      }
      progressed();
      std::size_t scanned = piece.to;
      piece.to += n;
      for (;;) {
        const void* feed = std::memchr(piece.bytes.get() + scanned, '\n', piece.to - scanned);
        if (!feed) break;
        const std::size_t at = std::size_t(static_cast<const char*>(feed) - piece.bytes.get());
        const std::string_view end = piece.text(piece.from, at);
        bool went_on;
        if (line.empty())
          went_on = is_blank(end) || co_await take_line(end);
        else
          went_on = co_await take_long_line(line, end);
        piece.from = scanned = at + 1;
        if (!went_on) {
          open = false;
          break;
        }
        if (!co_await room()) co_return;
      }
      if (!open) break;
      const std::size_t unended = line.size + piece.unread();
      if (unended > longest_message) {
        abandon();
        co_return;
      }
      watch_line(unended > 0);
    }
    if (!initialized_) {
      abandon();
      co_return;
    }
    settle(true, false);
  }

  // Reads lines as they come; a long line not ended when the reading stops is no longer read.
  awaitable<void> read_lines() {
    LongLine line;
    co_await read_lines_into(line);
    if (!line.empty()) Holders::all().line_ended();
  }

  // What the reader holds counts among what the session holds.
  void count_input(std::size_t more) {
    input_held_ += more;
    Holders::all().add(*this, more);
  }
  void let_go_input(std::size_t less) {
    less = std::min(less, input_held_);
    input_held_ -= less;
    Holders::all().take(*this, less);
  }

  // A line not ended is watched, its time running from the last bytes of it that came.
  void watch_line(bool unended) {
    if (!unended && !line_started_) return;
    bool started = false;
    {
      std::lock_guard guard(lock_);
      if (!unended) {
        line_since_.reset();
      } else {
        started = !line_since_;
        line_since_ = Clock::now();
      }
    }
    line_started_ = unended;
    if (started) over_.notify();
  }

  // One line taken and, when it waits for nothing, answered, before the next is read. A long line or
  // a batch is taken on the longer or the large executor by its size, the reader waiting for it there
  // while the stream's thread serves the other sessions; a call of it that waits for nothing runs there
  // as a task of its own.
  awaitable<bool> take_line(std::string_view line) {
    if (line.size() <= small_line && !(initialized_ && is_array_line(line))) {
      if (!take(line)) co_return false;
      co_await answer_left_at_once();
      co_return true;
    }
    lane_ = line.size() <= long_line ? longer_ : large_;
    co_return co_await runtime::run_on(lane_, [this, line] { return take_elsewhere(line); });
  }

  // A line of several pieces, ending with `end`: its pieces are joined and let go where it is taken.
  awaitable<bool> take_long_line(LongLine& pieces, std::string_view end) {
    LongLine taken = std::move(pieces);
    pieces = LongLine{};
    struct Ended {
      ~Ended() { Holders::all().line_ended(); }
    } ended;
    lane_ = taken.size + end.size() <= long_line ? longer_ : large_;
    co_return co_await runtime::run_on(lane_, [this, &taken, end] {
      // The text counts as it is copied, and each piece no longer once it is.
      std::string text;
      taken.join_into(text, end, [this](std::size_t copied) {
        count_input(copied);
        let_go_input(piece_cost);
      });
      count_input(end.size());
      const std::size_t joined = text.size();
      const bool went_on = is_blank(text) || take_elsewhere(text);
      text = std::string();
      let_go_input(joined);
      return went_on;
    });
  }

  // A line taken off the stream's thread, a call of it that waits for nothing as a task of its own.
  bool take_elsewhere(std::string_view line) {
    if (!take(line)) return false;
    if (at_once_) {
      AtOnce call = std::move(*at_once_);
      at_once_.reset();
      start(std::move(call.id), std::move(call.call), answer_alone());
    }
    return true;
  }

  // Where the answer of a message on a line of its own goes.
  Reply answer_alone() {
    return [self = shared_from_this()](std::optional<Outgoing> answer) {
      if (!answer) return;
      answer->tail += '\n';
      self->send(std::move(*answer));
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
    send(outgoing_of(taken.id, outcome ? std::move(*outcome) : quorvel::core::fail(CallError{-32603, "Internal error"})));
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
    if (answers_at_once(server_, call)) return AtOnce{Json(*id), std::move(call)};
    start(Json(*id), std::move(call), reply);
    return std::nullopt;
  }

  // A call: a task of its own on a strand of its own, bound to the signal that a cancellation of its id
  // emits. A call that waits runs on the pool; one of a batch or a long line that answers at once runs
  // on the executor that took its line, never on the stream's thread.
  void start(Json id, Call call, Reply reply) {
    const bool at_once = answers_at_once(server_, call);
    auto running = std::make_shared<Running>(asio::make_strand(at_once ? lane_ : requests_));
    std::string key = key_of(id);
    {
      std::lock_guard guard(lock_);
      // A line taken elsewhere as the connection closed starts nothing: its server may be gone.
      if (closed_) return;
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
      reply(answer_of(id, outcome ? std::move(*outcome) : quorvel::core::fail(CallError{-32603, "Internal error"})));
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
    greeted_.store(true);
    const std::string version = server_.state() ? server_.state()->app_version : std::string();
    send(line_of(*id, mcp_get_info(version, *peer_.protocol_version)));
    return true;
  }

  Server server_;
  ipc::Connection stream_;
  std::optional<AtOnce> at_once_;  // left by take() for read() to answer
  asio::any_io_executor requests_;
  asio::any_io_executor large_;
  asio::any_io_executor longer_;
  asio::any_io_executor lane_;  // where the line being taken is taken, set before it is
  runtime::WakeSignal wake_;
  runtime::WakeSignal drained_;  // the writer sent something
  runtime::WakeSignal over_;     // a deadline began, the sessions' sum turned, or the session ended
  asio::steady_timer stall_timer_;  // the watch's, on the stream's executor
  asio::steady_timer pause_timer_;  // the reader's, while it waits for room
  Peer peer_;  // set by the handshake, before any request task exists; only read afterwards
  bool initialized_ = false;
  std::atomic<bool> greeted_{false};  // initialized_, for the watch
  std::atomic<bool> making_room_{false};  // chosen to be closed for a new connection
  const Clock::time_point opened_ = Clock::now();
  std::size_t input_held_ = 0;  // the reader's pieces and line, counted among what the session holds
  bool line_started_ = false;   // the reader's: a line not ended is counted and watched
  bool at_socket_ = false;      // the reader waits for bytes, not for room or for a line's work
  Clock::time_point looked_at_budget_;  // the watch's: when it last found others to close first

  std::mutex lock_;
  std::deque<Outgoing> outbox_;
  std::size_t waiting_ = 0;  // what outbox_ and the lines the writer holds cost
  std::size_t held_out_ = 0;  // the same lines' share of the sessions' holding
  // While waiting_ > most_waiting: when the client last took some of it, or when it went past.
  std::optional<Clock::time_point> stalled_since_;
  std::optional<Clock::time_point> line_since_;  // while a line is read but not ended: its last bytes
  bool ended_ = false;  // the writer has ended
  bool closed_ = false;
  bool reading_ = true;
  bool writing_ = false;  // the writer holds lines it is sending
  int in_flight_ = 0;
  std::multimap<std::string, std::shared_ptr<Running>> running_;  // by the key of their ids
};

}  // namespace

Bounds& bounds() {
  static Bounds kept;
  return kept;
}

bool Connections::enter(const void* key, Open open) {
  std::lock_guard guard(lock_);
  if (closing_) return false;
  open_.emplace_back(key, std::move(open));
  return true;
}

bool Connections::close_longest_idle() {
  std::function<void()> close;
  {
    std::lock_guard guard(lock_);
    Clock::time_point longest = Clock::now() - bounds().idle;
    for (const auto& [key, open] : open_) {
      const auto since = open.idle_since();
      if (since && *since <= longest) {
        longest = *since;
        close = open.close_idle;
      }
    }
  }
  if (!close) return false;
  close();
  return true;
}

void Connections::leave(const void* key) {
  std::lock_guard guard(lock_);
  std::erase_if(open_, [key](const auto& entry) { return entry.first == key; });
}

void Connections::close_all() {
  std::vector<std::function<void()>> closing;
  {
    std::lock_guard guard(lock_);
    closing_ = true;
    for (const auto& entry : open_) closing.push_back(entry.second.close);
  }
  for (const auto& close : closing) close();
}

awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests,
                                 asio::any_io_executor large, asio::any_io_executor longer,
                                 std::shared_ptr<Connections> connections) {
  auto session = std::make_shared<Session>(std::move(server), std::move(stream), std::move(requests),
                                           std::move(large), std::move(longer));
  struct Leaving {
    std::shared_ptr<Connections> connections;
    const void* key;
    ~Leaving() {
      if (connections) connections->leave(key);
    }
  } leaving{nullptr, session.get()};
  if (connections) {
    Connections::Open open{
        .close = [kept = std::weak_ptr(session)] {
          if (auto session = kept.lock()) session->close();
        },
        .idle_since = [kept = std::weak_ptr(session)]() -> std::optional<Clock::time_point> {
          if (auto session = kept.lock()) return session->idle_since();
          return std::nullopt;
        },
        .close_idle = [kept = std::weak_ptr(session)] {
          if (auto session = kept.lock()) session->close_idle();
        }};
    if (!connections->enter(session.get(), std::move(open))) co_return;
    leaving.connections = std::move(connections);
  }
  co_await session->run();
}

}  // namespace quorvel::mcp
