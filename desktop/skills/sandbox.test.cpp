/*
 * Compares the sandbox settings as dumped text, so a changed key order, list order or value fails
 * the test.
 */
#include "skills/sandbox.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quorvel::skills {
namespace {

// Quoted and joined by commas but without brackets, so that it can end either allowRead list
// below.
const std::string tools =
    R"("~/.local","~/Library/Python","~/.pyenv","~/.cache/uv","~/.nvm","~/.npm","~/.volta","~/.bun",)"
    R"("~/.deno","~/.cargo","~/.rustup","~/.asdf")";

TEST(SkillSandbox, writes_its_settings_byte_for_byte) {
  EXPECT_EQ(sandbox::settings("/s/scratch", {"/k/knowledge", "/k/skills"}).dump(),
            R"({"sandbox":{"enabled":true,"autoAllowBashIfSandboxed":true,"allowUnsandboxedCommands":false,)"
            R"("failIfUnavailable":true,"network":{"allowedDomains":[],"strictAllowlist":true},)"
            R"("filesystem":{"allowWrite":["/s/scratch"],"denyWrite":["/k/knowledge","/k/skills"],)"
            R"("denyRead":["~/"],"allowRead":["/k/knowledge","/k/skills","/s/scratch",)" +
                tools + "]}}}");
  // With no readable folders denyWrite is an empty list, not a missing key. The byte 0xff comes
  // out as the replacement character, and the quote is escaped.
  auto bare = sandbox::settings("/s/\xff\"x", {});
  EXPECT_EQ(bare["sandbox"]["filesystem"].dump(),
            R"({"allowWrite":["/s/�\"x"],"denyWrite":[],"denyRead":["~/"],"allowRead":["/s/�\"x",)" + tools +
                "]}");
}

}  // namespace
}  // namespace quorvel::skills
