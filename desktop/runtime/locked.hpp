#pragma once
// A value shared between threads behind an ordinary lock.

#include <mutex>
#include <utility>

namespace quorvel {

// A value behind an ordinary lock, held only for a short critical section.
template <class T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard guard(lock_);
    return std::forward<F>(f)(value_);
  }
  T get() {
    std::lock_guard guard(lock_);
    return value_;
  }
  void set(T value) {
    std::lock_guard guard(lock_);
    value_ = std::move(value);
  }

 private:
  std::mutex lock_;
  T value_{};
};

}  // namespace quorvel
