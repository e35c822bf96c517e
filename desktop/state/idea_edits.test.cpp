#include "state/idea_edits.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel::state {
namespace {

TEST(IdeaLocks, an_edit_waits_for_the_edits_of_its_own_idea_only) {
  asio::io_context context;
  IdeaLocks locks;
  const asio::any_io_executor executor = context.get_executor();
  const std::string i1 = "i1", i2 = "i2";
  std::vector<std::string> order;
  asio::co_spawn(
      context,
      [&]() -> awaitable<void> {
        {
          auto first = co_await locks.lock(executor, i1);
          asio::co_spawn(
              context,
              [&]() -> awaitable<void> {
                auto second = co_await locks.lock(executor, i1);
                order.push_back("i1, second");
              },
              asio::detached);
          auto other = co_await locks.lock(executor, i2);
          order.push_back("i2");
          // Gives the second edit of i1 every chance to run before the first lets go.
          for (int i = 0; i < 3; ++i) co_await asio::post(context, asio::use_awaitable);
          order.push_back("i1, first");
          EXPECT_EQ(locks.in_use(), 2u);
        }
      },
      asio::detached);
  context.run();
  EXPECT_EQ(order, (std::vector<std::string>{"i2", "i1, first", "i1, second"}));
  // Nobody holds or waits for a lock once the edits ended.
  EXPECT_EQ(locks.in_use(), 0u);
}

}  // namespace
}  // namespace quorvel::state
