/*
 * These tests cover where an update's settings come from and when a copy may replace itself. The
 * first rewrites dev-config.json step by step and reads the settings anew; the second shows that a
 * binary run from a build folder is refused.
 */
#include "updates/updater.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "config.hpp"
#include "support/temp_home.hpp"

namespace quorvel::updates {
namespace {

TEST(UpdaterSettings, a_development_build_updates_only_when_pointed_at_a_host) {
  ASSERT_TRUE(config::dev_build) << "the tests run the development build";
  testing::TempHome home;
  auto folder = home.data_folder();
  std::filesystem::create_directories(folder);
  // Reads the file again on each call, so every rewrite below takes effect.
  auto settings_of = [&] {
    std::string complaints;
    return settings_for_this_build(dev_config::read(folder, complaints));
  };
  EXPECT_FALSE(settings_of()) << "no dev-config.json";

  // The unnamed stream closes at the end of the statement, so the text is on disk before
  // settings_of reads it.
  std::ofstream(folder / "dev-config.json") << R"({"api": "http://127.0.0.1:1"})";
  EXPECT_FALSE(settings_of()) << "no updates member";

  std::ofstream(folder / "dev-config.json") << R"({"updates": "http://127.0.0.1:8126/latest.json", "updatesKey": "KEY"})";
  auto s = settings_of();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->endpoint, "http://127.0.0.1:8126/latest.json");
  EXPECT_EQ(s->public_key, "KEY");
  EXPECT_TRUE(s->allow_plain_http);
  EXPECT_EQ(s->running_version, "2.17.0");
  EXPECT_EQ(s->platform, "linux-" + std::string(config::arch));
  EXPECT_TRUE(s->install_folder.empty());

  // Without "updatesKey" the built-in key applies, even though the address is the file's own.
  std::ofstream(folder / "dev-config.json") << R"({"updates": "http://127.0.0.1:8126/latest.json"})";
  EXPECT_EQ(settings_of()->public_key, config::updates_public_key);
}

TEST(UpdaterSettings, a_copy_run_from_a_build_folder_is_no_install) {
  // The test binary is no self-contained install, so an installation could never replace its folder.
  EXPECT_FALSE(package::running_install());
  // install_folder stays empty, which forces the lookup of the running install. That lookup fails
  // before the package is opened, so "bytes" need not be a ZIP.
  Updater updater({.endpoint = "http://127.0.0.1:1/", .public_key = "k", .running_version = "2.17.0"});
  auto r = updater.install({"2.18.0", "u", "s", ""}, "bytes");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain.front(), "this copy is not a self-contained install");
}

}  // namespace
}  // namespace quorvel::updates
