#include "runtime/at_once.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"

#include "support/async.hpp"

namespace quorvel::runtime {
namespace {

TEST(AtOnce, answers_the_values_in_the_tasks_order_whichever_ends_first) {
  asio::io_context io;
  auto ex = io.get_executor();
  WakeSignal go(ex);
  auto waits = [&]() -> Task<std::string> {
    co_await go.wait();
    co_return std::string("first");
  };
  // Ends at once, and only then lets the first one end.
  auto ends = [&]() -> Task<std::string> {
    go.notify();
    co_return std::string("second");
  };
  std::vector<Task<std::string>> tasks;
  tasks.push_back(waits());
  tasks.push_back(ends());
  auto done = asio::co_spawn(io, testing::as_optional(all_of(std::move(tasks))), asio::use_future);
  io.run();
  auto values = std::move(*done.get());
  ASSERT_TRUE(values.ok());
  EXPECT_EQ(values.value(), (std::vector<std::string>{"first", "second"}));
}

TEST(AtOnce, the_first_failure_ends_the_others_where_they_stand) {
  asio::io_context io;
  auto ex = io.get_executor();
  // Never woken: the call ends without waiting for it, which is cancelled.
  WakeSignal never(ex);
  auto waits = [&]() -> Task<int> {
    co_await never.wait();
    co_return 1;
  };
  auto fails = []() -> Task<int> { co_return quorvel::core::fail(std::string("the second chunk failed")); };
  std::vector<Task<int>> tasks;
  tasks.push_back(waits());
  tasks.push_back(fails());
  auto done = asio::co_spawn(io, testing::as_optional(all_of(std::move(tasks))), asio::use_future);
  io.run();
  auto values = std::move(*done.get());
  ASSERT_FALSE(values.ok());
  EXPECT_EQ(values.error().message, "the second chunk failed");

  std::vector<Task<int>> none;
  auto empty = asio::co_spawn(io, testing::as_optional(all_of(std::move(none))), asio::use_future);
  io.restart();
  io.run();
  EXPECT_TRUE(std::move(*empty.get()).value().empty());
}

// Both failing at once, before either is cancelled: Asio reports them together, and the first is the one.
TEST(AtOnce, two_tasks_that_both_fail_end_with_the_first_failure) {
  asio::io_context io;
  auto fails = [](std::string why) -> Task<int> { co_return quorvel::core::fail(std::move(why)); };
  auto done = asio::co_spawn(io, testing::as_optional(both(fails("the first failed"), fails("the second failed"))),
                             asio::use_future);
  io.run();
  auto answer = std::move(*done.get());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, "the first failed");

  // The first is still waiting when the second fails: it is cancelled, and its cancellation is no failure.
  WakeSignal never(io.get_executor());
  auto waits = [&]() -> Task<int> {
    co_await never.wait();
    co_return 1;
  };
  auto later = asio::co_spawn(io, testing::as_optional(both(waits(), fails("the second failed"))), asio::use_future);
  io.restart();
  io.run();
  auto second = std::move(*later.get());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message, "the second failed");
}

// Tasks of different types, one without a value, each given back in its place whichever ends first;
// both_finished gives each result whole, a failure beside a value.
TEST(AtOnce, tasks_of_different_types_give_their_values_in_their_places) {
  asio::io_context io;
  // Ends after a turn of the context, so after the tasks beside it.
  auto late_text = []() -> Task<std::string> {
    co_await asio::post(co_await asio::this_coro::executor, use_awaitable);
    co_return std::string("late");
  };
  auto number_first = []() -> Task<int> { co_return 7; };
  auto nothing = []() -> Task<void> { co_return quorvel::core::Result<void>(); };
  auto fails = []() -> Task<int> { co_return quorvel::core::fail(std::string("no number")); };

  auto pair = asio::co_spawn(io, testing::as_optional(both(late_text(), nothing())), asio::use_future);
  auto triple = asio::co_spawn(io, testing::as_optional(all(nothing(), number_first(), late_text())), asio::use_future);
  auto results = asio::co_spawn(io, testing::as_optional(both_finished(fails(), number_first())), asio::use_future);
  io.run();

  auto two = std::move(*pair.get());
  ASSERT_TRUE(two.ok()) << two.error().message;
  EXPECT_EQ(two.value().first, "late");
  auto three = std::move(*triple.get());
  ASSERT_TRUE(three.ok()) << three.error().message;
  EXPECT_EQ(std::get<1>(three.value()), 7);
  EXPECT_EQ(std::get<2>(three.value()), "late");
  auto [failed, number] = std::move(*results.get());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "no number");
  ASSERT_TRUE(number.ok());
  EXPECT_EQ(number.value(), 7);
}

