#pragma once
// The calls being answered now, for work that can wait until their answers are out: the page of a
// window nobody sees yet, say, whose start would otherwise run beside the first call's reading. Any
// thread.

#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace quorvel::runtime {

class Answering {
 public:
  // The process's one count.
  static Answering& all();

  // Counts one call from its start until it goes.
  class Call {
   public:
    explicit Call(Answering& count) : count_(&count) {}
    Call(Call&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    Call& operator=(Call&&) = delete;
    Call(const Call&) = delete;
    ~Call() {
      if (count_) count_->end();
    }

   private:
    Answering* count_;
  };

  Call begin();
  bool busy() const;
  // Runs `then` once no call is being answered: at once, here, when none is; else on the thread
  // whose call ends last.
  void when_quiet(std::function<void()> then);

 private:
  void end();

  mutable std::mutex lock_;
  std::size_t calls_ = 0;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace quorvel::runtime
