/*
 * Tests the extension tools from the call to the files on disk, with a bundle and a Downloads
 * folder that lie in the test's own folder. The checks on the version write a manifest, report a
 * version and compare the answer and the announcements. The checks on the download look at the
 * copy itself: that it is complete, that it replaces an earlier one, and that what belongs to
 * something else is left alone.
 */
#include "mcp/extension.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "headless_app.hpp"
#include "mcp/router.hpp"
#include "state/shared.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The parent folders are made first because an ofstream doesn't create them, and would fail
// without a word. Binary mode keeps the bytes as given on Windows too.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The extension tools with a build's extension folder and a Downloads folder of the test's own;
// the check is open while signed out, so nobody signs in.
class ExtensionTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  ExtensionTools() : ToolHarness(&general_router) {}
  void SetUp() override {
    start(std::nullopt, [this](state::Parts& parts) {
      parts.extension_folder = bundled();
      parts.downloads_folder = downloads();
    });
  }
  fs::path bundled() { return folder() / "resources" / "extension"; }
  fs::path downloads() { return folder() / "Downloads"; }
  // The folder the download is expected to choose; the tests on refusals fill this path
  // beforehand.
  fs::path copy() { return downloads() / "Quorvel Extension"; }
  void bundle(const std::string& manifest) {
    write(bundled() / "manifest.json", manifest);
    // A file in a subfolder, so that a copy which took only the top level would be noticed.
    write(bundled() / "panel" / "panel.js", "panel();");
  }
};

TEST_F(ExtensionTools, a_report_is_compared_byte_for_byte_and_announced_only_when_it_changes) {
  bundle(R"({"name":"Quorvel","version":"1.2.0"})");
  struct Case {
    const char* reported;
    bool current;
    bool announced;
  };
  // The rows share one app and run in order, so each is measured against the report before it.
  // "1.2.0" is announced the first time and not the second; "1.2.0 " with a space is another
  // version, so it is announced and isn't current; going back to "1.2.0" later is a change again.
  for (const auto& c : std::vector<Case>{{"1.2.0", true, true},
                                         {"1.2.0", true, false},
                                         {"1.2.0 ", false, true},
                                         {"1.1.0", false, true},
                                         {"1.2.0", true, true},
                                         {"", false, true},
                                         {"", false, false}}) {
    SCOPED_TRACE(std::string("\"") + c.reported + "\"");
    EXPECT_EQ(answer("check_extension", {{"version", c.reported}}),
              (Json{{"bundled", "1.2.0"}, {"installed", c.reported}, {"current", c.current}}));
    EXPECT_EQ(announced_since(), c.announced ? std::vector<std::string>{R"(["settings"])"} : std::vector<std::string>{});
  }
}

TEST_F(ExtensionTools, a_build_without_a_readable_version_is_never_current) {
  // A version that is a number rather than a string counts as unreadable, just as a manifest that
  // isn't JSON does.
  for (const char* manifest : {R"({"name":"Quorvel","version":120})", "not json", ""}) {
    SCOPED_TRACE(manifest);
    // Cleared for each case, so that the manifest of the case before can't answer for this one.
    fs::remove_all(bundled());
    if (*manifest) bundle(manifest);
    EXPECT_EQ(answer("check_extension", {{"version", "1.2.0"}}),
              (Json{{"bundled", nullptr}, {"installed", "1.2.0"}, {"current", false}}));
  }
  auto result = ask("check_extension", Json::object());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, -32602);
}

TEST_F(ExtensionTools, download_saves_a_fresh_copy_and_answers_the_steps_without_showing_it) {
  bundle(R"({"name":"Quorvel","version":"1.2.0"})");
  const std::string steps = "Saved to " + copy().string() +
                            ". In Chrome: open chrome://extensions, turn on Developer mode (top right), click Load "
                            "unpacked and choose that folder. After a later download, press reload on the extension's "
                            "card instead.";
  EXPECT_EQ(answer("download_chrome_extension", Json::object()), (Json{{"message", steps}}));
  EXPECT_TRUE(fs::is_regular_file(copy() / "panel" / "panel.js"));

  // The earlier copy, with a file put in it since, is replaced whole.
  write(copy() / "stray.txt", "left behind");
  // This tool reads no arguments, so an unknown member is let through, whereas check_extension
  // refuses a call without its version.
  EXPECT_EQ(answer("download_chrome_extension", {{"ignored", 1}}), (Json{{"message", steps}}));
  EXPECT_FALSE(fs::exists(copy() / "stray.txt"));
  // Saving must not open Chrome or the folder: the steps are left to the user.
  EXPECT_TRUE(app().opened().empty());
}

TEST_F(ExtensionTools, download_refuses_what_is_not_its_own_copy_and_leaves_it_as_it_is) {
  bundle(R"({"name":"Quorvel","version":"1.2.0"})");
  const std::string refusal = "could not save the Chrome extension: " + copy().string() +
                              " already holds something else; move it, then try again";
  // The folder has a manifest, but with another extension's name, so it isn't taken for an earlier
  // copy.
  write(copy() / "manifest.json", R"({"name":"Other","version":"9"})");
  EXPECT_EQ(failure("download_chrome_extension", Json::object()), refusal);
  // The refusal comes before anything is written, or part of the bundle would lie among the other
  // files.
  EXPECT_FALSE(fs::exists(copy() / "panel"));

  fs::remove_all(copy());
  write(copy(), "a file of that name");
  EXPECT_EQ(failure("download_chrome_extension", Json::object()), refusal);
  EXPECT_TRUE(fs::is_regular_file(copy()));

  // The plain file still stands where the copy would go, yet the answer is about the missing
  // bundle: that is checked first.
  fs::remove_all(bundled());
  EXPECT_EQ(failure("download_chrome_extension", Json::object()),
            "could not save the Chrome extension: this build of Quorvel has no Chrome extension in it");
}

}  // namespace
}  // namespace quorvel::mcp
