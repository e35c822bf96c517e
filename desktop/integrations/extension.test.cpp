/*
 * Exercises saving the bundled Chrome extension into the downloads folder and comparing its
 * version with the installed one, on real files under a temporary home. The fixture points both
 * folders into that home, and each test lays out for itself the bundle and whatever already sits
 * at the copy's path. Some tests call save, which makes the copy; others call download, which also
 * passes the copy's path to a callback and answers it as text. Refusals are checked by their
 * message, because that sentence is what a caller receives.
 */
#include "integrations/extension.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::extension {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first, so a test can name a deep path directly. An existing file
// is truncated, which is how later steps change a bundled file, and binary mode with a string_view
// keeps NUL bytes and line ends as given.
void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class Extension : public ::testing::Test {
 protected:
  Extension() : folders_{home_.path() / "app" / "extension", home_.path() / "Downloads"} {}

  void bundle(std::string_view manifest = R"({"name":"Quorvel","version":"1.2.0"})") {
    write(folders_.extension / "manifest.json", manifest);
    write(folders_.extension / "panel" / "panel.js", "console.log(1)");
    // The explicit length of 6 keeps the NUL and the byte after it; built from the bare literal,
    // the string would end after four bytes. A copy that treated content as text would show up
    // here.
    write(folders_.extension / "icon.png", std::string("\x89PNG\0\x01", 6));
    // A mode unlike the 0644 that new files commonly get, so the permission check can tell a
    // carried-over mode from a default one.
    fs::permissions(folders_.extension / "icon.png", fs::perms(0640));
  }
  fs::path copy() const { return folders_.downloads / "Quorvel Extension"; }

  // Must stay declared before folders_: members are initialised in declaration order, and folders_
  // is built from home_.path().
  testing::TempHome home_;
  Folders folders_;
  InstalledVersion installed_;
};

