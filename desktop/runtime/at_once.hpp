#pragma once
// Tasks run at once where the first failure ends them all: a task's failure is carried out as an
// exception, so that Asio's awaitable operators and parallel groups abandon the others where they
// stand; the caller catches Stopped and answers its error. both_finished alone waits for both.
// The tasks run on the caller's executor: under runtime::spawn that is the task's own strand, so
// that one of them is never cancelled while it runs on another thread.

#include <array>
#include <cstddef>
#include <atomic>
#include <exception>
#include <functional>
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
#include "runtime/awaiting.hpp"

namespace quorvel::runtime {

struct Stopped {
  quorvel::core::Error error;
};

// The coroutines here are templates compiled in many units: they await through Awaiting, so that
// their frames are alike in every unit.
template <class T>
awaitable<T> or_stop(Task<T> task) {
  Awaiting<T, quorvel::core::Result<T>> wait(std::move(task));
  co_await wait.start();
  quorvel::core::Result<T> result = wait.value();
  if (!result) throw Stopped{std::move(result).error()};
  if constexpr (!std::is_void_v<T>) co_return std::move(result).value();
}

namespace detail {
template <class T>
using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// A task run at once with others writes its value into its slot, or throws its failure as Stopped:
// every task is then spawned as an awaitable<void>, so that the group that runs them, the largest part
// of the code, is one body whatever the tasks' types, and so is the wait for each task.
template <class T>
awaitable<void> value_into(Task<T> task, std::optional<Value<T>>& slot) {
  return run_into(AnyTask(std::move(task),
                          [](quorvel::core::Result<T>&& result, void* out) {
                            auto& slot = *static_cast<std::optional<Value<T>>*>(out);
                            if (!result) throw Stopped{std::move(result).error()};
                            if constexpr (std::is_void_v<T>)
                              slot.emplace();
                            else
                              slot.emplace(std::move(result).value());
                          }),
                  &slot);
}
// A task's result kept whole, whatever it is.
template <class T>
awaitable<void> result_into(Task<T> task, std::optional<quorvel::core::Result<T>>& slot) {
  return run_into(AnyTask(std::move(task),
                          [](quorvel::core::Result<T>&& result, void* out) {
                            static_cast<std::optional<quorvel::core::Result<T>>*>(out)->emplace(std::move(result));
                          }),
                  &slot);
}

// Runs the tasks at once on the caller's executor until one throws, which cancels the others where
// they stand, or all end. The first failure in the order they ended is the answer; an exception other
// than Stopped is thrown on.
Task<void> first_failure(std::vector<awaitable<void>> tasks);
// Runs the tasks at once, each to its end; the first exception in the tasks' order is thrown on.
awaitable<void> every_one(std::vector<awaitable<void>> tasks);

// A fan-out's tasks, each run by run(i) (which throws Stopped on a failure), taken in turn by a
// few runners: each starts the next task not yet taken once its last one ended.
struct FanOut {
  std::size_t count;
  std::function<awaitable<void>(std::size_t)> run;
  std::atomic<std::size_t> next{0};
};
Task<void> run_few_at_once(FanOut& fan, std::size_t width);

// Where task i of a fan-out hands its value on.
template <class T>
struct Handing {
  std::size_t index;
  const std::function<quorvel::core::Result<void>(std::size_t, T&&)>* take;
};
}  // namespace detail

// Two tasks at once, their values in order (none for a task without one); the first to fail, in the
// order they ended, ends both with its failure. Unlike Asio's &&, two failures are not thrown together.
template <class A, class B>
Task<std::pair<detail::Value<A>, detail::Value<B>>> both(Task<A> a, Task<B> b) {
  std::optional<detail::Value<A>> value_a;
  std::optional<detail::Value<B>> value_b;
  std::vector<awaitable<void>> tasks;
  tasks.reserve(2);
  tasks.push_back(detail::value_into(std::move(a), value_a));
  tasks.push_back(detail::value_into(std::move(b), value_b));
  Awaiting<quorvel::core::Result<std::pair<detail::Value<A>, detail::Value<B>>>, quorvel::core::Result<void>> wait(
      detail::first_failure(std::move(tasks)));
  co_await wait.start();
  QV_CO_CHECK(wait.value());
  co_return std::pair{std::move(*value_a), std::move(*value_b)};
}

// Two tasks at once, each run to its end whatever the other gives: both results, in order, for a
// caller that reports their failures in an order of its own.
template <class A, class B>
awaitable<std::pair<quorvel::core::Result<A>, quorvel::core::Result<B>>> both_finished(Task<A> a, Task<B> b) {
  std::optional<quorvel::core::Result<A>> result_a;
  std::optional<quorvel::core::Result<B>> result_b;
  std::vector<awaitable<void>> tasks;
  tasks.reserve(2);
  tasks.push_back(detail::result_into(std::move(a), result_a));
  tasks.push_back(detail::result_into(std::move(b), result_b));
  Awaiting<std::pair<quorvel::core::Result<A>, quorvel::core::Result<B>>, void> wait(
      detail::every_one(std::move(tasks)));
  co_await wait.start();
  wait.value();
  co_return std::pair{std::move(*result_a), std::move(*result_b)};
}

// Every task at once, their values in the tasks' order; the first to fail ends the lot with its failure.
template <class T>
Task<std::vector<T>> all_of(std::vector<Task<T>> tasks) {
  if (tasks.empty()) co_return std::vector<T>();
  std::vector<std::optional<T>> slots(tasks.size());
  std::vector<awaitable<void>> runs;
  runs.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) runs.push_back(detail::value_into(std::move(tasks[i]), slots[i]));
  Awaiting<quorvel::core::Result<std::vector<T>>, quorvel::core::Result<void>> wait(
      detail::first_failure(std::move(runs)));
  co_await wait.start();
  QV_CO_CHECK(wait.value());
  std::vector<T> values;
  values.reserve(slots.size());
  for (auto& slot : slots) values.push_back(std::move(*slot));
  co_return values;
}

