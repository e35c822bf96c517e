/*
 * Checks the sweep of leftover temporaries in two stages: which names yield a pid, then which
 * entries on disk are removed. The disk tests lay out entries beside each other, hold locks
 * through open_locked_temporary to play a live writer, and compare the number removed with what
 * remains. Files are judged by their lock and folders by their pid, so a live pid alone saves a
 * folder but not a file.
 */
#include "storage/leftovers.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "storage/file_system.hpp"
#include "support/groups.hpp"
#include "support/process.hpp"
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
  // Most rows bend one rule of a valid name. ".quorvel-4242-17.part" loses its prefix and splits
  // at the first dash into 4242 and "17.part". A leading zero is refused, as std::to_string never
  // writes one; 99999999999 is all digits but overflows int; in ".quorvel--1.part" the dash comes
  // first and leaves no pid.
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
  // A file is its writer's while the writer holds its lock: those of live writers stay, whatever
  // their pid; one that no writer holds goes, though its pid is a live process's.
  const std::vector<fs::path> written{files / (".quorvel-" + self + "-0.part"), files / (".quorvel-" + other + "-1.part")};
  // The descriptors keep the locks: closing one ends its writer's claim. The locks belong to the
  // open file and not to the process, so the sweep's own open of the same file conflicts with them
  // even though both happen in this process.
  std::vector<file_system::Descriptor> writers;
  for (const auto& p : written)
    writers.push_back(file_system::open_locked_temporary(p, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  const std::vector<fs::path> unheld{files / (".quorvel-" + self + "-7.part"), files / (".quorvel-" + other + "-8.part")};
  // The stream is closed at the end of the statement and never took a lock, so the sweep gets its
  // own lock and takes the writer for gone.
  for (const auto& p : unheld) file(p);
  const std::vector<fs::path> kept{
      written[0],
      written[1],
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
    // "link00" and "file00" are six letters or digits, so these names do pass pid_in with a dead
    // pid; only the check of the entry's kind keeps them.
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

  // Two files of the dead pid, -3 and -12, and the two unheld ones. The folder named -9.part
  // matches the shape but isn't counted, as it is no regular file.
  EXPECT_EQ(remove_left_over(files, part_file), 4);
  EXPECT_EQ(remove_left_over(temp, tray_folder), 1);
  for (const auto& p : unheld) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_FALSE(fs::exists(files / (".quorvel-" + dead + "-3.part")));
  EXPECT_FALSE(fs::exists(files / (".quorvel-" + dead + "-12.part")));
  EXPECT_FALSE(fs::exists(temp / ("quorvel-tray-" + dead + "-aB3xYz")));
  // symlink_status looks at the link itself, so the check doesn't depend on its target.
  for (const auto& p : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
  EXPECT_TRUE(fs::is_directory(files / (".quorvel-" + dead + "-9.part")));
  EXPECT_TRUE(fs::exists(outside / "quorvel-tray.png")) << "a link is never followed";
  // A folder that can't be opened counts as having nothing to remove.
  EXPECT_EQ(remove_left_over(home.path() / "missing", tray_folder), 0);
  // Once its writer is done with it, a file is a leftover like another.
  writers.clear();
  // Both pids, this process and its parent, are still running, so only the released locks can
  // account for the two removals.
  EXPECT_EQ(remove_left_over(files, part_file), 2);
}

// A killed run's temporary whose pid a live process took since, as pids come round again: swept in
// each folder the temporaries are written to, while a temporary written now beside it stays.
TEST(Leftovers, sweeps_a_temporary_whose_pid_another_process_took) {
  testing::TempHome home;
  // Sleeps far longer than the test takes, so its pid stays a live one during both sweeps.
  testing::Child unrelated("/bin/sleep", {"100000"});
  ASSERT_GT(unrelated.pid(), 0);
  const auto pid = std::to_string(unrelated.pid());
  for (const auto& folder : {home.path() / "knowledge" / "files", home.path() / ".config" / "autostart"}) {
    SCOPED_TRACE(folder.string());
    fs::create_directories(folder);
    const auto left = folder / (".quorvel-" + pid + "-0.part");
    std::ofstream(left) << "a killed run's bytes";
    // Holds this process's pid and a fresh counter, so it can't collide with the leftover, and the
    // second pass gets another name.
    const auto writing = folder / part_name();
    // Must stay in scope until after the sweep: its destructor closes the file and with it drops
    // the lock.
    const auto writer = file_system::open_locked_temporary(writing, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_TRUE(writer.is_open());
    // Depends on the system having open file locks. Without them writer_of answers unknown, the
    // live pid decides, and the leftover would stay.
    EXPECT_EQ(remove_left_over(folder, part_file), 1);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(writing)) << "a live writer's temporary was removed";
  }
  unrelated.kill();
}

}  // namespace
}  // namespace quorvel::leftovers
