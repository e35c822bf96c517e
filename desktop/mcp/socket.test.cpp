#include "mcp/socket.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.hpp"

namespace quorvel::ipc {
namespace {

// The number the next descriptor opened takes: a descriptor left open on the way keeps it higher.
int next_descriptor() {
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(probe);
  return probe;
}

TEST(ListenAt, listens_owner_only_in_place_of_what_lay_there_and_leaves_nothing_open_once_done_or_failed) {
  testing::TempHome temp;
  const int before = next_descriptor();

  // A plain file where the socket goes is replaced; the socket's file is the owner's alone.
  const auto path = temp.path() / "x.sock";
  std::ofstream(path) << "left over";
  {
    auto listening = listen_at(path);
    ASSERT_TRUE(listening) << listening.error().message;
    int accepts = 0;
    socklen_t size = sizeof accepts;
    ASSERT_EQ(::getsockopt(listening->get(), SOL_SOCKET, SO_ACCEPTCONN, &accepts, &size), 0);
    EXPECT_EQ(accepts, 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(next_descriptor(), before) << "the listener outlived its owner";

  // A bind that fails (no such folder) closes the socket it made for it.
  auto refused = listen_at(temp.path() / "missing" / "x.sock");
  EXPECT_FALSE(refused);
  EXPECT_EQ(next_descriptor(), before) << "a failed listen left its socket open";
}

}  // namespace
}  // namespace quorvel::ipc
