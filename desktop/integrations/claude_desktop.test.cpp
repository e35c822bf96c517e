/*
 * Runs the config functions against real files in a temporary home folder and compares what is on
 * disk afterwards, often byte for byte. The fixture creates the settings folder but no config, so
 * each test writes the starting text it needs or begins without a file. Expected entries come from
 * server_entry itself, which keeps the tests independent of where the test executable lies. The
 * last test needs no files and checks same_json alone.
 */
#include "integrations/claude_desktop.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel {
namespace {

using json = nlohmann::ordered_json;

class ClaudeDesktop : public ::testing::Test {
 protected:
  // The folder alone makes status report an installation; the config file is left for each test to
  // write.
  void SetUp() override { std::filesystem::create_directories(config.parent_path()); }
  std::string read() { return testing::slurp(config); }
  void write(std::string_view text) { std::ofstream(config, std::ios::binary) << text; }
  json entry() { return *claude::server_entry(); }
  // The configuration as the application writes it.
  static std::string layout(const json& value) { return value.dump(2) + "\n"; }
  std::vector<std::string> server_names() {
    std::vector<std::string> names;
    // Parsed as ordered JSON, so the names come back in file order and a test can assert positions
    // as well as presence.
    const json config = json::parse(read());
    for (const auto& [key, value] : config["mcpServers"].items()) names.push_back(key);
    return names;
  }

  // The order of these members matters: the two below are initialised from home.path(), so home
  // has to be constructed first.
  testing::TempHome home;
  testing::HomeVariable home_variable{home.path()};
  std::filesystem::path config = home.path() / ".config" / "Claude" / "claude_desktop_config.json";
};

TEST_F(ClaudeDesktop, replaces_an_outdated_entry_and_keeps_the_rest) {
  // The command differs from the running executable, so same_json answers false and the entry is
  // rewritten.
  write(R"({"theme":"dark","mcpServers":{"other":{"command":"x"},"quorvel":{"command":"/old/quorvel","args":["--mcp"]}}})");
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  json want = json::parse(R"({"theme":"dark","mcpServers":{"other":{"command":"x"}}})");
  want["mcpServers"]["quorvel"] = entry();
  // Comparing the whole text also proves that theme and the other server kept their values and
  // places.
  EXPECT_EQ(read(), layout(want));
  EXPECT_FALSE(std::filesystem::exists(config.string() + ".quorvel"));
}

TEST_F(ClaudeDesktop, leaves_the_file_alone_without_an_entry_or_with_a_current_one) {
  // Compact and without a final line break, unlike the written layout, so even a rewrite of equal
  // content would show up as a changed file.
  const std::string without = R"({"mcpServers":{"other":{"command":"x"}}})";
  write(without);
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  EXPECT_EQ(read(), without);

  // Members in another order are the same entry.
  json current = {{"mcpServers", {{"quorvel", {{"args", {"--mcp"}}, {"command", entry()["command"]}}}}}};
  write(current.dump());
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  EXPECT_EQ(read(), current.dump());

  // A missing file reads as an empty object, which has no entry, so refreshing ends before the
  // write and creates nothing.
  std::filesystem::remove(config);
  ASSERT_TRUE(claude_desktop::refresh_entry().ok());
  EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(ClaudeDesktop, adds_after_the_other_servers_and_adding_again_changes_nothing) {
  write(R"({"mcpServers":{"a":{"command":"a"},"b":{"command":"b"}},"theme":"dark"})");
  auto added = claude_desktop::add();
  ASSERT_TRUE(added.ok()) << added.error().message;
  EXPECT_TRUE(added->installed && added->added && added->current);
  EXPECT_EQ(server_names(), (std::vector<std::string>{"a", "b", "quorvel"}));
  auto first = read();
  EXPECT_TRUE(first.ends_with("}\n"));
  // add writes whether or not the entry is current. The bytes stay equal because the existing key
  // is assigned in place and the layout is the same each time.
  ASSERT_TRUE(claude_desktop::add().ok());
  EXPECT_EQ(read(), first);

  std::filesystem::remove(config);
  // Starting from nothing, put_entry has to make mcpServers as well as the entry.
  ASSERT_TRUE(claude_desktop::add().ok());
  EXPECT_EQ(read(), layout(json{{"mcpServers", {{"quorvel", entry()}}}}));
}

TEST_F(ClaudeDesktop, tells_an_entry_with_an_extra_key_from_a_current_one) {
  json extra = entry();
  // The entry now has three members against the two wanted, so the size check in same_json already
  // tells them apart.
  extra["env"] = json::object();
  write(json{{"mcpServers", {{"quorvel", extra}}}}.dump());
  auto status = claude_desktop::status();
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(status->added);
  EXPECT_FALSE(status->current);
  ASSERT_TRUE(claude_desktop::add().ok());
  // The entry is replaced as a whole, not merged, so the extra env is gone.
  EXPECT_EQ(json::parse(read())["mcpServers"]["quorvel"], entry());
}

TEST_F(ClaudeDesktop, removal_moves_the_last_server_into_the_removed_place) {
  struct Case {
    std::string servers;
    std::vector<std::string> left;
  };
  // In the second case the last member, c, moves into the second place, ahead of b. In the third
  // the entry is last itself and nothing moves. The fourth leaves mcpServers behind as an empty
  // object, which server_names needs in order to read it.
  const std::vector<Case> cases = {
      {R"({"a":{},"quorvel":{},"b":{}})", {"a", "b"}},
      {R"({"a":{},"quorvel":{},"b":{},"c":{}})", {"a", "c", "b"}},
      {R"({"a":{},"quorvel":{}})", {"a"}},
      {R"({"quorvel":{}})", {}},
  };
  for (const auto& c : cases) {
    write(R"({"mcpServers":)" + c.servers + "}");
    auto removed = claude_desktop::remove();
    ASSERT_TRUE(removed.ok()) << c.servers;
    EXPECT_FALSE(removed->added);
    EXPECT_EQ(server_names(), c.left) << c.servers;
  }
}

TEST_F(ClaudeDesktop, removal_without_an_entry_rewrites_the_same_content_in_its_layout) {
  // The 1.0 guards the number sorts: it has to come back as 1.0 and not as 1.
  write(R"({"b":1,"mcpServers":{"x":{"command":"x"}},"a":[1.0,2]})");
  ASSERT_TRUE(claude_desktop::remove().ok());
  EXPECT_EQ(read(), layout(json::parse(R"({"b":1,"mcpServers":{"x":{"command":"x"}},"a":[1.0,2]})")));
  // A top level that is no object has no entry to remove, so remove writes it back with only the
  // layout changed, where add refuses it.
  write("[]");
  ASSERT_TRUE(claude_desktop::remove().ok());
  EXPECT_EQ(read(), "[]\n");

  std::filesystem::remove(config);
  ASSERT_TRUE(claude_desktop::remove().ok());
  EXPECT_FALSE(std::filesystem::exists(config));
}

TEST_F(ClaudeDesktop, refuses_a_config_laid_out_otherwise) {
  // The member exists, so it is not created anew, and a 3 in its place is refused, not
  // overwritten.
  auto refused = claude_desktop::put_entry(json{{"mcpServers", 3}}, json::object());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Claude Desktop's config is not laid out as expected, so it was left as it is.");
  // This is valid JSON, so read_config accepts it; put_entry is what stops add before the write.
  write("[]");
  auto added = claude_desktop::add();
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().message, "Claude Desktop's config is not laid out as expected, so it was left as it is.");
  EXPECT_EQ(read(), "[]");
}

TEST_F(ClaudeDesktop, leaves_a_file_that_is_not_json_as_it_is) {
  const std::string want = "Claude Desktop's config (" + config.string() +
                           ") is not valid JSON, so it was left as it is. Fix or remove it, then try again.";
  // An empty file is treated like broken text, not like a missing file.
  for (std::string text : {"", "{not json"}) {
    write(text);
    auto added = claude_desktop::add();
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().message, want);
    auto removed = claude_desktop::remove();
    ASSERT_FALSE(removed.ok());
    EXPECT_EQ(removed.error().message, want);
    EXPECT_FALSE(claude_desktop::refresh_entry().ok());
    EXPECT_EQ(read(), text);
    // status does not pass on the parse error: it reports the folder as there and the entry as
    // absent.
    auto status = claude_desktop::status();
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status->installed);
    EXPECT_FALSE(status->added || status->current);
  }
}

