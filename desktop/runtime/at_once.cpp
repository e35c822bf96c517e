/*
 * Runs awaitables together as one parallel group and reduces what they threw to a single outcome.
 * One wait stops at the first error and turns a Stopped into a failed result, the other lets all
 * finish. The fan-out builds on the first: its runners are the group's tasks and share one atomic
 * counter.
 */
#include "runtime/at_once.hpp"

#include <algorithm>

namespace quorvel::runtime::detail {

namespace {

template <class Condition>
auto run_group(asio::any_io_executor ex, std::vector<awaitable<void>>& tasks, Condition condition) {
  using Op = decltype(asio::co_spawn(ex, std::move(tasks[0]), asio::deferred));
  std::vector<Op> ops;
  ops.reserve(tasks.size());
  // Deferred operations start nothing yet; they are launched when the caller awaits the group.
  for (auto& task : tasks) ops.push_back(asio::co_spawn(ex, std::move(task), asio::deferred));
  // The group is named rather than awaited as a temporary: GCC 12 destroys such a temporary twice.
  auto group = asio::experimental::make_parallel_group(std::move(ops));
  return std::move(group).async_wait(condition, asio::deferred);
}

}  // namespace

Task<void> first_failure(std::vector<awaitable<void>> tasks) {
  if (tasks.empty()) co_return quorvel::core::Result<void>();
  auto ex = co_await asio::this_coro::executor;
  auto [order, errors] = co_await run_group(ex, tasks, asio::experimental::wait_for_one_error());
  // Goes by the order of ending: with {2, 0, 1}, task 2's failure is found before the aborts its
  // cancellation caused in 0 and 1.
  for (const auto index : order) {
    if (!errors[index]) continue;
    try {
      std::rethrow_exception(errors[index]);
    } catch (Stopped& stopped) {
      co_return quorvel::core::fail(std::move(stopped.error));
    }
  }
  co_return quorvel::core::Result<void>();
}

awaitable<void> every_one(std::vector<awaitable<void>> tasks) {
  if (tasks.empty()) co_return;
  auto ex = co_await asio::this_coro::executor;
  auto [order, errors] = co_await run_group(ex, tasks, asio::experimental::wait_for_all());
  (void)order;
  for (const auto& error : errors)
    if (error) std::rethrow_exception(error);
}

namespace {

awaitable<void> run_fanned(FanOut& fan) {
  // fetch_add gives each index to one runner alone; a runner leaves once its index reaches count.
  for (std::size_t i = fan.next.fetch_add(1); i < fan.count; i = fan.next.fetch_add(1)) co_await fan.run(i);
}

}  // namespace

Task<void> run_few_at_once(FanOut& fan, std::size_t width) {
  std::vector<awaitable<void>> runners;
  // A width of 0 counts as 1, and 3 tasks at width 4 get 3 runners; no tasks give no runners,
  // which succeeds at once.
  for (std::size_t i = 0; i < std::min(std::max<std::size_t>(width, 1), fan.count); ++i) runners.push_back(run_fanned(fan));
  co_return co_await first_failure(std::move(runners));
}

}  // namespace quorvel::runtime::detail
