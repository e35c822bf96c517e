#pragma once
// Work that would hold an asynchronous thread (decoding, reading a large file) runs on a small pool
// of its own, or on another the caller names; the awaiting task resumes on its own executor.

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/thread_pool.hpp>

#include "runtime/asio.hpp"

namespace quorvel::runtime {

asio::thread_pool& blocking_pool();

// Runs f on `on`; an exception f throws reaches the awaiting task, which resumes on its own executor.
template <class Executor, class F>
awaitable<std::invoke_result_t<F&>> run_on(Executor on, F f) {
  using R = std::invoke_result_t<F&>;
  auto ex = co_await asio::this_coro::executor;
  // Both live in this frame, which stays put while the task waits.
  std::optional<R> out;
  std::exception_ptr error;
  auto start = [&](auto handler) {
    asio::post(on, [&, ex, handler = std::move(handler)]() mutable {
      try {
        out.emplace(f());
      } catch (...) {
        error = std::current_exception();
      }
      auto back = asio::get_associated_executor(handler, ex);
      asio::post(back, std::move(handler));
    });
  };
  co_await asio::async_initiate<decltype(use_awaitable), void()>(std::move(start), use_awaitable);
  if (error) std::rethrow_exception(error);
  co_return std::move(*out);
}

// Runs f on the blocking pool.
template <class F>
awaitable<std::invoke_result_t<F&>> run_blocking(F f) {
  co_return co_await run_on(blocking_pool().get_executor(), std::move(f));
}

}  // namespace quorvel::runtime
