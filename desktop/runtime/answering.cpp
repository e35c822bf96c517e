/*
 * Counts the open calls under one lock and keeps callbacks until the count is zero; they run with
 * the lock released, so one may itself call begin or when_quiet.
 */
#include "runtime/answering.hpp"

namespace quorvel::runtime {

Answering& Answering::all() {
  static Answering count;
  return count;
}

Answering::Call Answering::begin() {
  std::lock_guard guard(lock_);
  ++calls_;
  return Call(*this);
}

bool Answering::busy() const {
  std::lock_guard guard(lock_);
  return calls_ > 0;
}

void Answering::when_quiet(std::function<void()> then) {
  {
    std::lock_guard guard(lock_);
    if (calls_ > 0) {
      waiting_.push_back(std::move(then));
      return;
    }
  }
  then();
}

void Answering::end() {
  std::vector<std::function<void()>> quiet;
  {
    std::lock_guard guard(lock_);
    // Swapped out under the lock, so that no two ending calls run the same callback.
    if (--calls_ == 0) quiet.swap(waiting_);
  }
  for (auto& then : quiet) then();
}

}  // namespace quorvel::runtime
