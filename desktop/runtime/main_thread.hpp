#pragma once
// Running a function on the main thread from a task and awaiting its result. The window owns the
// main thread (GTK and WebKit are called there only); the shell provides the poster, and tests and
// headless runs use HeadlessMainThread.

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>

#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::runtime {

class MainThread {
 public:
  virtual ~MainThread() = default;
  // Queues fn to run on the main thread. A poster that has stopped drops fn without running it.
  virtual void post(std::function<void()> fn) = 0;
  virtual bool is_main_thread() const = 0;
};

// A main thread of its own, for tests and for runs without a window.
class HeadlessMainThread final : public MainThread {
 public:
  HeadlessMainThread();
  ~HeadlessMainThread() override;
  void post(std::function<void()> fn) override;
  bool is_main_thread() const override;
  void stop();

 private:
  asio::io_context context_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::thread thread_;
};

template <class F>
using MainResult = std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, std::monostate, std::invoke_result_t<F>>;

// Runs f on the main thread and answers its result; nothing when the main thread has stopped.
template <class F>
awaitable<std::optional<MainResult<F>>> on_main(MainThread& main, F f) {
  using R = MainResult<F>;
  auto ex = co_await asio::this_coro::executor;
  auto [tx, rx] = Oneshot<R>::make(ex);
  auto sender = std::make_shared<typename Oneshot<R>::Sender>(std::move(tx));
  main.post([sender, f = std::move(f)]() mutable {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      f();
      sender->send(std::monostate{});
    } else {
      sender->send(f());
    }
  });
  sender.reset();  // The posted function holds the only sender now: dropping it unsent ends the wait.
  co_return co_await rx.receive();
}

}  // namespace quorvel::runtime
