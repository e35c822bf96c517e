/*
 * Runs the extension coroutines directly on a headless app, with folders inside a temporary home
 * in place of the real Downloads folder.
 */
#include "commands/extension.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "headless_app.hpp"
#include "support/async.hpp"
#include "support/temp_home.hpp"
#include "core/json/codec.hpp"
#include "integrations/extension.hpp"

namespace quorvel::commands {
namespace {

using testing::run_task;

TEST(ExtensionCommands, download_answers_the_path_as_json_and_shows_the_copy) {
  testing::TempHome home;
  extension::Folders folders{home.path() / "resources" / "extension", home.path() / "Downloads"};
  std::filesystem::create_directories(folders.extension);
  // The stream is a temporary, closed at the end of this statement, so the manifest is on disk
  // before the download starts.
  std::ofstream(folders.extension / "manifest.json") << R"({"name":"Quorvel","version":"1.2.0"})";
  HeadlessApp app;

  auto answer = run_task(app.executor(), download_extension(folders, app));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(quorvel::core::json::write(*answer),
            nlohmann::ordered_json((folders.downloads / "Quorvel Extension").string()));
  // Revealing the copy opens the folder that holds it, not the copy itself.
  EXPECT_EQ(app.opened(), std::vector<std::string>{folders.downloads.string()});

  extension::InstalledVersion installed;
  installed.set("1.2.0");
  // Bundled and installed are both 1.2.0, hence current is true.
  EXPECT_EQ(quorvel::core::json::write(run_task(app.executor(), extension_versions(folders, installed))).dump(),
            R"({"bundled":"1.2.0","installed":"1.2.0","current":true})");

  // With the bundled folder gone the command must fail, even though a download succeeded before.
  std::filesystem::remove_all(folders.extension);
  auto refused = run_task(app.executor(), download_extension(folders, app));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "could not save the Chrome extension: this build of Quorvel has no Chrome extension in it");
  app.stop();
}

}  // namespace
}  // namespace quorvel::commands
