/*
 * Serialises edits of one idea's text with a lock for each idea id, so a whole-text read and write
 * cannot interleave with another. The map holds weak pointers only: holders and waiters own the
 * lock, and expired entries are swept when another lock is asked for.
 */
#include "state/idea_edits.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "state/ideas.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

std::size_t IdeaLocks::in_use() {
  std::lock_guard guard(mutex_);
  return static_cast<std::size_t>(
      std::ranges::count_if(locks_, [](const auto& entry) { return !entry.second.expired(); }));
}

awaitable<IdeaLocks::Held> IdeaLocks::lock(const asio::any_io_executor& executor, const std::string& id) {
  std::shared_ptr<runtime::AsyncMutex> lock;
  {
    // Guards the map alone and is released before the co_await below, since a thread's mutex must
    // not stay held while a coroutine is suspended.
    std::lock_guard guard(mutex_);
    std::erase_if(locks_, [&](const auto& entry) { return entry.first != id && entry.second.expired(); });
    auto& entry = locks_[id];
    lock = entry.lock();
    // Null both for a new entry and for one whose last owner has gone.
    if (!lock) {
      lock = std::make_shared<runtime::AsyncMutex>(executor);
      entry = lock;
    }
  }
  auto guard = co_await lock->lock();
  co_return Held{std::move(lock), std::move(guard)};
}

// The text is read and written whole, so the lock spans both: an edit of the same idea sent
// meanwhile reads what this one wrote.
Task<core::edits::Applied> Ideas::edit_idea(std::string id, std::vector<core::edits::Edit> edits) {
  auto held = co_await edit_locks_.lock(shared_.executor, id);
  QV_CO_TRY(auto idea, co_await this->idea(id));
  QV_CO_TRY(auto applied, core::edits::hunks(std::move(idea.body), edits));
  // Only the body is set. The text is copied because the applied result is also the answer.
  core::ideas::IdeaChange change{.body = applied.text};
  QV_CO_TRY([[maybe_unused]] auto written, co_await update_idea(std::move(id), std::move(change)));
  co_return applied;
}

}  // namespace quorvel::state
