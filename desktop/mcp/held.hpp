#pragma once
// What the MCP connections hold together: each connection's share (its reading buffer, the pieces of
// a line not ended, the answers and batches waiting for it) and their sum against
// bounds().held_in_all, with when each last moved bytes, so that past the bound the connections
// holding most are read no further and those standing still closed first. Text the process keeps
// for as long as it runs (the tools' listings) is counted once, however many connections send it.
// Beside the sum, the room the calls running have taken for their answers: a call starts only while
// both leave room for it, else its connection waits in line for room.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

namespace quorvel::mcp {

using Clock = std::chrono::steady_clock;

// What a connection's reading buffer costs; every connection holds one from its start.
inline constexpr std::size_t piece_size = std::size_t(64) << 10;
inline constexpr std::size_t piece_cost = piece_size + 16;

// One connection's share of what the connections together hold.
class Holder {
 public:
  virtual ~Holder() = default;
  std::size_t holding() const { return held_.load(std::memory_order_relaxed); }
  // The part of it that is answers still being made (a batch's, until its last call ends): what the
  // client asked for and waits for, which never makes it one to close.
  std::size_t making() const { return making_.load(std::memory_order_relaxed); }
  // Bytes came from the client or went to it.
  void progressed() { progressed_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
  Clock::time_point last_progress() const {
    return Clock::time_point(Clock::duration(progressed_.load(std::memory_order_relaxed)));
  }

 protected:
  // The sum went past its bound or came back under it; under the holders' lock, from any thread.
  virtual void budget_turned() = 0;
  // Room was given back while this holder waited in line for it; under the holders' lock, from any
  // thread.
  virtual void room_freed() = 0;

 private:
  friend class Holders;
  std::atomic<std::size_t> held_{0};
  std::atomic<std::size_t> making_{0};
  std::atomic<Clock::rep> progressed_{Clock::now().time_since_epoch().count()};
};

// Every connection's holding and their sum. Any thread.
class Holders {
 public:
  static Holders& all();

  void enter(Holder& holder);
  void leave(Holder& holder);
  void add(Holder& holder, std::size_t bytes);
  void take(Holder& holder, std::size_t bytes);
  // The same for answers still being made.
  void add_making(Holder& holder, std::size_t bytes);
  void take_making(Holder& holder, std::size_t bytes);

  // Takes room for a call's answer of about `bytes`: granted in turn while the sum and the room taken
  // leave it under the low mark; past it, to the holder first in line once it runs nothing else, and
  // to that one alone until it settles, so that the line always moves. A holder refused waits in line
  // and hears room_freed() as room comes back.
  bool reserve(Holder& holder, std::size_t bytes, bool runs_nothing);
  void unreserve(std::size_t bytes);
  // The holder no longer waits for room among all (it waits for its client, or closed).
  void leave_line(Holder& holder);
  // The holder runs nothing and has nothing waiting to start: it is out of line and no longer the one
  // let past the room.
  void settled(Holder& holder);
  std::size_t reserved() const { return reserved_.load(std::memory_order_relaxed); }
  // A text kept for the life of the process, counted the first time any connection holds it.
  void count_kept(std::string_view text);
  // A line longer than a piece is being read, or no longer is.
  void line_begun();
  void line_ended();

  bool over() const { return over_.load(std::memory_order_relaxed); }
  std::size_t total() const { return total_.load(std::memory_order_relaxed); }
  Clock::time_point over_since();

  // While over: what a connection may hold and still be read, an equal part of the low mark.
  std::size_t fair_share();

  // Whether closing this holder is needed to come back under the low mark: those that stood still
  // longer with more held (bytes beyond the reading buffer × the time since they last moved bytes)
  // do not hold the excess between them. One that moved bytes within bounds().progress is never
  // chosen, however much it holds, but counts among those before it.
  bool among_stillest(const Holder& holder);

 private:
  static std::size_t low_mark();
  void turn();
  // Tells those in line that room came back, once the sum and the room taken are under the low mark;
  // the caller holds lock_.
  void wake_line();
  // Whether the sum has fallen far enough from its highest to give memory back; if so, from here.
  bool fell();

  std::mutex lock_;
  std::vector<Holder*> members_;
  std::vector<const char*> kept_;
  std::vector<Holder*> line_;  // waiting for room, the first first
  std::atomic<std::size_t> reserved_{0};
  std::atomic<std::size_t> waiting_{0};  // line_'s length, looked at without the lock
  std::atomic<Holder*> favoured_{nullptr};  // let past the room until it settles
  std::atomic<std::size_t> total_{0};
  // The highest the sum has been since memory was last given back.
  std::atomic<std::size_t> high_{0};
  std::atomic<bool> over_{false};
  std::atomic<int> long_lines_{0};
  Clock::time_point over_since_;
};

// What the sessions together hold now, as held_in_all counts it.
std::size_t held_together();

// Returns the memory freed by the process's sessions to the system soon, once for requests that come
// together.
void give_back_memory();

}  // namespace quorvel::mcp
