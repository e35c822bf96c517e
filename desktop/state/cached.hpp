#pragma once
// A value fetched from the server and kept for a while: the lists the "@" search filters itself.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::cloud {
struct Scope;
}

namespace quorvel::state {

// Whose a kept value is: the organisation and the session it was fetched under.
std::string cache_owner(const cloud::Scope& scope);

// Its asynchronous lock is held while the value is fetched again, so that concurrent readers fetch
// it once. The value belongs to the session and organisation it was fetched for (`owner`), so that
// after a sign-out or a change of organisation nobody is offered another organisation's things.
template <class T>
struct Cached {
  explicit Cached(const asio::any_io_executor& ex) : lock(ex) {}
  runtime::AsyncMutex lock;
  std::optional<std::pair<std::shared_ptr<const T>, std::chrono::steady_clock::time_point>> value;  // under lock
  std::string owner;                                                                                 // under lock
};

// How long a kept value is used before it is fetched again; tests shorten it.
inline std::chrono::milliseconds& reference_cache_life() {
  static std::chrono::milliseconds life{std::chrono::seconds(60)};
  return life;
}

// A share of the value while it is fresh and the owner's, else a share of it fetched anew (with the
// lock held across the fetch). A failed fetch keeps what was held and answers its failure; a value
// of another owner is dropped first.
template <class T, class Fetch>
Task<std::shared_ptr<const T>> read_cached(Cached<T>& cached, std::string owner, Fetch fetch) {
  auto guard = co_await cached.lock.lock();
  if (cached.owner != owner) {
    cached.value.reset();
    cached.owner = owner;
  }
  if (cached.value && std::chrono::steady_clock::now() - cached.value->second < reference_cache_life())
    co_return cached.value->first;
  QV_CO_TRY(auto fetched, co_await fetch());
  auto shared = std::make_shared<const T>(std::move(fetched));
  cached.value.emplace(shared, std::chrono::steady_clock::now());
  co_return shared;
}

}  // namespace quorvel::state
