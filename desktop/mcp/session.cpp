#include "mcp/session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "mcp/held.hpp"
#include "mcp/info.hpp"
#include "mcp/outgoing.hpp"
#include "mcp/pieces.hpp"
#include "mcp/reading.hpp"
#include "mcp/requests.hpp"
#include "runtime/blocking.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"

namespace quorvel::mcp {

namespace {

using Json = json::Value;
using namespace asio::experimental::awaitable_operators;

// Where the answer of one message goes: its answer object's text, without the line feed, or nothing
// (a notification, a cancelled request). Each message of a batch reports exactly once, so that the
// batch knows when it is whole.
using Reply = std::function<void(std::optional<Outgoing> answer)>;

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

// A call read and checked, waiting for room to start, and then running.
struct Admitted {
  Json id;
  Call call;
  Reply reply;
  std::shared_ptr<Batch> batch;  // the batch it answers in, if any
  std::shared_ptr<Running> running;
  std::size_t room = 0;      // the room its answer is expected to take
  std::size_t reserved = 0;  // what it took of the room among all sessions' while it runs (a batch takes its own)
};

// The room a call is given for its answer before it starts: about what its tool's answers have cost
// of late, a mebibyte before its first, and no less than a small answer's.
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

// How much of a long line one turn of its reading takes before the reader looks at its bounds again.
constexpr std::size_t long_line_burst = std::size_t(1) << 20;

long long ms_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

class Session : public Holder, public std::enable_shared_from_this<Session> {
 public:
  Session(Server server, ipc::Connection stream, asio::any_io_executor requests,
          asio::any_io_executor past_a_mebibyte, asio::any_io_executor up_to_a_mebibyte)
      : server_(std::move(server)), stream_(std::move(stream)), requests_(std::move(requests)),
        past_a_mebibyte_(past_a_mebibyte ? std::move(past_a_mebibyte) : requests_),
        up_to_a_mebibyte_(up_to_a_mebibyte ? std::move(up_to_a_mebibyte) : past_a_mebibyte_), lane_(past_a_mebibyte_),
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

  // Since when the connection has been still, if it is and is not already chosen to make room: no
  // call running or waiting to start, no line being worked on, and no line ended nor anything taken
  // by its client since then. Any thread.
  std::optional<Clock::time_point> still_since() {
    if (making_room_.load()) return std::nullopt;
    return still_now();
  }

  // Closes the connection to make room for a new one, from any thread, unless it is no longer still.
  void close_still() {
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

 private:
  std::optional<Clock::time_point> still_now() {
    if (taking_.load()) return std::nullopt;
    std::lock_guard guard(lock_);
    if (closed_ || in_flight_ > 0) return std::nullopt;
    return Clock::time_point(Clock::duration(moved_.load(std::memory_order_relaxed)));
  }

  // A line ended or the client took bytes: the connection is moving.
  void moved() { moved_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }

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

  // Room for answers came back while a call here waited in line for it.
  void room_freed() override {
    if (room_told_.exchange(true)) return;
    asio::post(stream_.get_executor(), [session = weak_from_this()] {
      if (auto self = session.lock()) {
        self->room_told_.store(false);
        self->start_what_fits();
      }
    });
  }

  // How often a reader paused looks whether its client is still there.
  static constexpr auto peer_looked_at = std::chrono::seconds(1);

  // Whether the reader may take the next line: few enough answers wait, the sessions together leave
  // this one its part, and every call read so far has started, with room to start one more. The
  // caller holds lock_.
  bool may_read() const {
    return !over() && !held_back() && admitted_.empty() && running_now_ < bounds().calls_at_once;
  }

  // The reader's pause until it may read: true then, false once the session closed. The time a line
  // was paused so is not counted against its deadline.
  awaitable<bool> room() {
    std::optional<Clock::time_point> paused;
    for (;;) {
      {
        std::lock_guard guard(lock_);
        if (closed_) co_return false;
        if (may_read()) {
          if (paused && line_since_) *line_since_ += Clock::now() - *paused;
          co_return true;
        }
        if (!paused) paused = Clock::now();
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
    if (Holders::all().over() && holding() - std::min(holding(), making()) > piece_cost)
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
                     "closed an MCP connection whose line did not end within its time", context);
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
                     "closed the MCP connection still the longest to make room for a new one", context);
        tell(made_room_line());
        break;
    }
    abandon();
  }

