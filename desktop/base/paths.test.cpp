/*
 * Runs downloads_folder_in over a table of user-dirs.dirs texts, with a new temporary home for
 * each row, and compares the folder it returns.
 */
#include "base/paths.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::paths {
namespace {

namespace fs = std::filesystem;

TEST(Downloads, follow_the_folder_the_desktop_names_else_home_downloads) {
  struct Case {
    std::string file;  // user-dirs.dirs, or "none"
    std::string folder;  // expected, below HOME unless absolute
  };
  // The rows cover escapes, blanks around '=', a bare home and a repeated key, then the lines that
  // must be passed over in favour of the default.
  const std::vector<Case> cases{
      {"none", "Downloads"},
      {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", "Téléchargements"},
      {"# written by xdg-user-dirs-update\n  XDG_DOWNLOAD_DIR = \"/srv/files/dl\"\n", "/srv/files/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/with \\\"quote\\\" and \\$dollar\"\n", "with \"quote\" and $dollar"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/first\"\nXDG_DOWNLOAD_DIR=\"$HOME/last\"\n", "last"},
      // Neither below HOME nor absolute, unquoted, unclosed, commented or another key: the default.
      {"XDG_DOWNLOAD_DIR=\"relative/dl\"\n", "Downloads"},
      {"XDG_DOWNLOAD_DIR=$HOME/bare\n", "Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/open\n", "Downloads"},
      {"#XDG_DOWNLOAD_DIR=\"$HOME/commented\"\n", "Downloads"},
      {"XDG_DOWNLOAD_DIRS=\"$HOME/other\"\n", "Downloads"},
  };
  for (const auto& c : cases) {
    // Made inside the loop so that no row sees the file an earlier one wrote.
    testing::TempHome home;
    // "none" leaves even .config unmade, which tests the fallback for a file that can't be read.
    if (c.file != "none") {
      fs::create_directories(home.path() / ".config");
      std::ofstream(home.path() / ".config" / "user-dirs.dirs", std::ios::binary) << c.file;
    }
    // An empty folder stands for HOME itself; joining "" would add a trailing slash and compare
    // unequal.
    const fs::path expected = c.folder.starts_with('/') ? fs::path(c.folder)
                              : c.folder.empty()        ? home.path()
                                                        : home.path() / c.folder;
    EXPECT_EQ(downloads_folder_in(home.path()), expected) << c.file;
  }
}

}  // namespace
}  // namespace quorvel::paths
