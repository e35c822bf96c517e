#include "mcp/session_parts.hpp"

#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include <boost/asio/use_awaitable.hpp>

#include "mcp/held.hpp"
#include "mcp/pieces.hpp"
#include "mcp/reading.hpp"
#include "mcp/requests.hpp"
#include "runtime/blocking.hpp"

namespace quorvel::mcp::session_parts {

using namespace asio::experimental::awaitable_operators;

namespace {

// How much of a long line one turn of its reading takes before the reader looks at its bounds again.
constexpr std::size_t long_line_burst = std::size_t(1) << 20;

}  // namespace

// Whether the reader may take the next line: few enough answers wait, the sessions together leave
// this one its part, and every call read so far has started, with room to start one more. The
// caller holds lock_.
bool Session::may_read() const {
  return !over() && !held_back() && admitted_.empty() && running_now_ < bounds().calls_at_once;
}

// The reader's pause until it may read: true then, false once the session closed. The time a line
// was paused so is not counted against its deadline.
awaitable<bool> Session::room() {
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

// Whether the client closed its end altogether, not only its writing half: after the end of what
// it sends, a client that still reads is answered.
bool Session::peer_gone() {
  pollfd p{stream_.native_handle(), POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLHUP | POLLERR)) != 0;
}

awaitable<void> Session::read() {
  co_await read_lines();
  Holders::all().take(*this, input_held_);
  input_held_ = 0;
  std::lock_guard guard(lock_);
  line_since_.reset();
}

// Reads into a piece of the connection's own and takes each line as it ends (see pieces.hpp).
awaitable<void> Session::read_lines_into(LongLine& line) {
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

// A piece more is read into for the line not ended.
void Session::fresh_piece(const LongLine& line) {
  if (line.pieces.size() == 1) Holders::all().line_begun();
  count_input(piece_cost);
}

bool Session::reads_elsewhere() {
  if (long_reader_) return true;
  if (LongReader::readers.load(std::memory_order_relaxed) >= most_long_readers) return false;
  const int fd = ::fcntl(stream_.native_handle(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return false;
  long_reader_.emplace(fd);
  return true;
}

// Reads a long line's bytes off the sockets' thread until its end comes, the client ends, or the
// reader must look at its room and deadlines again.
awaitable<Session::Came> Session::read_elsewhere(Piece& piece, LongLine& line) {
  std::size_t burst = 0;
  for (;;) {
    make_room(piece, line, [this, &line] { fresh_piece(line); });
    const std::size_t from = piece.to;
    auto [ec, n] =
        co_await long_reader_->reader.async_read_some(asio::buffer(piece.room(), piece.room_left()), use_tuple);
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
awaitable<void> Session::read_lines() {
  LongLine line;
  co_await read_lines_into(line);
  long_reader_.reset();
  if (!line.empty()) Holders::all().line_ended();
}

// What the reader holds counts among what the session holds.
void Session::count_input(std::size_t more) {
  input_held_ += more;
  Holders::all().add(*this, more);
}

void Session::let_go_input(std::size_t less) {
  less = std::min(less, input_held_);
  input_held_ -= less;
  Holders::all().take(*this, less);
}

// A line not ended is watched, its time running from its first bytes (`fresh`: those after a line
// that ended, or the first that came).
void Session::watch_line(bool unended, bool fresh) {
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
//
// A call on a short line that waits for nothing is made here, in this frame, before the next line is
// taken: no task, strand or hand-over, and its answer leaves before anything read after it. Its tool
// never suspends, so nothing else can be read meanwhile, nor a cancellation reach it.
awaitable<bool> Session::take_line(std::string_view line) {
  if (line.size() <= small_line && !(initialized_ && is_array_line(line))) {
    if (!take(line)) co_return false;
    if (!at_once_) co_return true;
    AtOnce taken = std::move(*at_once_);
    at_once_.reset();
    std::optional<CallResult> outcome;
    try {
      co_await make_call_into(server_, taken.call, peer_, outcome);
    } catch (const std::exception& e) {
      outcome.reset();
      failed_at_once(e);
    }
    answered_at_once(taken, outcome);
    co_return true;  // the call, its arguments and its message go after its answer
  }
  lane_ = line.size() <= long_line ? up_to_a_mebibyte_ : past_a_mebibyte_;
  Taking taking(taking_);
  co_return co_await runtime::run_on(lane_, [this, line] { return take_elsewhere(line); });
}

// A line of several pieces, ending with `end`: its pieces are joined and let go where it is taken.
awaitable<bool> Session::take_long_line(LongLine& pieces, std::string_view end) {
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

}  // namespace quorvel::mcp::session_parts
