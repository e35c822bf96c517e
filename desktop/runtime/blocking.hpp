#pragma once
// Work that would hold an asynchronous thread (decoding, reading a large file) runs on a small pool
// of its own, or on another the caller names; the awaiting task resumes on its own executor.

#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/thread_pool.hpp>

#include "runtime/asio.hpp"
#include "runtime/awaiting.hpp"

namespace quorvel::runtime {

asio::thread_pool& blocking_pool();

namespace detail {
// Runs work(state) on `on`; what it throws reaches the awaiting task, which resumes on its own
// executor. One body for every run_on, whatever its function and answer.
awaitable<void> run_work_on(asio::any_io_executor on, void (*work)(void* state), void* state);
}  // namespace detail

// Runs f on `on`; an exception f throws reaches the awaiting task, which resumes on its own executor.
template <class Executor, class F>
awaitable<std::invoke_result_t<F&>> run_on(Executor on, F f) {
  using R = std::invoke_result_t<F&>;
  // Both live in this frame, which stays put while the task waits.
  std::optional<R> out;
  auto work = [&] { out.emplace(f()); };
  // Awaited through Awaiting, so that a function type met in several units gives one frame.
  Awaiting<R, void> wait(
      detail::run_work_on(std::move(on), [](void* state) { (*static_cast<decltype(work)*>(state))(); }, &work));
  co_await wait.start();
  wait.value();
  co_return std::move(*out);
}

// Runs f on the blocking pool.
template <class F>
awaitable<std::invoke_result_t<F&>> run_blocking(F f) {
  return run_on(blocking_pool().get_executor(), std::move(f));
}

}  // namespace quorvel::runtime
