#include "storage/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

namespace quorvel::file_system {
namespace {

bool is_open_in_process(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Descriptor, closes_what_it_holds_once_and_never_what_it_handed_on) {
  int raw = -1;
  {
    Descriptor held(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = held.get();
    ASSERT_TRUE(held.is_open());
    ASSERT_TRUE(is_open_in_process(raw));
  }
  EXPECT_FALSE(is_open_in_process(raw));

  int handed = -1;
  {
    Descriptor held(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    handed = held.release();
    EXPECT_FALSE(held.is_open());
  }
  EXPECT_TRUE(is_open_in_process(handed));
  ::close(handed);

  // A move leaves one owner; a move over a held descriptor closes the one it replaces.
  Descriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  Descriptor second(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const int replaced = second.get(), moved = first.get();
  second = std::move(first);
  EXPECT_FALSE(is_open_in_process(replaced));
  EXPECT_EQ(second.get(), moved);
  EXPECT_FALSE(first.is_open());
  Descriptor third(std::move(second));
  EXPECT_EQ(third.get(), moved);
  EXPECT_TRUE(is_open_in_process(moved));

  // close answers close's own result, and only the first time.
  EXPECT_EQ(third.close(), 0);
  EXPECT_FALSE(is_open_in_process(moved));
  EXPECT_EQ(third.close(), 0);
  EXPECT_EQ(Descriptor(-1).get(), -1);
}

}  // namespace
}  // namespace quorvel::file_system
