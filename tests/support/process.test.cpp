#include "support/process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace quorvel::testing {
namespace {

// A process that ends between the opening of one of its /proc files and its reading (any process,
// in a scan of every one) reads as gone, where a stream's read of it throws.
TEST(ProcessStat, a_process_that_ends_while_its_file_is_read_reads_as_gone) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  const std::string stat = "/proc/" + std::to_string(child) + "/stat";
  const int fd = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(read_to_end(fd), "");
  ::close(fd);
  EXPECT_FALSE(process_stat(int(child)).running());
  EXPECT_EQ(process_stat(int(child)).parent, -1);

  EXPECT_TRUE(process_stat(int(::getpid())).running());
  EXPECT_EQ(process_stat(int(::getpid())).parent, int(::getppid()));
  const int own = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(own, 0);
  EXPECT_NE(read_to_end(own).find(std::to_string(::getpid()) + " ("), std::string::npos);
  ::close(own);
}

}  // namespace
}  // namespace quorvel::testing
