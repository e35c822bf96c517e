/*
 * Checks refresh_entry and put_entry on a real file in a temporary home. The file's text is
 * compared byte for byte, so a rewrite that only changed the layout would show.
 */
#include "claude_desktop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/temp_home.hpp"

namespace quorvel {
namespace {

using json = nlohmann::ordered_json;

// HOME points at the temporary folder, so config has to name the same file as config_path().
class ClaudeDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home.path().c_str(), 1);
    std::filesystem::create_directories(config.parent_path());
  }
  std::string read() {
    std::ifstream in(config, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next call.
  void write(std::string_view text) { std::ofstream(config, std::ios::binary) << text; }

  // Declared before config, whose initialiser uses it.
  testing::TempHome home;
  std::filesystem::path config = home.path() / ".config" / "Claude" / "claude_desktop_config.json";
};

TEST_F(ClaudeDesktop, replaces_an_outdated_entry_and_keeps_the_rest) {
  write(R"({"theme":"dark","mcpServers":{"other":{"command":"x"},"quorvel":{"command":"/old/quorvel","args":["--mcp"]}}})");
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  auto entry = claude::server_entry();
  ASSERT_TRUE(entry.ok());
  // The key order matters to the comparison: "quorvel" is added after "other", the place it had in
  // the file.
  json want = json::parse(R"({"theme":"dark","mcpServers":{"other":{"command":"x"}}})");
  want["mcpServers"]["quorvel"] = *entry;
  EXPECT_EQ(read(), want.dump(2));
  // The side file was renamed over the configuration, so none is left.
  EXPECT_FALSE(std::filesystem::exists(config.string() + ".quorvel"));
}

TEST_F(ClaudeDesktop, leaves_the_file_alone_without_an_entry_or_with_a_current_one) {
  // Compact on purpose: write_config indents by two spaces, so equal text shows that nothing was
  // written.
  const std::string without = R"({"mcpServers":{"other":{"command":"x"}}})";
  write(without);
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  EXPECT_EQ(read(), without);

  json current = {{"mcpServers", {{"quorvel", *claude::server_entry()}}}};
  write(current.dump());
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  EXPECT_EQ(read(), current.dump());

  // With no file there is no entry, and refreshing must not create one.
  std::filesystem::remove(config);
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(ClaudeDesktop, refuses_a_config_laid_out_otherwise) {
  EXPECT_FALSE(claude_desktop::put_entry(json::array(), json::object()).ok());
  // An mcpServers that is present but not an object is refused, where an absent one would be
  // created.
  auto refused = claude_desktop::put_entry(json{{"mcpServers", 3}}, json::object());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Claude Desktop's config is not laid out as expected, so it was left as it is.");
  // Text that can't be parsed is an error and stays on disk as it was.
  write("{not json");
  EXPECT_FALSE(claude_desktop::refresh_entry().ok());
  EXPECT_EQ(read(), "{not json");
}

}  // namespace
}  // namespace quorvel
