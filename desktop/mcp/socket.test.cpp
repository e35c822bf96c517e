#include "mcp/socket.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <boost/asio/use_future.hpp>

#include "support/async.hpp"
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

// A path longer than a socket address holds, as under a long HOME: the listener is bound there and
// reached there, through a descriptor of its folder held only while binding or connecting, the file
// still the owner's alone; connect() finds it from HOME.
TEST(ListenAt, listens_and_is_reached_at_a_path_longer_than_a_socket_address_holds) {
  testing::TempHome temp;
  const auto home = temp.path() / std::string(200, 'h');
  const auto folder = home / ".local" / "share" / "net.veskand.quorvel";
  std::filesystem::create_directories(folder);
  const auto path = folder / "mcp.sock";
  ASSERT_GT(path.native().size(), sizeof(sockaddr_un::sun_path));
  const int before = next_descriptor();
  {
    auto listening = listen_at(path);
    ASSERT_TRUE(listening) << listening.error().message;
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto address = SocketAddress::of(path);
    ASSERT_TRUE(address) << address.error().message;
    EXPECT_LT(address->name().size(), sizeof(sockaddr_un::sun_path));
    file_system::Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::connect(client.get(), address->get(), address->size()), 0) << std::strerror(errno);

    testing::HomeVariable at_home(home);
    asio::io_context io;
    auto connected = asio::co_spawn(io, testing::as_optional(connect()), asio::use_future);
    io.run();
    auto connection = std::move(*connected.get());
    ASSERT_TRUE(connection) << connection.error().message;
    EXPECT_TRUE(connection->is_open());
  }
  EXPECT_EQ(next_descriptor(), before) << "a descriptor of the folder outlived its use";
  // Nobody listens there any more: a connect fails with the system's reason.
  testing::HomeVariable at_home(home);
  asio::io_context io;
  auto refused = asio::co_spawn(io, testing::as_optional(connect()), asio::use_future);
  io.run();
  EXPECT_FALSE(*refused.get());
}

}  // namespace
}  // namespace quorvel::ipc