// How many of a fan-out's tasks run at once: the requests after a walk, one a chunk of what it found,
// whose answers all at once would hold many times what one does.
inline constexpr std::size_t fan_out_width = 4;

// The tasks make(i) for each i below count, at most `width` at once, each next one started as one
// ends; each value is handed to take(i, value) as its task ends, which may refuse it (a budget
// passed). The first failure, a task's or a take's, ends the lot where it stands.
template <class T>
Task<void> few_at_once(std::size_t count, std::function<Task<T>(std::size_t)> make,
                       std::function<quorvel::core::Result<void>(std::size_t, T&&)> take,
                       std::size_t width = fan_out_width) {
  std::vector<detail::Handing<T>> handing(count);
  for (std::size_t i = 0; i < count; ++i) handing[i] = {i, &take};
  detail::FanOut fan{count, [&](std::size_t i) {
                       return run_into(AnyTask(make(i),
                                               [](quorvel::core::Result<T>&& result, void* out) {
                                                 const auto& to = *static_cast<const detail::Handing<T>*>(out);
                                                 if (!result) throw Stopped{std::move(result).error()};
                                                 auto taken = (*to.take)(to.index, std::move(result).value());
                                                 if (!taken) throw Stopped{std::move(taken).error()};
                                               }),
                                       &handing[i]);
                     }};
  Awaiting<quorvel::core::Result<void>, quorvel::core::Result<void>> wait(detail::run_few_at_once(fan, width));
  co_await wait.start();
  co_return wait.value();
}

// Tasks of different types at once, their values in order (none for a task without one); the first
// to fail, in the order they ended, ends the others with its failure, as both does for two.
template <class... T>
Task<std::tuple<detail::Value<T>...>> all(Task<T>... tasks) {
  std::tuple<std::optional<detail::Value<T>>...> slots;
  std::vector<awaitable<void>> runs;
  runs.reserve(sizeof...(T));
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (runs.push_back(detail::value_into(std::move(tasks), std::get<I>(slots))), ...);
  }(std::index_sequence_for<T...>{});
  Awaiting<quorvel::core::Result<std::tuple<detail::Value<T>...>>, quorvel::core::Result<void>> wait(
      detail::first_failure(std::move(runs)));
  co_await wait.start();
  QV_CO_CHECK(wait.value());
  co_return std::apply([](auto&... slot) { return std::tuple<detail::Value<T>...>{std::move(*slot)...}; }, slots);
}

}  // namespace quorvel::runtime
