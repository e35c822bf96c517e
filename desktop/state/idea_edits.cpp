#include "state/idea_edits.hpp"

#include <algorithm>
#include <utility>

namespace quorvel::state {

std::size_t IdeaLocks::in_use() {
  std::lock_guard guard(mutex_);
  return static_cast<std::size_t>(
      std::ranges::count_if(locks_, [](const auto& entry) { return !entry.second.expired(); }));
}

awaitable<IdeaLocks::Held> IdeaLocks::lock(const std::string& id) {
  std::shared_ptr<runtime::AsyncMutex> lock;
  {
    std::lock_guard guard(mutex_);
    std::erase_if(locks_, [&](const auto& entry) { return entry.first != id && entry.second.expired(); });
    auto& entry = locks_[id];
    lock = entry.lock();
    if (!lock) {
      lock = std::make_shared<runtime::AsyncMutex>(executor_);
      entry = lock;
    }
  }
  auto guard = co_await lock->lock();
  co_return Held{std::move(lock), std::move(guard)};
}

}  // namespace quorvel::state