TEST_F(ClaudeDesktop, keeps_the_configuration_files_mode) {
  write("{}");
  ::chmod(config.c_str(), 0600);
  // write_config passes 0644, so a mode still at 0600 afterwards shows that the existing file's
  // mode won.
  ASSERT_TRUE(claude_desktop::add().ok());
  struct stat s {};
  ASSERT_EQ(::stat(config.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST_F(ClaudeDesktop, asks_for_claude_desktop_when_it_is_not_installed) {
  std::filesystem::remove_all(config.parent_path());
  auto added = claude_desktop::add();
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().message,
            "Claude Desktop does not seem to be installed. Install it from https://claude.ai/download, open it once, "
            "then try again.");
  auto status = claude_desktop::status();
  ASSERT_TRUE(status.ok());
  EXPECT_FALSE(status->installed || status->added || status->current);
  // With no config to look up, remove returns before writing, so the folder must not reappear.
  auto removed = claude_desktop::remove();
  ASSERT_TRUE(removed.ok());
  EXPECT_FALSE(std::filesystem::exists(config.parent_path()));
}

TEST_F(ClaudeDesktop, offers_the_entry_to_paste_by_hand) {
  auto connection = claude_desktop::connection();
  ASSERT_TRUE(connection.ok());
  const auto& text = connection->claudeDesktop;
  // The line break is added by write_config, so the text to paste has none.
  EXPECT_FALSE(text.ends_with("\n"));
  EXPECT_EQ(text, json({{"mcpServers", {{"quorvel", entry()}}}}).dump(2));
  EXPECT_LT(text.find("\"command\""), text.find("\"args\""));
}

TEST_F(ClaudeDesktop, needs_a_home_folder) {
  ::unsetenv("HOME");
  const std::string want = "could not find the user's settings folder";
  EXPECT_EQ(claude_desktop::status().error().message, want);
  EXPECT_EQ(claude_desktop::add().error().message, want);
  EXPECT_EQ(claude_desktop::remove().error().message, want);
  // Building the text to paste takes only the executable's path, so it works without HOME.
  EXPECT_TRUE(claude_desktop::connection().ok());
}

TEST(JsonEquality, compares_numbers_by_sort_and_objects_in_any_order) {
  using claude_desktop::same_json;
  EXPECT_FALSE(same_json(json(1), json(1.0)));
  // Both are integers, but 1 is of the non-negative sort and -1 of the negative one, so they
  // differ before their values are compared.
  EXPECT_FALSE(same_json(json(1), json(-1)));
  EXPECT_TRUE(same_json(json::parse(R"({"a":1,"b":[true,null]})"), json::parse(R"({"b":[true,null],"a":1})")));
  EXPECT_FALSE(same_json(json::parse(R"([1,2])"), json::parse(R"([2,1])")));
  EXPECT_FALSE(same_json(json::parse(R"({"a":1})"), json::parse(R"({"a":1,"b":2})")));
}

}  // namespace
}  // namespace quorvel
