#pragma once
// What the MCP connections hold together: each connection's share (its reading buffer, the pieces of
// a line not ended, the answers and batches waiting for it) and their sum against
// bounds().held_in_all, with when each last moved bytes, so that past the bound the connections
// holding most are read no further and those standing still closed first. Text the process keeps
// for as long as it runs (the tools' listings) is counted once, however many connections send it.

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
  // Bytes came from the client or went to it.
  void progressed() { progressed_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed); }
  Clock::time_point last_progress() const {
    return Clock::time_point(Clock::duration(progressed_.load(std::memory_order_relaxed)));
  }

 protected:
  // The sum went past its bound or came back under it; under the holders' lock, from any thread.
  virtual void budget_turned() = 0;

 private:
  friend class Holders;
  std::atomic<std::size_t> held_{0};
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
  // Whether the sum has fallen far enough from its highest to give memory back; if so, from here.
  bool fell();

  std::mutex lock_;
  std::vector<Holder*> members_;
  std::vector<const char*> kept_;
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
