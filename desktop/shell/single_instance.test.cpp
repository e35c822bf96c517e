/*
 * Tests the guard against real sockets and files under a temporary home. A test claims the guard,
 * then sends it a later start, either a second claim on another thread or a raw client that
 * controls each byte. The guard is served on the test's own thread by serve_one, which waits for
 * the listening socket, accepts one start and reads it until it is answered or dropped. That start
 * has to come from another thread or already lie in the socket, or nothing would reach serve_one
 * within its wait.
 */
#include "shell/single_instance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include "support/temp_home.hpp"

namespace quorvel::shell {
namespace {

// Waits up to ten seconds, so a start that never comes fails the test instead of hanging it. The
// end of the stream counts as readable too, which is how the reader gets to see it.
bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 10000) == 1;
}

// Serves the next start as the window's loop does, reading only what has arrived; what became of it.
std::optional<Handover::Step> serve_one(InstanceGuard& guard) {
  if (!readable(guard.listen_fd())) return std::nullopt;
  auto start = guard.accept();
  if (!start) return std::nullopt;
  // One readable descriptor may bring only part of a start, so the wait and the read alternate
  // while the step is reading. No value means that nothing came in time, which differs from
  // dropped.
  for (;;) {
    if (!readable(start->fd())) return std::nullopt;
    if (auto step = start->read_available(); step != Handover::Step::reading) return step;
  }
}

// A client that speaks to the socket byte by byte, as no start of Quorvel does.
int connect_raw(const std::filesystem::path& socket) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The address starts zeroed and one byte less than its size is copied, so the path stays
  // terminated. A longer path would be cut short, so this serves only the short folder.
  std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
  return fd;
}

// Each test gets its own home, and with it a guard that no other test holds.
struct SingleInstance : ::testing::Test {
  testing::TempHome home;
  std::filesystem::path folder = home.data_folder();
  void SetUp() override {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  }
};

// Under any HOME, one of 200 characters too, whose socket's path is longer than a socket address.
TEST_F(SingleInstance, a_second_claim_hands_over_to_the_first) {
  // A socket address holds 108 bytes of path on Linux, so the 200 characters of one folder name
  // already exceed it.
  const auto long_folder = home.path() / std::string(200, 'h') / ".local" / "share" / "net.veskand.quorvel";
  std::filesystem::create_directories(long_folder);
  for (const auto& data_folder : {folder, long_folder}) {
    SCOPED_TRACE(data_folder.string());
    auto first = InstanceGuard::claim(data_folder, {"quorvel"});
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_EQ(first->role(), InstanceGuard::Role::primary);

    // The second claim runs on its own thread because this one has to serve it. Both claims share
    // a process, so a lock owned by the process as a whole would not tell them apart.
    auto second =
        std::async(std::launch::async, [&] { return InstanceGuard::claim(data_folder, {"quorvel", "--hidden"}); });
    EXPECT_EQ(serve_one(*first), Handover::Step::answered);
    auto handed = second.get();
    ASSERT_TRUE(handed) << handed.error().message;
    EXPECT_EQ(handed->role(), InstanceGuard::Role::handed_over);
  }
}

