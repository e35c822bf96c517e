// The "--mcp" bridge of the real executable, between a test's pipes and a test listener bound where
// the application's socket lies.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <thread>

#include "mcp/connections.hpp"
#include "mcp/socket.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view gave_up =
    "quorvel --mcp: Quorvel did not start in time. Open the Quorvel app, then restart Claude.\n";

std::string random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = char(gen() & 0xFF);
  return out;
}

struct Bridged {
  TempHome home;
  SocketListener listener{home.data_folder() / "mcp.sock"};
  Child bridge{quorvel_executable(), {"--mcp"}, headless_in(home)};
  UniqueFd app = listener.accept(20s);
};

TEST(Bridge, copies_bytes_unchanged_both_ways_across_split_writes) {
  Bridged b;
  ASSERT_TRUE(b.app) << "the bridge did not connect";

  std::vector<std::string> to_app = {"{\"jsonrpc\":", "\"2.0\",\"id\":1}\n{\"par", "tial", std::string("\0\xff\r\n", 4)};
  std::string sent;
  for (const auto& piece : to_app) {
    ASSERT_TRUE(write_all(b.bridge.stdin_fd(), piece));
    sent += piece;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(read_exactly(b.app.get(), sent.size(), 10s), sent);

  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte.push_back(char(i));
  std::vector<std::string> to_client = {"{\"id\":1,", "\"result\":{}}", "\n", every_byte};
  std::string answered;
  for (const auto& piece : to_client) {
    ASSERT_TRUE(write_all(b.app.get(), piece));
    answered += piece;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(read_exactly(b.bridge.stdout_fd(), answered.size(), 10s), answered);
}

TEST(Bridge, carries_large_transfers_both_ways_at_once) {
  // Neither direction may wait for the other: both send more than any pipe or socket buffer holds.
  Bridged b;
  ASSERT_TRUE(b.app);
  const std::string up = random_bytes(8 << 20, 1), down = random_bytes(8 << 20, 2);
  std::thread client_writer([&] { write_all(b.bridge.stdin_fd(), up); });
  std::thread app_writer([&] { write_all(b.app.get(), down); });
  std::string got_up, got_down;
  std::thread app_reader([&] { got_up = read_exactly(b.app.get(), up.size(), 60s); });
  got_down = read_exactly(b.bridge.stdout_fd(), down.size(), 60s);
  app_reader.join();
  client_writer.join();
  app_writer.join();
  EXPECT_TRUE(got_up == up) << "received " << got_up.size() << " of " << up.size() << " bytes";
  EXPECT_TRUE(got_down == down) << "received " << got_down.size() << " of " << down.size() << " bytes";
}

// The write calls a process has made so far (its socket sends are not counted, its pipe writes are).
long writes_of(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

TEST(Bridge, relays_a_large_answer_in_a_few_large_pieces) {
  // A listing of 1.34 MB: small pieces would take one write to the client per 8 KB.
  Bridged b;
  ASSERT_TRUE(b.app);
  ASSERT_TRUE(write_all(b.app.get(), "{\"id\":0}\n"));
  ASSERT_EQ(read_exactly(b.bridge.stdout_fd(), 9, 20s), "{\"id\":0}\n");
  const long before = writes_of(b.bridge.pid());
  ASSERT_GE(before, 0) << "no /proc/<pid>/io to read";
  const std::string listing = std::string(1340 * 1024, 'x') + "\n";
  std::thread app_writer([&] { write_all(b.app.get(), listing); });
  const std::string got = read_exactly(b.bridge.stdout_fd(), listing.size(), 60s);
  app_writer.join();
  EXPECT_TRUE(got == listing) << "received " << got.size() << " of " << listing.size() << " bytes";
  EXPECT_LE(writes_of(b.bridge.pid()) - before, 60);
}

// The read calls a process has made so far, those that found nothing included (its socket receives
// by recvmsg are not counted, its reads are).
long reads_of(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

TEST(Bridge, relays_each_small_message_with_one_read) {
  // A request waits for nothing else: a read that comes back empty before each wait would double
  // the calls every message costs.
  Bridged b;
  ASSERT_TRUE(b.app);
  ASSERT_TRUE(write_all(b.bridge.stdin_fd(), "{\"id\":0}\n"));
  ASSERT_EQ(read_exactly(b.app.get(), 9, 20s), "{\"id\":0}\n");
  const long before = reads_of(b.bridge.pid());
  ASSERT_GE(before, 0) << "no /proc/<pid>/io to read";
  constexpr int messages = 200;
  const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
  for (int i = 0; i < messages; ++i) {
    ASSERT_TRUE(write_all(b.bridge.stdin_fd(), line));
    ASSERT_EQ(read_exactly(b.app.get(), line.size(), 20s), line);
  }
  EXPECT_LE(reads_of(b.bridge.pid()) - before, messages + 10);
}

TEST(Bridge, ends_with_success_when_standard_input_closes) {
  Bridged b;
  ASSERT_TRUE(b.app);
  ASSERT_TRUE(write_all(b.bridge.stdin_fd(), "{\"id\":2}\n"));
  EXPECT_EQ(read_exactly(b.app.get(), 9, 10s), "{\"id\":2}\n");
  b.bridge.close_stdin();
  auto r = b.bridge.wait(20s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(reaches_end(b.app.get(), 10s)) << "the connection closes with the bridge";
}

TEST(Bridge, ends_with_success_when_the_application_closes_the_connection) {
  Bridged b;
  ASSERT_TRUE(b.app);
  ASSERT_TRUE(write_all(b.app.get(), "{\"id\":3,\"result\":{}}\n"));
  b.app.reset();
  auto r = b.bridge.wait(20s);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "{\"id\":3,\"result\":{}}\n");
}

// The application's refusal of a connection it cannot take is said as the bridge's own sentence, not
// passed on as an answer, whether the client's first line crossed before the close or met it.
TEST(Bridge, says_why_when_the_application_refuses_the_connection) {
  for (const bool asked_first : {true, false}) {
    Bridged b;
    ASSERT_TRUE(b.app);
    const std::string ask = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
    if (asked_first) {
      ASSERT_TRUE(write_all(b.bridge.stdin_fd(), ask));
      EXPECT_EQ(read_exactly(b.app.get(), ask.size(), 10s), ask);
    }
    ASSERT_TRUE(write_all(b.app.get(), ipc::refusal_line()));
    b.app.reset();
    if (!asked_first) write_all(b.bridge.stdin_fd(), ask);
    auto r = b.bridge.wait(20s);
    EXPECT_EQ(r.status, 1) << asked_first;
    EXPECT_EQ(r.err, "quorvel --mcp: " + std::string(ipc::refused_sentence) + "\n") << asked_first;
    EXPECT_EQ(r.out, "") << asked_first;
  }
}

// A connection the application closes to make room for another, after answers the client took, ends
// the bridge with the application's sentence and 1; the line that says it is not passed on.
TEST(Bridge, says_why_when_the_application_closes_the_connection_to_make_room) {
  Bridged b;
  ASSERT_TRUE(b.app);
  const std::string answer = "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{}}\n";
  ASSERT_TRUE(write_all(b.app.get(), answer));
  EXPECT_EQ(read_exactly(b.bridge.stdout_fd(), answer.size(), 10s), answer);
  ASSERT_TRUE(write_all(b.app.get(), mcp::made_room_line()));
  b.app.reset();
  auto r = b.bridge.wait(20s);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "quorvel --mcp: " + std::string(mcp::made_room_sentence) + "\n");
  EXPECT_EQ(r.out, "");
}

TEST(Bridge, connects_on_a_retry_when_the_application_listens_late) {
  TempHome home;
  Child bridge(quorvel_executable(), {"--mcp"}, headless_in(home));
  std::this_thread::sleep_for(1s);
  SocketListener listener(home.data_folder() / "mcp.sock");
  auto app = listener.accept(20s);
  ASSERT_TRUE(app) << "the bridge did not retry";
  ASSERT_TRUE(write_all(bridge.stdin_fd(), "ping\n"));
  EXPECT_EQ(read_exactly(app.get(), 5, 10s), "ping\n");
  bridge.close_stdin();
  EXPECT_EQ(bridge.wait(20s).status, 0);
}

TEST(Bridge, gives_up_after_twenty_seconds_when_only_a_leftover_socket_file_is_there) {
  TempHome home;
  leave_stale_socket(home.data_folder() / "mcp.sock");
  auto r = run_process(quorvel_executable(), {"--mcp"}, headless_in(home));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, gave_up);
  EXPECT_EQ(r.out, "");
  EXPECT_GE(r.elapsed, 20s);
}

TEST(Bridge, without_home_it_still_starts_the_application_and_gives_up_the_same_way) {
  TempHome home;
  auto options = headless_in(home);
  options.env.erase("HOME");
  auto r = run_process(quorvel_executable(), {"--mcp"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, gave_up);
  EXPECT_GE(r.elapsed, 20s);
}

}  // namespace
}  // namespace quorvel::testing
