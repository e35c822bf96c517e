#include "mcp/session_parts.hpp"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "mcp/held.hpp"
#include "mcp/outgoing.hpp"

namespace quorvel::mcp::session_parts {

// Everything the writer still has to send, and when it may stop.
// Any thread. When nothing is queued or being written, the line goes straight to the socket from the
// calling thread, so that a small answer costs no hand-over to the writer; the writer takes only
// what the socket would not take at once.
void Session::send(std::string line) { send(Outgoing{std::move(line)}); }

void Session::send(Outgoing line) {
  Queued queued;
  {
    std::lock_guard guard(lock_);
    if (closed_) return;
    queued = queue(line);
  }
  tell_writer(queued);
}

// The runs of one line, one after another with nothing of another answer between them.
void Session::send(std::vector<Outgoing> runs) {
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

// Under lock_: the line written at once if nothing waits before it, and what is left of it queued
// at its cost.
Session::Queued Session::queue(Outgoing& line) {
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

void Session::tell_writer(Queued queued) {
  if (queued.waits) wake_.notify();
  if (queued.went_over) over_.notify();
}

void Session::budget_turned() {
  drained_.notify();
  over_.notify();
}

// Says why before a close, as far as the socket takes it without waiting, unless an answer is
// partly sent: the line would land inside it.
void Session::tell(const std::string& line) {
  std::lock_guard guard(lock_);
  if (writing_ || !outbox_.empty()) return;
  (void)::send(stream_.native_handle(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Writes what the socket takes without waiting; the caller holds lock_. An error leaves the rest to
// the writer, whose own write then fails and ends the session.
void Session::write_now(Outgoing& line) {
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
void Session::settle(bool reading_ended, bool request_ended) {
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
void Session::abandon() {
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
void Session::end_watch() {
  {
    std::lock_guard guard(lock_);
    ended_ = true;
  }
  over_.notify();
  stall_timer_.cancel();
}

// Sends what waits a piece at a time, as the socket takes it: each piece the client takes counts as
// its progress, and each line sent whole is let go at once.
awaitable<void> Session::write() {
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

}  // namespace quorvel::mcp::session_parts
