#include "storage/leftovers.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/groups.hpp"
#include "support/temp_home.hpp"

namespace quorvel::leftovers {
namespace {

namespace fs = std::filesystem;

using testing::gone_pid;

TEST(Leftovers, reads_the_pid_of_this_programs_names_only) {
  struct Case {
    std::string name;
    const Shape* shape;
    std::optional<int> pid;
  };
  const std::vector<Case> cases{
      {".quorvel-4242-0.part", &part_file, 4242},
      {".quorvel-4242-17.part", &part_file, 4242},
      {".quorvel-4242-.part", &part_file, std::nullopt},
      {".quorvel-4242-1.part.txt", &part_file, std::nullopt},
      {".quorvel-4242-x.part", &part_file, std::nullopt},
      {".quorvel-04242-1.part", &part_file, std::nullopt},
      {".quorvel--1.part", &part_file, std::nullopt},
      {".quorvel-abc-1.part", &part_file, std::nullopt},
      {"quorvel-4242-1.part", &part_file, std::nullopt},
      {".quorvel-99999999999-1.part", &part_file, std::nullopt},
      {"quorvel-tray-4242-aB3xYz", &tray_folder, 4242},
      {"quorvel-tray-aB3xYz", &tray_folder, std::nullopt},  // an earlier version's folder: no pid
      {"quorvel-tray-4242-aB3xY", &tray_folder, std::nullopt},
      {"quorvel-tray-4242-aB3xYz1", &tray_folder, std::nullopt},
      {"quorvel-tray-4242-aB.xYz", &tray_folder, std::nullopt},
      {"quorvel-trayx-4242-aB3xYz", &tray_folder, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pid_in(c.name, *c.shape), c.pid) << c.name;
}

TEST(Leftovers, removes_what_a_process_that_is_gone_left_and_nothing_else) {
  testing::TempHome home;
  const auto files = home.path() / "files";
  const auto temp = home.path() / "tmp";
  fs::create_directories(files);
  fs::create_directories(temp);
  const auto dead = std::to_string(gone_pid());
  const auto self = std::to_string(::getpid());
  const auto other = std::to_string(::getppid());  // another process that runs

  auto file = [](const fs::path& p) { std::ofstream(p) << "bytes"; };
  auto folder = [](const fs::path& p) {
    fs::create_directories(p);
    std::ofstream(p / "quorvel-tray.png") << "png";
  };
  const auto outside = home.path() / "outside";
  folder(outside);

  file(files / (".quorvel-" + dead + "-3.part"));
  file(files / (".quorvel-" + dead + "-12.part"));
  folder(temp / ("quorvel-tray-" + dead + "-aB3xYz"));
  const std::vector<fs::path> kept{
      files / (".quorvel-" + self + "-0.part"),
      files / (".quorvel-" + other + "-1.part"),
      files / (".quorvel-" + dead + "-1.partial"),
      files / "notes.part",
      files / (".quorvel-" + dead + "-4.part.pdf"),
      files / (".quorvel-" + dead + "-5.part-folder"),
      temp / ("quorvel-tray-" + self + "-Q1w2E3"),
      temp / ("quorvel-tray-" + other + "-Q1w2E3"),
      temp / "quorvel-tray-aB3xYz",
      temp / ("quorvel-tray-" + dead + "-file00"),
      temp / ("quorvel-tray-" + dead + "-link00"),
      temp / ("other-tray-" + dead + "-aB3xYz"),
  };
  for (const auto& p : kept) {
    auto name = p.filename().string();
    if (name.ends_with("-link00")) {
      fs::create_directory_symlink(outside, p);
    } else if (name.ends_with("-file00") || p.parent_path() == files) {
      file(p);
    } else {
      folder(p);
    }
  }
  // A folder with a file's name shape is not a file.
  fs::create_directories(files / (".quorvel-" + dead + "-9.part"));

  EXPECT_EQ(remove_left_over(files, part_file), 2);
  EXPECT_EQ(remove_left_over(temp, tray_folder), 1);
  EXPECT_FALSE(fs::exists(files / (".quorvel-" + dead + "-3.part")));
  EXPECT_FALSE(fs::exists(files / (".quorvel-" + dead + "-12.part")));
  EXPECT_FALSE(fs::exists(temp / ("quorvel-tray-" + dead + "-aB3xYz")));
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
  EXPECT_TRUE(fs::is_directory(files / (".quorvel-" + dead + "-9.part")));
  EXPECT_TRUE(fs::exists(outside / "quorvel-tray.png")) << "a link is never followed";
  EXPECT_EQ(remove_left_over(home.path() / "missing", tray_folder), 0);
}

}  // namespace
}  // namespace quorvel::leftovers
