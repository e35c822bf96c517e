#pragma once
// Work that would hold an asynchronous thread (decoding, reading a large file) runs on a small pool
// of its own; the awaiting task resumes on its own executor.

#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/thread_pool.hpp>

#include "runtime/asio.hpp"

namespace quorvel::runtime {

asio::thread_pool& blocking_pool();

// Runs f on the blocking pool; an exception f throws reaches the awaiting task.
template <class F>
awaitable<std::invoke_result_t<F&>> run_blocking(F f) {
  using R = std::invoke_result_t<F&>;
  // Wrapped: a result without a default value cannot travel through the completion as it is.
  auto done = co_await asio::co_spawn(
      blocking_pool().get_executor(), [f = std::move(f)]() mutable -> awaitable<std::optional<R>> { co_return f(); },
      use_awaitable);
  co_return std::move(*done);
}

}  // namespace quorvel::runtime