TEST_F(SingleInstance, the_socket_is_a_file_in_the_data_folder_that_only_this_user_can_reach) {
  auto guard = InstanceGuard::claim(folder, {});
  ASSERT_TRUE(guard);
  EXPECT_EQ(instance_socket_path(folder), folder / "instance.sock");
  struct stat st {};
  ASSERT_EQ(::stat((folder / "instance.sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask picks the bits of group and others: 0700 leaves 0, while 0755 would leave 055.
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // The guard's end takes its socket with it.
  guard = InstanceGuard::released();
  EXPECT_FALSE(std::filesystem::exists(folder / "instance.sock"));
}

TEST_F(SingleInstance, another_data_folder_is_another_instance_and_a_released_guard_is_free) {
  testing::TempHome other_home;
  const auto b = other_home.data_folder();
  std::filesystem::create_directories(b);
  EXPECT_NE(instance_socket_path(folder), instance_socket_path(b));
  {
    // The inner scope ends both guards before the folder is claimed again. If first still lived,
    // the third claim would find the folder taken, with nobody serving it.
    auto first = InstanceGuard::claim(folder, {});
    ASSERT_TRUE(first);
    auto other = InstanceGuard::claim(b, {});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->role(), InstanceGuard::Role::primary);
  }
  auto again = InstanceGuard::claim(folder, {});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->role(), InstanceGuard::Role::primary);
}

TEST_F(SingleInstance, a_socket_left_by_a_run_that_crashed_does_not_stop_a_start) {
  {
    // Bound and closed without being removed, as a killed run leaves it.
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, instance_socket_path(folder).c_str(), sizeof addr.sun_path - 1);
    // Binding creates the file and closing the descriptor doesn't remove it, so the path exists
    // with no listener behind it.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(stale);
  }
  auto guard = InstanceGuard::claim(folder, {});
  ASSERT_TRUE(guard) << guard.error().message;
  EXPECT_EQ(guard->role(), InstanceGuard::Role::primary);
  // Being primary is not enough: a later start must also get through, which shows that a working
  // socket took the place of the leftover.
  auto second = std::async(std::launch::async, [&] { return InstanceGuard::claim(folder, {}); });
  EXPECT_EQ(serve_one(*guard), Handover::Step::answered);
  ASSERT_TRUE(second.get());
}

TEST_F(SingleInstance, a_start_that_trickles_its_bytes_holds_up_neither_the_loop_nor_other_starts) {
  auto guard = InstanceGuard::claim(folder, {});
  ASSERT_TRUE(guard);
  int slow = connect_raw(instance_socket_path(folder));
  ASSERT_EQ(::send(slow, "q", 1, 0), 1);
  ASSERT_TRUE(readable(guard->listen_fd()));
  auto trickler = guard->accept();
  ASSERT_TRUE(trickler);
  ASSERT_TRUE(readable(trickler->fd()));
  // What has come is read and the read returns, though the start has not finished.
  EXPECT_EQ(trickler->read_available(), Handover::Step::reading);
  // Nothing new has arrived since the first read, so this one must return at once and still report
  // reading.
  EXPECT_EQ(trickler->read_available(), Handover::Step::reading);

  // The trickler is still open and unfinished here, so this start can be answered only if the
  // guard keeps the two apart.
  auto second = std::async(std::launch::async, [&] { return InstanceGuard::claim(folder, {}); });
  EXPECT_EQ(serve_one(*guard), Handover::Step::answered);
  auto handed = second.get();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->role(), InstanceGuard::Role::handed_over);
  ::close(slow);
}

TEST_F(SingleInstance, a_start_is_read_up_to_the_byte_limit_and_one_past_it_is_dropped_unanswered) {
  auto guard = InstanceGuard::claim(folder, {});
  ASSERT_TRUE(guard);
  // The limit itself is still allowed: 65536 bytes are answered and 65537 are dropped.
  const struct {
    std::size_t bytes;
    Handover::Step step;
    ssize_t answer;  // what the start then reads: the acknowledgement's byte, or the end
  } cases[] = {
      {handover_byte_limit, Handover::Step::answered, 1},
      {handover_byte_limit + 1, Handover::Step::dropped, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    int client = connect_raw(instance_socket_path(folder));
    const std::string message(c.bytes, 'a');
    // The message may not fit the socket's buffer, so sending could block until the guard reads;
    // hence the second thread. Shutting down the writing side marks the end of the start while the
    // client can still read the answer.
    auto sent = std::async(std::launch::async, [&] {
      std::size_t done = 0;
      while (done < message.size()) {
        // The guard may close an overlong start while bytes are still being sent. Without
        // MSG_NOSIGNAL that would raise SIGPIPE and end the whole test program; with it the send
        // fails and the loop stops.
        const ssize_t n = ::send(client, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
    });
    EXPECT_EQ(serve_one(*guard), c.step);
    // The sender must be done with the descriptor before it is closed below.
    sent.get();
    char ack = 0;
    EXPECT_EQ(::recv(client, &ack, 1, 0), c.answer);
    ::close(client);
  }
}

}  // namespace
}  // namespace quorvel::shell
