/*
 * Checks the count and its waiting callbacks, first step by step on one thread, then with calls
 * ending on several threads at once.
 */
#include "runtime/answering.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace quorvel::runtime {
namespace {

TEST(Answering, what_waits_for_quiet_runs_once_the_last_call_has_gone_and_at_once_without_one) {
  Answering count;
  int ran = 0;
  count.when_quiet([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(count.busy());

  std::optional<Answering::Call> first(count.begin()), second(count.begin());
  EXPECT_TRUE(count.busy());
  count.when_quiet([&] { ++ran; });
  count.when_quiet([&] { ++ran; });
  first.reset();
  EXPECT_EQ(ran, 1) << "a call is still being answered";
  // A call moved elsewhere is counted once, and ends where it went.
  std::optional<Answering::Call> moved(std::move(*second));
  // The moved-from Call holds a null count, so destroying it ends nothing and one call stays open.
  second.reset();
  EXPECT_TRUE(count.busy());
  moved.reset();
  EXPECT_EQ(ran, 3);
  EXPECT_FALSE(count.busy());

  // Run once only: a later quiet runs nothing that already ran.
  { auto again = count.begin(); }
  EXPECT_EQ(ran, 3);
}

TEST(Answering, calls_ending_on_many_threads_wake_each_waiter_once) {
  Answering count;
  std::atomic<int> woken{0};
  for (int round = 0; round < 50; ++round) {
    std::vector<Answering::Call> calls;
    for (int i = 0; i < 8; ++i) calls.push_back(count.begin());
    // Eight calls are open here, so this is queued rather than run at once; one wake a round makes
    // the 50 expected below.
    count.when_quiet([&] { ++woken; });
    std::vector<std::thread> threads;
    // The thread's body is empty: the Call its closure owns ends as the closure is destroyed,
    // which sets the eight ends racing.
    for (auto& call : calls) threads.emplace_back([c = std::move(call)] {});
    for (auto& t : threads) t.join();
    EXPECT_FALSE(count.busy());
  }
  EXPECT_EQ(woken.load(), 50);
}

}  // namespace
}  // namespace quorvel::runtime
