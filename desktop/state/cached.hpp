#pragma once
// A list fetched from the server and kept for a while by the service of its domain.

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::state {

// Its asynchronous lock is held while the list is fetched again, so that concurrent readers fetch
// it once.
template <class T>
struct Cached {
  explicit Cached(const asio::any_io_executor& ex) : lock(ex) {}
  runtime::AsyncMutex lock;
  std::optional<std::pair<std::shared_ptr<const T>, std::chrono::steady_clock::time_point>> value;  // under lock
};

// How long a cached reference list is used before it is fetched again.
inline constexpr std::chrono::seconds reference_cache_life{60};

}  // namespace quorvel::state
