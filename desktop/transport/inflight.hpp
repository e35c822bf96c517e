#pragma once
// Identical reads under way at the same time share one request. The first caller of a key claims it
// and sends; later callers of the same key wait for a copy of its outcome. The table's lock is held
// only to enter, find or remove a key, never while a request runs.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/sync.hpp"

namespace quorvel::cloud {

template <class Outcome>
class InFlight {
 public:
  // Channels carry an optional: their values must be default-constructible.
  using Slot = std::optional<Outcome>;
  using Sender = typename runtime::Oneshot<Slot>::Sender;
  using Receiver = typename runtime::Oneshot<Slot>::Receiver;

  // Held by the caller that sends. Finishing it hands each waiter a copy of the outcome; dropping it
  // unfinished (its task was cancelled) closes every waiter's channel, so each sends for itself.
  class Claim {
   public:
    Claim(InFlight* table, std::string key) : table_(table), key_(std::move(key)) {}
    Claim(Claim&& other) noexcept : table_(std::exchange(other.table_, nullptr)), key_(std::move(other.key_)) {}
    Claim& operator=(Claim&&) = delete;
    ~Claim() {
      if (table_) (void)table_->take(key_);
    }

    void finish(const Outcome& outcome) {
      if (!table_) return;
      // The key goes before any waiter learns the outcome: a read that starts now sends anew.
      auto waiters = std::exchange(table_, nullptr)->take(key_);
      for (auto& w : waiters) (void)w.send(Slot(outcome));
    }

   private:
    InFlight* table_;
    std::string key_;
  };

  // The caller either claims the key or waits on the receiver.
  std::variant<Claim, Receiver> enter(const std::string& key, const asio::any_io_executor& ex) {
    std::lock_guard guard(lock_);
    auto it = waiting_.find(key);
    if (it == waiting_.end()) {
      waiting_.emplace(key, std::vector<Sender>{});
      return Claim(this, key);
    }
    auto [tx, rx] = runtime::Oneshot<Slot>::make(ex);
    it->second.push_back(std::move(tx));
    return std::move(rx);
  }

  // How many callers wait on the read of key; none when nobody sends it.
  std::optional<std::size_t> waiting(const std::string& key) const {
    std::lock_guard guard(lock_);
    auto it = waiting_.find(key);
    if (it == waiting_.end()) return std::nullopt;
    return it->second.size();
  }

 private:
  std::vector<Sender> take(const std::string& key) {
    std::lock_guard guard(lock_);
    std::vector<Sender> waiters;
    if (auto it = waiting_.find(key); it != waiting_.end()) {
      waiters = std::move(it->second);
      waiting_.erase(it);
    }
    return waiters;
  }

  mutable std::mutex lock_;
  std::map<std::string, std::vector<Sender>> waiting_;
};

}  // namespace quorvel::cloud
