/*
 * Runs blocking work on another executor and resumes the waiting coroutine on its own, carrying
 * any exception across in the waiting frame.
 */
#include "runtime/blocking.hpp"

#include <exception>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>

namespace quorvel::runtime {

asio::thread_pool& blocking_pool() {
  // Built on the first call. With two threads, a third job waits until one of them is free.
  static asio::thread_pool pool(2);
  return pool;
}

namespace detail {

awaitable<void> run_work_on(asio::any_io_executor on, void (*work)(void* state), void* state) {
  auto ex = co_await asio::this_coro::executor;
  // Lives in this frame, which stays put while the task waits.
  std::exception_ptr error;
  auto start = [&](auto handler) {
    asio::post(on, [&, ex, handler = std::move(handler)]() mutable {
      try {
        work(state);
      } catch (...) {
        error = std::current_exception();
      }
      // The handler's own executor is preferred; ex, the task's, is the fallback.
      auto back = asio::get_associated_executor(handler, ex);
      asio::post(back, std::move(handler));
    });
  };
  co_await asio::async_initiate<decltype(use_awaitable), void()>(std::move(start), use_awaitable);
  if (error) std::rethrow_exception(error);
}

}  // namespace detail

}  // namespace quorvel::runtime
