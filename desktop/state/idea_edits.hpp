#pragma once
// One lock for each idea whose text is being edited. An edit reads the whole text, changes it here
// and writes the whole text back, so two edits of one idea in flight at once would each write over
// the other's; the lock is held from the read to the write, and other ideas are not kept waiting.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::state {

class IdeaLocks {
 public:
  // The idea's lock, released when this goes; it keeps the lock alive while held.
  class Held {
   public:
    Held(std::shared_ptr<runtime::AsyncMutex> lock, runtime::AsyncMutex::Guard guard)
        : lock_(std::move(lock)), guard_(std::move(guard)) {}
    Held(Held&&) noexcept = default;
    Held& operator=(Held&&) = delete;
    ~Held() { guard_.release(); }

   private:
    std::shared_ptr<runtime::AsyncMutex> lock_;
    runtime::AsyncMutex::Guard guard_;
  };

  // Waits its turn behind the edits of the same idea in flight, in the order they asked; a new lock
  // waits on the executor given.
  awaitable<Held> lock(const asio::any_io_executor& executor, const std::string& id);

  // How many ideas have a lock that someone holds or waits for.
  std::size_t in_use();

 private:
  std::mutex mutex_;
  // A lock lives as long as someone holds or waits for it; the entries of others are dropped.
  std::map<std::string, std::weak_ptr<runtime::AsyncMutex>> locks_;
};

}  // namespace quorvel::state
