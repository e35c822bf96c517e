#pragma once
// Tasks run at once where the first failure ends them all: a task's failure is carried out as an
// exception, so that Asio's awaitable operators and parallel groups abandon the others where they
// stand; the caller catches Stopped and answers its error. both_finished alone waits for both.
// The tasks run on the caller's executor: under runtime::spawn that is the task's own strand, so
// that one of them is never cancelled while it runs on another thread.

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::runtime {

struct Stopped {
  quorvel::core::Error error;
};

template <class T>
awaitable<T> or_stop(Task<T> task) {
  auto result = co_await std::move(task);
  if (!result) throw Stopped{std::move(result).error()};
  if constexpr (!std::is_void_v<T>) co_return std::move(result).value();
}

namespace detail {
template <class T>
using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
template <class T>
awaitable<Value<T>> value_or_stop(Task<T> task) {
  auto result = co_await std::move(task);
  if (!result) throw Stopped{std::move(result).error()};
  if constexpr (std::is_void_v<T>)
    co_return std::monostate{};
  else
    co_return std::move(result).value();
}
// A task's result kept whole; the optional only gives the spawned task a default value.
template <class T>
awaitable<std::optional<quorvel::core::Result<T>>> kept(Task<T> task) {
  auto result = co_await std::move(task);
  co_return std::optional<quorvel::core::Result<T>>(std::move(result));
}
}  // namespace detail

// Two tasks at once, their values in order (none for a task without one); the first to fail, in the
// order they ended, ends both with its failure. Unlike Asio's &&, two failures are not thrown together.
template <class A, class B>
Task<std::pair<detail::Value<A>, detail::Value<B>>> both(Task<A> a, Task<B> b) {
  auto ex = co_await asio::this_coro::executor;
  auto first = asio::co_spawn(ex, detail::value_or_stop(std::move(a)), asio::deferred);
  auto second = asio::co_spawn(ex, detail::value_or_stop(std::move(b)), asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(first), std::move(second));
  auto [order, error_a, value_a, error_b, value_b] =
      co_await std::move(group).async_wait(asio::experimental::wait_for_one_error(), asio::deferred);
  const std::exception_ptr errors[] = {error_a, error_b};
  for (const auto index : order) {
    if (!errors[index]) continue;
    try {
      std::rethrow_exception(errors[index]);
    } catch (Stopped& stopped) {
      co_return quorvel::core::fail(std::move(stopped.error));
    }
  }
  co_return std::pair{std::move(value_a), std::move(value_b)};
}

// Two tasks at once, each run to its end whatever the other gives: both results, in order, for a
// caller that reports their failures in an order of its own.
template <class A, class B>
awaitable<std::pair<quorvel::core::Result<A>, quorvel::core::Result<B>>> both_finished(Task<A> a, Task<B> b) {
  auto ex = co_await asio::this_coro::executor;
  auto first = asio::co_spawn(ex, detail::kept(std::move(a)), asio::deferred);
  auto second = asio::co_spawn(ex, detail::kept(std::move(b)), asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(first), std::move(second));
  auto [order, error_a, result_a, error_b, result_b] =
      co_await std::move(group).async_wait(asio::experimental::wait_for_all(), asio::deferred);
  (void)order;
  if (error_a) std::rethrow_exception(error_a);
  if (error_b) std::rethrow_exception(error_b);
  co_return std::pair{std::move(*result_a), std::move(*result_b)};
}

// Every task at once, their values in the tasks' order; the first to fail ends the lot with its failure.
template <class T>
Task<std::vector<T>> all_of(std::vector<Task<T>> tasks) {
  if (tasks.empty()) co_return std::vector<T>();
  auto ex = co_await asio::this_coro::executor;
  using Op = decltype(asio::co_spawn(ex, or_stop(std::move(tasks[0])), asio::deferred));
  std::vector<Op> ops;
  ops.reserve(tasks.size());
  for (auto& task : tasks) ops.push_back(asio::co_spawn(ex, or_stop(std::move(task)), asio::deferred));
  // The group is named rather than awaited as a temporary: GCC 12 destroys such a temporary twice.
  auto group = asio::experimental::make_parallel_group(std::move(ops));
  auto [order, errors, values] =
      co_await std::move(group).async_wait(asio::experimental::wait_for_one_error(), asio::deferred);
  // The first failure in the order of completion; the others were cancelled after it.
  for (const auto index : order) {
    if (!errors[index]) continue;
    try {
      std::rethrow_exception(errors[index]);
    } catch (Stopped& stopped) {
      co_return quorvel::core::fail(std::move(stopped.error));
    }
  }
  co_return std::move(values);
}

namespace detail {
// The values of a group's results, which come as (order, error 0, value 0, error 1, value 1, …).
template <class Results, std::size_t... I>
auto values_of(Results& results, std::index_sequence<I...>) {
  return std::tuple{std::move(std::get<2 + 2 * I>(results))...};
}
template <class Results, std::size_t... I>
std::array<std::exception_ptr, sizeof...(I)> errors_of(const Results& results, std::index_sequence<I...>) {
  return {std::get<1 + 2 * I>(results)...};
}
}  // namespace detail

// Tasks of different types at once, their values in order (none for a task without one); the first
// to fail, in the order they ended, ends the others with its failure, as both does for two.
template <class... T>
Task<std::tuple<detail::Value<T>...>> all(Task<T>... tasks) {
  auto ex = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(ex, detail::value_or_stop(std::move(tasks)), asio::deferred)...);
  auto results = co_await std::move(group).async_wait(asio::experimental::wait_for_one_error(), asio::deferred);
  constexpr auto indices = std::index_sequence_for<T...>{};
  const auto errors = detail::errors_of(results, indices);
  for (const auto index : std::get<0>(results)) {
    if (!errors[index]) continue;
    try {
      std::rethrow_exception(errors[index]);
    } catch (Stopped& stopped) {
      co_return quorvel::core::fail(std::move(stopped.error));
    }
  }
  co_return detail::values_of(results, indices);
}

}  // namespace quorvel::runtime
