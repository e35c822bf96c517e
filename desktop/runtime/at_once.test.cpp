#include "runtime/at_once.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quorvel::runtime
