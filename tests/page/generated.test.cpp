// The page's generated module, pinned like a golden file: the zod schemas of every registered
// command's arguments and answer, from the records the back end declares.

#include <gtest/gtest.h>

#include "commands/all.hpp"
#include "support/golden.hpp"
#include "support/zod.hpp"

namespace quorvel::testing {
namespace {

TEST(PageModule, is_generated_from_the_registered_commands) {
  const auto registry = commands::all_commands();
  std::vector<PageCommand> served;
  for (std::size_t i = 0; i < commands::command_count; ++i) {
    auto schemas = registry->schemas(i);
    if (!schemas) continue;
    served.push_back({std::string(commands::table[i].name), std::move(schemas->arguments), std::move(schemas->answer),
                      schemas->raw, std::move(schemas->headers)});
  }
  ASSERT_FALSE(served.empty());
  expect_golden("web/src/ipc/generated.ts", page_module(served));
}

}  // namespace
}  // namespace quorvel::testing