// A failure cancels the other tasks from the thread it ended on; a task cancelled while it runs on
// another thread races Asio's cancellation slot (the status test's segmentation fault). Under a
// spawned task the tasks it runs at once take turns on its strand, so none is ever mid-step then.
TEST(AtOnce, the_tasks_a_spawned_task_runs_at_once_take_turns_so_a_failure_cancels_none_mid_step) {
  Runtime runtime(4);
  constexpr int rounds = 200;
  struct Round {
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
  };
  std::vector<Round> round_of(rounds);
  std::atomic<int> refused{0};
  std::atomic<int> left{rounds};
  std::promise<void> ended;
  for (int r = 0; r < rounds; ++r) {
    Round* round = &round_of[static_cast<std::size_t>(r)];
    spawn(
        runtime.executor(),
        [round, &refused, &left, &ended]() -> awaitable<void> {
          auto steps = [round](int i) -> Task<int> {
            asio::steady_timer timer(co_await asio::this_coro::executor);
            for (int k = 0; k < 4; ++k) {
              if (round->running.fetch_add(1) > 0) round->overlapped = true;
              // A step's own work, long enough for another thread to come in meanwhile.
              const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(30);
              while (std::chrono::steady_clock::now() < until) {
              }
              round->running.fetch_sub(1);
              timer.expires_after(std::chrono::microseconds(10 * ((i + k) % 5)));
              co_await timer.async_wait(use_tuple);
            }
            co_return i;
          };
          auto fails = []() -> Task<int> {
            asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::microseconds(40));
            co_await timer.async_wait(use_tuple);
            co_return quorvel::core::fail(std::string("refused"));
          };
          auto gathered = co_await all(steps(0), steps(1), steps(2), fails(), steps(3), steps(4), steps(5), steps(6));
          if (!gathered.ok() && gathered.error().message == "refused") ++refused;
          if (--left == 0) ended.set_value();
        },
        "gathering");
  }
  ended.get_future().wait();
  EXPECT_EQ(refused.load(), rounds);
  int overlapped = 0;
  for (const auto& round : round_of) overlapped += round.overlapped.load();
  EXPECT_EQ(overlapped, 0) << "rounds whose tasks ran on two threads at once";
}

// A fan-out runs at most its width at once, each next task started as one ends, and hands each
// value on in its place; a value its taker refuses, or a task's failure, ends the lot with that
// failure, and no task after it starts.
TEST(FewAtOnce, runs_a_few_at_once_hands_each_value_on_and_stops_at_the_first_refusal) {
  struct Case {
    std::size_t count, width;
    std::optional<std::size_t> refused, failing;  // the value refused by the taker, the task failing
    std::optional<std::string> sentence;
  };
  const Case cases[] = {
      {10, 4, std::nullopt, std::nullopt, std::nullopt},
      {3, 4, std::nullopt, std::nullopt, std::nullopt},
      {0, 4, std::nullopt, std::nullopt, std::nullopt},
      {10, 1, std::nullopt, std::nullopt, std::nullopt},
      {10, 4, 1, std::nullopt, "refused 1"},
      {10, 4, std::nullopt, 2, "task 2 failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " tasks, " + std::to_string(c.width) + " at once");
    asio::io_context io;
    std::size_t running = 0, most = 0, started = 0;
    std::vector<std::optional<std::size_t>> taken(c.count);
    auto task = [&](std::size_t i) -> Task<std::size_t> {
      ++started;
      most = std::max(most, ++running);
      // A turn or a few of the context, the later tasks ending first.
      for (std::size_t turn = 0; turn < c.count - i; ++turn) co_await asio::post(co_await asio::this_coro::executor, use_awaitable);
      --running;
      if (c.failing == i) co_return quorvel::core::fail("task " + std::to_string(i) + " failed");
      co_return i * i;
    };
    auto fanned = few_at_once<std::size_t>(
        c.count, task,
        [&](std::size_t i, std::size_t&& value) -> quorvel::core::Result<void> {
          if (c.refused == i) return quorvel::core::fail("refused " + std::to_string(i));
          taken[i] = value;
          return {};
        },
        c.width);
    auto done = asio::co_spawn(io, testing::as_optional(std::move(fanned)), asio::use_future);
    io.run();
    auto ended = std::move(*done.get());
    EXPECT_EQ(most, std::min(c.count, c.width));
    if (c.sentence) {
      ASSERT_FALSE(ended.ok());
      EXPECT_EQ(ended.error().message, *c.sentence);
      EXPECT_LT(started, c.count);
      continue;
    }
    ASSERT_TRUE(ended.ok()) << ended.error().message;
    EXPECT_EQ(started, c.count);
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(taken[i], i * i) << i;
  }
}

}  // namespace
}  // namespace quorvel::runtime
