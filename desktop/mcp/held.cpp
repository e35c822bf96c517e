#include "mcp/held.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "base/memory.hpp"
#include "mcp/connections.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

namespace {

// Once the sum has fallen this far from its highest, what was let go goes back to the system.
constexpr std::size_t given_back_after = std::size_t(4) << 20;

// What a connection past the bound may still hold and be read, however many share the low mark.
constexpr std::size_t least_share = 2 * piece_cost;

}  // namespace

Holders& Holders::all() {
  // Never destroyed: a session may end while the process exits.
  static Holders& holders = *new Holders;
  return holders;
}

void Holders::enter(Holder& holder) {
  std::lock_guard guard(lock_);
  members_.push_back(&holder);
}

void Holders::leave(Holder& holder) {
  take_making(holder, holder.making());
  take(holder, holder.holding());
  {
    std::lock_guard guard(lock_);
    std::erase(members_, &holder);
    std::erase(line_, &holder);
    waiting_.store(line_.size(), std::memory_order_relaxed);
    if (favoured_.load(std::memory_order_relaxed) == &holder) {
      favoured_.store(nullptr, std::memory_order_relaxed);
      wake_line();
    }
  }
  if (fell()) give_back_memory();
}

bool Holders::fell() {
  const std::size_t sum = total();
  std::size_t high = high_.load(std::memory_order_relaxed);
  return high > sum + given_back_after && high_.compare_exchange_strong(high, sum, std::memory_order_relaxed);
}

void Holders::line_begun() { long_lines_.fetch_add(1, std::memory_order_relaxed); }
void Holders::line_ended() { long_lines_.fetch_sub(1, std::memory_order_relaxed); }

void Holders::add(Holder& holder, std::size_t bytes) {
  if (bytes == 0) return;
  const std::size_t before = holder.held_.fetch_add(bytes, std::memory_order_relaxed);
  // Holding more than its buffer again: its standing still counts from here.
  if (before <= piece_cost) holder.progressed();
  const std::size_t sum = total_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  for (std::size_t high = high_.load(std::memory_order_relaxed);
       sum > high && !high_.compare_exchange_weak(high, sum, std::memory_order_relaxed);) {
  }
  if (!over_.load(std::memory_order_relaxed) && sum > bounds().held_in_all) turn();
}

void Holders::take(Holder& holder, std::size_t bytes) {
  if (bytes == 0) return;
  holder.held_.fetch_sub(bytes, std::memory_order_relaxed);
  const std::size_t sum = total_.fetch_sub(bytes, std::memory_order_relaxed) - bytes;
  // While a long line is read, what another let go is taken again soon, and giving it back would hold
  // up the sockets' thread behind the allocator's trims; a session's end gives back all the same.
  if (long_lines_.load(std::memory_order_relaxed) == 0 && fell()) give_back_memory();
  if (over_.load(std::memory_order_relaxed) && sum <= low_mark()) turn();
  if (waiting_.load(std::memory_order_relaxed) > 0) {
    std::lock_guard guard(lock_);
    wake_line();
  }
}

void Holders::add_making(Holder& holder, std::size_t bytes) {
  holder.making_.fetch_add(bytes, std::memory_order_relaxed);
  add(holder, bytes);
}

void Holders::take_making(Holder& holder, std::size_t bytes) {
  holder.making_.fetch_sub(bytes, std::memory_order_relaxed);
  take(holder, bytes);
}

bool Holders::reserve(Holder& holder, std::size_t bytes, bool runs_nothing) {
  std::lock_guard guard(lock_);
  // Those in line go in turn: one come later waits behind them even where the room would fit it.
  const bool turn = line_.empty() || line_.front() == &holder;
  const bool room = total() + reserved() + bytes <= low_mark();
  Holder* favoured = favoured_.load(std::memory_order_relaxed);
  // With no room, the first in line that runs nothing goes on past it, alone, until it settles: a
  // batch's answers wait for its last call, and batches begun would otherwise wait for each other.
  const bool past_room = !room && turn && runs_nothing && !favoured;
  if (favoured == &holder || (turn && room) || past_room) {
    if (past_room) favoured_.store(&holder, std::memory_order_relaxed);
    reserved_.fetch_add(bytes, std::memory_order_relaxed);
    if (!line_.empty() && line_.front() == &holder) {
      line_.erase(line_.begin());
      waiting_.store(line_.size(), std::memory_order_relaxed);
      // The next in line may fit in what is left.
      wake_line();
    }
    return true;
  }
  if (std::ranges::find(line_, &holder) == line_.end()) line_.push_back(&holder);
  waiting_.store(line_.size(), std::memory_order_relaxed);
  return false;
}

