#include "support/app_harness.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "storage/logs.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

// TMPDIR pointed at a folder of its own for as long as it lives, as a fake Claude points it; the
// folder goes with it.
class OwnTemp {
 public:
  OwnTemp() {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  ~OwnTemp() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  OwnTemp(const OwnTemp&) = delete;
  OwnTemp& operator=(const OwnTemp&) = delete;

 private:
  TempHome folder_;
  std::optional<std::string> old_;
};

// Each harness reads a log of its own, so that a test finds its entries whether the tests run each
// in a process of its own or many in one, whatever the harnesses before it left behind.
TEST(HarnessLog, each_harness_reads_its_own_log_after_an_earlier_ones_folders_are_gone) {
  {
    OwnTemp temp;
    AppHarness first;
    first.start(std::nullopt);
    logs::record(logs::Level::info, "first-entry", "in the first harness");
    EXPECT_EQ(first.log_entries("first-entry").size(), 1u);
  }
  AppHarness second;
  second.start(std::nullopt);
  logs::record(logs::Level::info, "second-entry", "in the second harness");
  EXPECT_EQ(second.log_entries("second-entry").size(), 1u);
  EXPECT_TRUE(second.log_entries("first-entry").empty());
}

}  // namespace
}  // namespace quorvel::testing