TEST_F(Extension, a_first_download_creates_the_copy_and_downloads_itself) {
  bundle();
  std::vector<fs::path> revealed;
  auto answer = download(folders_, [&](const fs::path& p) { revealed.push_back(p); });
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, copy().string());
  // Comparing the whole vector also proves that the callback ran exactly once.
  EXPECT_EQ(revealed, std::vector<fs::path>{copy()});
  EXPECT_EQ(testing::slurp(copy() / "manifest.json"), R"({"name":"Quorvel","version":"1.2.0"})");
  EXPECT_EQ(testing::slurp(copy() / "panel" / "panel.js"), "console.log(1)");
  EXPECT_EQ(testing::slurp(copy() / "icon.png"), std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(fs::status(copy() / "icon.png").permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(Extension, a_second_download_replaces_the_earlier_copy_completely) {
  bundle();
  ASSERT_TRUE(save(folders_));
  // Present in the copy but not in the bundle: copying over the old folder without clearing it
  // would leave this file behind.
  write(copy() / "left-over.txt", "only in the earlier copy");
  write(folders_.extension / "panel" / "panel.js", "console.log(2)");
  auto saved = save(folders_);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_FALSE(fs::exists(copy() / "left-over.txt"));
  EXPECT_EQ(testing::slurp(copy() / "panel" / "panel.js"), "console.log(2)");
}

TEST_F(Extension, leaves_a_folder_that_is_not_an_earlier_copy_untouched) {
  bundle();
  struct Case {
    std::string what;
    std::function<void()> make;
  };
  // Each entry puts something at the copy's path that must not pass for an earlier copy. Only a
  // folder whose manifest.json parses to an object with the exact name "Quorvel" may be replaced,
  // since replacing deletes what was there.
  const std::vector<Case> cases = {
      {"another name", [&] { write(copy() / "manifest.json", R"({"name":"Other","version":"1"})"); }},
      {"no manifest", [&] { write(copy() / "notes.txt", "mine"); }},
      {"a manifest that is not JSON", [&] { write(copy() / "manifest.json", "{name: Quorvel"); }},
      {"a manifest that is not an object", [&] { write(copy() / "manifest.json", R"(["Quorvel"])"); }},
      {"a name in other letter case", [&] { write(copy() / "manifest.json", R"({"name":"quorvel"})"); }},
      {"a plain file", [&] { write(copy(), "a file"); }},
  };
  for (const auto& c : cases) {
    std::error_code ignored;
    // Clears the previous case; otherwise "no manifest" would still find the manifest.json written
    // by "another name".
    fs::remove_all(copy(), ignored);
    c.make();
    // Counts direct entries, with 0 for the plain file, because a directory_iterator on a file
    // would throw.
    auto before = fs::is_directory(copy()) ? std::distance(fs::directory_iterator(copy()), fs::directory_iterator()) : 0;
    auto answer = download(folders_, nullptr);
    ASSERT_FALSE(answer) << c.what;
    EXPECT_EQ(answer.error().message, "could not save the Chrome extension: " + copy().string() +
                                          " already holds something else; move it, then try again")
        << c.what;
    auto after = fs::is_directory(copy()) ? std::distance(fs::directory_iterator(copy()), fs::directory_iterator()) : 0;
    EXPECT_EQ(before, after) << c.what;
  }
}

TEST_F(Extension, a_build_without_the_extension_has_none_to_save_and_no_bundled_version) {
  for (auto make : std::vector<std::function<void()>>{
           [] {},                                                               // no folder at all
           [&] { write(folders_.extension / "readme.txt", "x"); },              // no manifest.json
           [&] { fs::create_directories(folders_.extension / "manifest.json"); },  // a folder of that name
       }) {
    std::error_code ignored;
    // Each layout starts from nothing, so the readme of the second pass can't linger into the
    // third.
    fs::remove_all(folders_.extension, ignored);
    make();
    auto answer = download(folders_, nullptr);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "could not save the Chrome extension: this build of Quorvel has no Chrome extension in it");
    installed_.set("1.2.0");
    // With no bundled version there is nothing to match, so current is false even though an
    // installed version is known.
    EXPECT_EQ(to_json(versions(folders_, installed_)).dump(), R"({"bundled":null,"installed":"1.2.0","current":false})");
  }
}

TEST_F(Extension, a_linked_manifest_counts_and_links_are_copied_as_their_content) {
  write(home_.path() / "elsewhere" / "manifest.json", R"({"name":"Quorvel","version":"2.0.0"})");
  fs::create_directories(folders_.extension);
  // The target lies outside the bundle, so a copy that kept the link would depend on a file
  // elsewhere.
  fs::create_symlink(home_.path() / "elsewhere" / "manifest.json", folders_.extension / "manifest.json");
  auto saved = save(folders_);
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_FALSE(fs::is_symlink(copy() / "manifest.json"));
  EXPECT_EQ(testing::slurp(copy() / "manifest.json"), R"({"name":"Quorvel","version":"2.0.0"})");
}

TEST_F(Extension, versions_compare_bundled_and_installed_byte_for_byte) {
  struct Case {
    std::string manifest;
    std::optional<std::string> installed;
    std::string want;
  };
  // Equality decides, not order: an installed 1.3.0 is newer than 1.2.0 and still not current, and
  // one trailing space is enough to differ. A version that is a JSON number counts as none, so 120
  // doesn't match "120".
  const std::vector<Case> cases = {
      {R"({"version":"1.2.0"})", "1.2.0", R"({"bundled":"1.2.0","installed":"1.2.0","current":true})"},
      {R"({"version":"1.2.0"})", "1.1.0", R"({"bundled":"1.2.0","installed":"1.1.0","current":false})"},
      {R"({"version":"1.2.0"})", "1.3.0", R"({"bundled":"1.2.0","installed":"1.3.0","current":false})"},
      {R"({"version":"1.2.0"})", "1.2.0 ", R"({"bundled":"1.2.0","installed":"1.2.0 ","current":false})"},
      {R"({"version":"1.2.0"})", std::nullopt, R"({"bundled":"1.2.0","installed":null,"current":false})"},
      {R"({"version":120})", "120", R"({"bundled":null,"installed":"120","current":false})"},
      {"not json", "1.2.0", R"({"bundled":null,"installed":"1.2.0","current":false})"},
  };
  for (const auto& c : cases) {
    write(folders_.extension / "manifest.json", c.manifest);
    // A fresh object for each case, so that the case without an installed version doesn't inherit
    // the one set before it.
    InstalledVersion installed;
    if (c.installed) installed.set(*c.installed);
    EXPECT_EQ(to_json(versions(folders_, installed)).dump(), c.want) << c.manifest;
  }
}

TEST_F(Extension, a_failed_copy_reports_the_system_error) {
  bundle();
  // A file where a folder must go stops even a process that may write anywhere.
  write(folders_.downloads, "Downloads is a file here");
  auto answer = download(folders_, nullptr);
  ASSERT_FALSE(answer);
  // Only the prefix is fixed; the rest of the sentence comes from the system and varies.
  EXPECT_TRUE(answer.error().message.starts_with("could not save the Chrome extension: ")) << answer.error().message;
}

TEST_F(Extension, the_path_answer_replaces_bytes_that_are_not_utf8) {
  // The byte 0xFF can't occur in valid UTF-8. The folder keeps it on disk; only the answered text
  // carries the replacement character U+FFFD, whose bytes are EF BF BD.
  folders_.downloads = home_.path() / "D\xff";
  bundle();
  auto answer = download(folders_, nullptr);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(*answer, (home_.path() / "D\xef\xbf\xbd" / "Quorvel Extension").string());
}

}  // namespace
}  // namespace quorvel::extension
