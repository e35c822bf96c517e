#include "storage/file_system.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::file_system {
namespace {

namespace fs = std::filesystem;

TEST(ReadFileBeneath, reads_a_regular_file_below_the_folder_and_follows_no_link_on_the_way) {
  testing::TempHome temp;
  const auto folder = temp.path() / "skill";
  fs::create_directories(folder / "a" / "b");
  fs::create_directories(temp.path() / "outside");
  std::ofstream(folder / "a" / "b" / "c.md") << "inside";
  std::ofstream(temp.path() / "outside" / "secret") << "secret";
  fs::create_symlink(temp.path() / "outside" / "secret", folder / "file-link");
  fs::create_directory_symlink(temp.path() / "outside", folder / "folder-link");
  fs::create_directory_symlink(folder / "a", folder / "inner-link");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

  EXPECT_EQ(read_file_beneath(folder, "a/b/c.md").value(), "inside");
  // The folder itself may be reached through a link: only what lies below it is walked.
  fs::create_directory_symlink(folder, temp.path() / "to-skill");
  EXPECT_EQ(read_file_beneath(temp.path() / "to-skill", "a/b/c.md").value(), "inside");

  struct Row {
    const char* path;
    std::errc error;
  };
  for (const Row& row : {Row{"file-link", std::errc::too_many_symbolic_link_levels},
                         Row{"folder-link/secret", std::errc::too_many_symbolic_link_levels},
                         Row{"inner-link/b/c.md", std::errc::too_many_symbolic_link_levels},
                         Row{"pipe", std::errc::invalid_argument}, Row{"a/b", std::errc::invalid_argument},
                         Row{"a/../file-link", std::errc::cross_device_link}, Row{"./a/b/c.md", std::errc::cross_device_link},
                         Row{"a//b/c.md", std::errc::cross_device_link}, Row{"", std::errc::cross_device_link},
                         Row{"a/gone.md", std::errc::no_such_file_or_directory}}) {
    auto read = read_file_beneath(folder, row.path);
    ASSERT_FALSE(read.ok()) << row.path;
    EXPECT_EQ(read.error(), std::make_error_code(row.error)) << row.path << ": " << read.error().message();
  }
}

}  // namespace
}  // namespace quorvel::file_system