void Holders::unreserve(std::size_t bytes) {
  if (bytes == 0) return;
  reserved_.fetch_sub(bytes, std::memory_order_relaxed);
  if (waiting_.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard guard(lock_);
  wake_line();
}

void Holders::leave_line(Holder& holder) {
  std::lock_guard guard(lock_);
  if (std::ranges::find(line_, &holder) == line_.end()) return;
  std::erase(line_, &holder);
  waiting_.store(line_.size(), std::memory_order_relaxed);
  wake_line();
}

void Holders::settled(Holder& holder) {
  if (favoured_.load(std::memory_order_relaxed) != &holder && waiting_.load(std::memory_order_relaxed) == 0) return;
  std::lock_guard guard(lock_);
  std::erase(line_, &holder);
  waiting_.store(line_.size(), std::memory_order_relaxed);
  if (favoured_.load(std::memory_order_relaxed) == &holder) favoured_.store(nullptr, std::memory_order_relaxed);
  wake_line();
}

void Holders::wake_line() {
  // Only the first in line may start: it hears of every change, as it may start whenever it runs
  // nothing else.
  if (!line_.empty()) line_.front()->room_freed();
}

void Holders::count_kept(std::string_view text) {
  if (text.empty()) return;
  {
    std::lock_guard guard(lock_);
    if (std::ranges::find(kept_, text.data()) != kept_.end()) return;
    kept_.push_back(text.data());
  }
  const std::size_t sum = total_.fetch_add(text.size(), std::memory_order_relaxed) + text.size();
  if (!over_.load(std::memory_order_relaxed) && sum > bounds().held_in_all) turn();
}

Clock::time_point Holders::over_since() {
  std::lock_guard guard(lock_);
  return over_since_;
}

std::size_t Holders::fair_share() {
  std::size_t members;
  {
    std::lock_guard guard(lock_);
    members = std::max<std::size_t>(members_.size(), 1);
  }
  return std::max(least_share, low_mark() / members);
}

bool Holders::among_stillest(const Holder& holder) {
  std::lock_guard guard(lock_);
  const std::size_t sum = total();
  if (!over_ || sum <= low_mark()) return false;
  const auto now = Clock::now();
  // Answers still being made are what a client waits for: they never make a holder one to close.
  auto stillness = [&](const Holder& h) {
    const std::size_t held = h.holding() - std::min(h.holding(), h.making());
    if (held <= piece_cost) return 0.0;
    return double(held - piece_cost) * std::chrono::duration<double>(now - h.last_progress()).count();
  };
  if (now - holder.last_progress() < bounds().progress) return false;
  const double mine = stillness(holder);
  if (mine == 0) return false;
  // Those moving bytes count here too, though never closed: while they hold the excess, closing
  // what holds a little would not bring the sum down.
  std::size_t stiller = 0;
  for (const Holder* other : members_) {
    if (other == &holder) continue;
    const double theirs = stillness(*other);
    if (theirs > mine || (theirs == mine && theirs > 0 && other < &holder))
      stiller += other->holding() - std::min(other->holding(), other->making());
  }
  return stiller < sum - low_mark();
}

std::size_t Holders::low_mark() { return bounds().held_in_all / 8 * 7; }

// Past the bound or back under the low mark: each session hears of it.
void Holders::turn() {
  std::lock_guard guard(lock_);
  const std::size_t sum = total();
  if (!over_ && sum > bounds().held_in_all) {
    over_ = true;
    over_since_ = Clock::now();
  } else if (over_ && sum <= low_mark()) {
    over_ = false;
  } else {
    return;
  }
  for (Holder* member : members_) member->budget_turned();
}

std::size_t held_together() { return Holders::all().total(); }

// The allocator gives back what is freed while a GivingBack lives, and every arena's free pages when it
// ends: it lives from the first call until a moment after the last of a run of them, so that what
// is let go with them (sessions closing one after another) is given back too. It begins on the
// calling thread, before what the caller frees next: a thread's arena gives back its free top only as
// blocks are freed into it meanwhile, and the trims at the end leave those tops as they are.
void give_back_memory() {
  static std::atomic<bool> owed{false};
  if (owed.exchange(true)) return;
  // Never destroyed, as a session may end while the process exits.
  static auto& trimming = *new asio::thread_pool(1);
  static auto& soon = *new asio::steady_timer(trimming.get_executor());
  static auto& giving = *new std::unique_ptr<memory::GivingBack>;  // the trimming thread's
  auto begun = std::make_shared<std::unique_ptr<memory::GivingBack>>(std::make_unique<memory::GivingBack>());
  asio::post(trimming, [begun] {
    owed.store(false);
    // One already living goes on; this one ends here.
    if (!giving) giving = std::move(*begun);
    begun->reset();
    soon.expires_after(std::chrono::milliseconds(500));
    soon.async_wait([](error_code ec) {
      if (!ec) giving.reset();
    });
  });
}

}  // namespace quorvel::mcp
