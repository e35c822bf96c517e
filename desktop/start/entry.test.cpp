/*
 * Checks choose_mode against a table of argument lists, each with the mode it must give.
 */
#include "start/entry.hpp"

#include <gtest/gtest.h>

namespace quorvel::entry {
namespace {

TEST(ChooseMode, follows_the_mode_table) {
  struct Case {
    std::vector<std::string> args;
    Mode want;
  };
  const std::vector<Case> cases = {
      {{"quorvel"}, Mode::window},
      {{"quorvel", "--hidden"}, Mode::window},
      {{"quorvel", "--mcp"}, Mode::bridge},
      {{"quorvel", "a", "b", "--mcp"}, Mode::bridge},
      {{"quorvel", "--MCP"}, Mode::window},
      {{"quorvel", "x--mcp"}, Mode::window},
      {{"quorvel", "--mcp "}, Mode::window},
      {{"quorvel", "chrome-extension://"}, Mode::chrome_host},
      {{"quorvel", "chrome-extension://abcdef/"}, Mode::chrome_host},
      {{"quorvel", "Chrome-Extension://abcdef/"}, Mode::window},
      {{"quorvel", "chrome-extension:/"}, Mode::window},
      {{"quorvel", "chrome-extension://x/", "--mcp"}, Mode::bridge},
      {{"quorvel", "--mcp", "chrome-extension://x/"}, Mode::bridge},
      {{"--mcp"}, Mode::bridge},  // the program's own path counts as an argument
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_mode(c.args), c.want) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace quorvel::entry