  // Says why before a close, as far as the socket takes it without waiting, unless an answer is
  // partly sent: the line would land inside it.
  void tell(const std::string& line) {
    std::lock_guard guard(lock_);
    if (writing_ || !outbox_.empty()) return;
    (void)::send(stream_.native_handle(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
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
      moved();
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
    std::deque<Admitted> unstarted;
    // What it held goes back to the system as it is let go.
    if (holding() > piece_cost) give_back_memory();
    {
      std::lock_guard guard(lock_);
      closed_ = true;
      dropped.swap(outbox_);
      unstarted.swap(admitted_);
      for (const auto& call : unstarted) forget(call);
      in_flight_ -= int(unstarted.size());
      Holders::all().take(*this, held_out_);
      held_out_ = 0;
      waiting_ = 0;
      stalled_since_.reset();
      line_since_.reset();
    }
    dropped.clear();
    unstarted.clear();
    Holders::all().settled(*this);
    cancel_all("the connection closed");
    error_code ignored;
    // A long line's own descriptor of the connection meets its end too.
    stream_.shutdown(asio::socket_base::shutdown_both, ignored);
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
        if (n > 0) {
          progressed();
          moved();
        }
        std::size_t freed = 0;
        std::size_t memory = 0;
        bool waits_to_start = false;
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
          waits_to_start = !admitted_.empty();
        }
        // What was sent may leave room for a call to start.
        if (waits_to_start) start_what_fits();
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
      Came came;
      at_socket_ = true;
      if (!line.empty() && reads_elsewhere()) {
        // The rest of a line longer than a piece is read off the sockets' thread, a burst at a time.
        came = co_await asio::co_spawn(long_reader_->reader.get_executor(), read_elsewhere(piece, line),
                                       asio::use_awaitable);
      } else {
        make_room(piece, line, [this, &line] { fresh_piece(line); });
        auto [ec, n] = co_await stream_.async_read_some(asio::buffer(piece.room(), piece.room_left()), use_tuple);
        came = {ec, piece.to};
        if (!ec) {
          progressed();
          piece.to += n;
        }
      }
      at_socket_ = false;
      if (came.ec) {
        // A client that went away is owed nothing more: what it asked for stops.
        if (came.ec != asio::error::eof || peer_gone()) cancel_all("the client closed the connection");
        break;
      }
      std::size_t scanned = came.scanned;
      bool ended = false;
      for (;;) {
        const void* feed = std::memchr(piece.bytes.get() + scanned, '\n', piece.to - scanned);
        if (!feed) break;
        const std::size_t at = std::size_t(static_cast<const char*>(feed) - piece.bytes.get());
        const std::string_view end = piece.text(piece.from, at);
        bool went_on;
        if (line.empty())
          went_on = is_blank(end) || co_await take_line(end);
        else {
          went_on = co_await take_long_line(line, end);
          long_reader_.reset();
        }
        piece.from = scanned = at + 1;
        ended = true;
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
      watch_line(unended > 0, ended);
    }
    if (!initialized_) {
      abandon();
      co_return;
    }
    settle(true, false);
  }

  // What a read brought: its error, and where in the piece the bytes not yet looked at for a line feed
  // begin.
  struct Came {
    error_code ec;
    std::size_t scanned = 0;
  };

  // A piece more is read into for the line not ended.
  void fresh_piece(const LongLine& line) {
    if (line.pieces.size() == 1) Holders::all().line_begun();
    count_input(piece_cost);
  }

  // A line longer than a piece is read through a descriptor of its own on long_line_reading(), so that
  // the sockets' thread does not even wait for its bytes; a few such lines at once, the others on
  // the sockets' thread as before. The descriptor is let go once the line ends.
  struct LongReader {
    explicit LongReader(int fd) : reader(long_line_reading().get_executor(), fd) {
      readers.fetch_add(1, std::memory_order_relaxed);
    }
    ~LongReader() { readers.fetch_sub(1, std::memory_order_relaxed); }
    asio::posix::stream_descriptor reader;
    static inline std::atomic<int> readers{0};
  };
  static constexpr int most_long_readers = 64;

  bool reads_elsewhere() {
    if (long_reader_) return true;
    if (LongReader::readers.load(std::memory_order_relaxed) >= most_long_readers) return false;
    const int fd = ::fcntl(stream_.native_handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return false;
    long_reader_.emplace(fd);
    return true;
  }

  // Reads a long line's bytes off the sockets' thread until its end comes, the client ends, or the
  // reader must look at its room and deadlines again.
  awaitable<Came> read_elsewhere(Piece& piece, LongLine& line) {
    std::size_t burst = 0;
    for (;;) {
      make_room(piece, line, [this, &line] { fresh_piece(line); });
      const std::size_t from = piece.to;
      auto [ec, n] = co_await long_reader_->reader.async_read_some(asio::buffer(piece.room(), piece.room_left()),
                                                                   use_tuple);
      if (ec) co_return Came{ec, from};
      progressed();
      piece.to += n;
      burst += n;
      // Past its end, a burst's worth, the most a line may be, or the connection's part of what all
      // may hold, the reader looks at its bounds again.
      if (std::memchr(piece.bytes.get() + from, '\n', n) || burst >= long_line_burst ||
          line.size + piece.unread() > longest_message || held_back())
        co_return Came{{}, from};
    }
  }

  // Reads lines as they come; a long line not ended when the reading stops is no longer read.
  awaitable<void> read_lines() {
    LongLine line;
    co_await read_lines_into(line);
    long_reader_.reset();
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

  // A line not ended is watched, its time running from its first bytes (`fresh`: those after a line
  // that ended, or the first that came).
  void watch_line(bool unended, bool fresh) {
    if (!unended && !line_started_) return;
    bool started = false;
    {
      std::lock_guard guard(lock_);
      if (!unended) {
        line_since_.reset();
      } else if (!line_since_ || fresh) {
        started = true;
        line_since_ = Clock::now();
      }
    }
    line_started_ = unended;
    if (started) over_.notify();
  }

  // One line taken and, when it waits for nothing, answered, before the next is read. A long line or
  // a batch is taken on the executor for its size, the reader waiting for it there
  // while the stream's thread serves the other sessions; a call of it that waits for nothing runs there
  // as a task of its own.
  awaitable<bool> take_line(std::string_view line) {
    if (line.size() <= small_line && !(initialized_ && is_array_line(line))) {
      if (!take(line)) co_return false;
      co_await answer_left_at_once();
      co_return true;
    }
    lane_ = line.size() <= long_line ? up_to_a_mebibyte_ : past_a_mebibyte_;
    Taking taking(taking_);
    co_return co_await runtime::run_on(lane_, [this, line] { return take_elsewhere(line); });
  }

  // While a line is worked on elsewhere, its connection is not one to close for room.
  struct Taking {
    explicit Taking(std::atomic<bool>& flag) : flag(flag) { flag.store(true); }
    ~Taking() { flag.store(false); }
    std::atomic<bool>& flag;
  };

  // A line of several pieces, ending with `end`: its pieces are joined and let go where it is taken.
  awaitable<bool> take_long_line(LongLine& pieces, std::string_view end) {
    LongLine taken = std::move(pieces);
    pieces = LongLine{};
    struct Ended {
      ~Ended() { Holders::all().line_ended(); }
    } ended;
    lane_ = taken.size + end.size() <= long_line ? up_to_a_mebibyte_ : past_a_mebibyte_;
    Taking taking(taking_);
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
      } else if (auto at_once = answer(std::move(messages[i].message), std::move(messages[i].fault), reply, false, batch)) {
        start(std::move(at_once->id), std::move(at_once->call), std::move(reply), batch);
      }
    }
    start_what_fits();
  }

  // One message, answered through reply exactly once; except a call that waits for nothing, which is
  // handed back to be answered by the caller, and the listing asked on a line of its own (alone),
  // which is sent here.
  std::optional<AtOnce> answer(Json message, std::optional<std::string> fault, const Reply& reply, bool alone,
                               const std::shared_ptr<Batch>& batch = {}) {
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
    start(Json(*id), std::move(call), reply, batch);
    return std::nullopt;
  }

  // A call: a task of its own on a strand of its own, bound to the signal that a cancellation of its id
  // emits, once there is room for it. A call that waits runs on the pool; one of a batch or a long
  // line that answers at once runs on the executor that took its line, never on the stream's thread.
  void start(Json id, Call call, Reply reply, std::shared_ptr<Batch> batch = {}) {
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
  bool room_here(std::size_t room) const {
    if (over()) return false;
    return running_now_ == 0 || waiting_ + std::min(room, most_waiting) <= most_waiting;
  }

  // Starts the calls waiting, in the order they came, while they fit: fewer than calls_at_once
  // running, room beside this client's answers, and room among all the sessions' (else the session
  // waits in line for it). A call cancelled, or of a batch already too large, ends unstarted. Any
  // thread.
  void start_what_fits() {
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
  void forget(const Admitted& call) {
    auto [from, to] = running_.equal_range(key_of(call.id));
    for (auto it = from; it != to; ++it)
      if (it->second == call.running) {
        running_.erase(it);
        break;
      }
  }

  // A call that ends without running: cancelled before it started, or of a batch that is answered
  // by its refusal anyway.
  void end_unstarted(Admitted& call) {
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

  void run(Admitted admitted) {
    auto running = admitted.running;
    const bool at_once = answers_at_once(server_, admitted.call);
    auto task = [self = shared_from_this(), admitted = std::move(admitted)]() mutable -> awaitable<void> {
      const auto started = std::chrono::steady_clock::now();
      // The call itself goes to the tool; its name and route stay for its end.
      Call call = std::move(admitted.call);
      admitted.call.name = call.name;
      admitted.call.route = call.route;
      std::optional<CallResult> outcome;
      try {
        outcome = co_await make_call(self->server_, std::move(call), self->peer_);
      } catch (const std::exception& e) {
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
  void finish(Admitted& call, std::chrono::steady_clock::time_point started, std::optional<CallResult> outcome) {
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
      Outgoing answer = answer_of(call.id, outcome ? std::move(*outcome) : quorvel::core::fail(CallError{-32603, "Internal error"}));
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
  asio::any_io_executor past_a_mebibyte_;   // lines past long_line
  asio::any_io_executor up_to_a_mebibyte_;  // the others off the stream's thread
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
  int in_flight_ = 0;  // the calls admitted, started or not, that have not ended
  std::multimap<std::string, std::shared_ptr<Running>> running_;  // by the key of their ids
  std::deque<Admitted> admitted_;  // read, waiting for room to start
  std::size_t running_now_ = 0;    // the calls started and not ended
  bool in_line_ = false;           // waiting for room among all the sessions'
  std::atomic<bool> room_told_{false};  // a start after room came back is on its way
  std::atomic<Clock::rep> moved_{Clock::now().time_since_epoch().count()};  // a line ended or bytes were taken
  std::atomic<bool> taking_{false};  // a line is worked on off the stream's thread
  std::optional<LongReader> long_reader_;  // the reader's, while it reads a long line elsewhere
};

}  // namespace

awaitable<void> serve_connection(Server server, ipc::Connection stream, asio::any_io_executor requests,
                                 asio::any_io_executor past_a_mebibyte, asio::any_io_executor up_to_a_mebibyte,
                                 std::shared_ptr<Connections> connections) {
  auto session = std::make_shared<Session>(std::move(server), std::move(stream), std::move(requests),
                                           std::move(past_a_mebibyte), std::move(up_to_a_mebibyte));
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
        .still_since = [kept = std::weak_ptr(session)]() -> std::optional<Clock::time_point> {
          if (auto session = kept.lock()) return session->still_since();
          return std::nullopt;
        },
        .close_still = [kept = std::weak_ptr(session)] {
          if (auto session = kept.lock()) session->close_still();
        }};
    if (!connections->enter(session.get(), std::move(open))) co_return;
    leaving.connections = std::move(connections);
  }
  co_await session->run();
}

}  // namespace quorvel::mcp
