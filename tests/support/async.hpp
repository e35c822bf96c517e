#pragma once
// Runs a task on a runtime from a test's thread and waits for its result.

#include <future>
#include <optional>

#include <boost/asio/strand.hpp>
#include <boost/asio/use_future.hpp>

#include "runtime/asio.hpp"

namespace quorvel::testing {

// Results need not be default-constructible, as co_spawn's own completions would want.
template <class T>
awaitable<std::optional<T>> as_optional(awaitable<T> task) {
  co_return co_await std::move(task);
}

// On a strand of its own, as runtime::spawn starts the application's tasks.
template <class T>
T run_task(const asio::any_io_executor& ex, awaitable<T> task) {
  return std::move(*asio::co_spawn(asio::make_strand(ex), as_optional(std::move(task)), asio::use_future).get());
}

}  // namespace quorvel::testing
