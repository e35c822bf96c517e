/*
 * Takes one marker path through missing, padded, blank and directory, expecting an id only from
 * the padded text.
 */
#include "workers/run_marker.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::monitor {
namespace {

TEST(RunMarker, reads_the_trimmed_id_or_nothing) {
  testing::TempHome home;
  auto file = home.path() / "run";
  EXPECT_FALSE(read_run_marker(file));
  std::ofstream(file) << "  run-7\n";
  EXPECT_EQ(read_run_marker(file), "run-7");
  std::ofstream(file) << " \n\t";
  EXPECT_FALSE(read_run_marker(file));
  std::filesystem::remove(file);
  // A path that exists but can't be read as a file.
  std::filesystem::create_directory(file);
  EXPECT_FALSE(read_run_marker(file));
}

}  // namespace
}  // namespace quorvel::monitor
