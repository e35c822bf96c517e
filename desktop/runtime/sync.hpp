#pragma once
// Small synchronisation primitives for tasks, built on Asio's thread-safe channels:
// - WakeSignal: notifies that collapse while the waiter is busy into exactly one more pass;
// - Semaphore with try_acquire, and AsyncMutex (a semaphore of one) with try_lock;
// - Oneshot<T>: one value handed from one task (or thread) to another;
// - Gate: opened once, after which every wait returns at once.
// All of them may be used from any thread.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include <boost/asio/experimental/concurrent_channel.hpp>

#include "runtime/asio.hpp"
#include "runtime/awaiting.hpp"

namespace quorvel::runtime {

// A wake-up notification. notify() while nobody waits is kept, once: the next wait() returns at
// once. Several notifies while the worker is busy give one more pass, not several.
class WakeSignal {
 public:
  explicit WakeSignal(const asio::any_io_executor& ex) : channel_(ex, 1) {}

  void notify() {
    // A full channel means a wake-up is already pending; this one collapses into it.
    (void)channel_.try_send(error_code{});
  }

  awaitable<void> wait();

  // Drops a pending wake-up; answers whether there was one.
  bool clear() {
    bool had = false;
    (void)channel_.try_receive([&](error_code) { had = true; });
    return had;
  }

 private:
  asio::experimental::concurrent_channel<void(error_code)> channel_;
};

// A counting semaphore. Permits are slots of a buffered channel: acquiring fills a slot (waiting,
// in order, while all are full) and releasing empties one.
class Semaphore {
 public:
  class Permit {
   public:
    Permit() = default;
    explicit Permit(Semaphore* owner) : owner_(owner) {}
    Permit(Permit&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Permit& operator=(Permit&& other) noexcept {
      if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
      }
      return *this;
    }
    ~Permit() { release(); }
    explicit operator bool() const { return owner_ != nullptr; }
    void release() {
      if (owner_) std::exchange(owner_, nullptr)->release();
    }

   private:
    Semaphore* owner_ = nullptr;
  };

  Semaphore(const asio::any_io_executor& ex, std::size_t permits) : channel_(ex, permits) {}

  awaitable<Permit> acquire();

  // An empty permit when none is free.
  Permit try_acquire() { return channel_.try_send(error_code{}) ? Permit(this) : Permit(); }

 private:
  void release() { (void)channel_.try_receive([](error_code) {}); }

  asio::experimental::concurrent_channel<void(error_code)> channel_;
};

// A mutex for tasks: one may hold it across co_await without blocking a thread.
class AsyncMutex {
 public:
  using Guard = Semaphore::Permit;
  explicit AsyncMutex(const asio::any_io_executor& ex) : permits_(ex, 1) {}
  awaitable<Guard> lock() { return permits_.acquire(); }
  Guard try_lock() { return permits_.try_acquire(); }

 private:
  Semaphore permits_;
};

// Opened once, from any thread: wait() returns when the gate is open, at once when it already is.
// Closing the channel completes every receive under way and every later one.
class Gate {
 public:
  explicit Gate(const asio::any_io_executor& ex) : channel_(ex, 0) {}

  void open() { channel_.close(); }
  bool is_open() const { return !channel_.is_open(); }

  awaitable<void> wait();

 private:
  asio::experimental::concurrent_channel<void(error_code)> channel_;
};

// One value sent once. A receiver whose sender is dropped without sending gets nothing.
template <class T>
class Oneshot {
  struct Shared {
    explicit Shared(const asio::any_io_executor& ex) : channel(ex, 1) {}
    asio::experimental::concurrent_channel<void(error_code, T)> channel;
    std::atomic<bool> sent{false};
  };

 public:
  class Sender {
   public:
    explicit Sender(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept = default;
    Sender(const Sender&) = delete;
    ~Sender() {
      if (shared_ && !shared_->sent.load()) shared_->channel.close();
    }
    // Answers false when a value was already sent.
    bool send(T value) {
      if (!shared_ || shared_->sent.exchange(true)) return false;
      return shared_->channel.try_send(error_code{}, std::move(value));
    }

   private:
    std::shared_ptr<Shared> shared_;
  };

  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    awaitable<std::optional<T>> receive() {
      // Awaited through a named wait, so that every unit compiles this frame alike.
      Awaiting<std::optional<T>, std::tuple<error_code, T>> wait(shared_->channel.async_receive(use_tuple));
      co_await wait.start();
      std::tuple<error_code, T> received = wait.value();
      if (std::get<0>(received)) co_return std::nullopt;
      co_return std::optional<T>(std::move(std::get<1>(received)));
    }

   private:
    std::shared_ptr<Shared> shared_;
  };

  static std::pair<Sender, Receiver> make(const asio::any_io_executor& ex) {
    auto shared = std::make_shared<Shared>(ex);
    return {Sender(shared), Receiver(shared)};
  }
};

}  // namespace quorvel::runtime
