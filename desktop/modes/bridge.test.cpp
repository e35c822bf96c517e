// Reaching the application's socket, and starting the application (a stand-in here) when nobody
// listens there.

#include "modes/bridge.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/paths.hpp"
#include "mcp/socket.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::bridge {
namespace {

using namespace std::chrono_literals;
using testing::TempHome;

// HOME points at a temporary folder for one test and is put back afterwards.
class ConnectOrLaunch : public ::testing::Test {
 protected:
  std::filesystem::path socket() const { return home_.data_folder() / "mcp.sock"; }

  void stand_in_listens_after(std::chrono::milliseconds delay) {
    std::ofstream(home_.path() / "stand-in.json") << nlohmann::json{{"listenAfterMs", delay.count()}}.dump();
  }

  // The stand-in's notes, one object per start.
  std::vector<nlohmann::json> starts() const {
    std::vector<nlohmann::json> out;
    std::ifstream log(home_.path() / "stand-in.log");
    for (std::string line; std::getline(log, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // Waits for the stand-in started by the code under test; it is this process's child.
  void reap(const nlohmann::json& start) {
    int status = 0;
    ::waitpid(start["pid"].get<int>(), &status, 0);
  }

  quorvel::core::Result<ipc::Connection> connect_or_launch_now(LaunchSettings settings) {
    std::optional<quorvel::core::Result<ipc::Connection>> out;
    asio::co_spawn(context_, [&]() -> awaitable<void> { out.emplace(co_await connect_or_launch(settings)); },
                   [](std::exception_ptr e) {
                     if (e) std::rethrow_exception(e);
                   });
    context_.run();
    context_.restart();
    return std::move(*out);
  }

  static LaunchSettings stand_in() { return {.executable = testing::stand_in_executable()}; }

  asio::io_context context_;
  TempHome home_;
  testing::HomeVariable home_variable_{home_.path()};
};

// A short exchange through the connection, done synchronously.
std::string echo(ipc::Connection& connection, std::string_view text) {
  asio::write(connection, asio::buffer(text));
  std::string back(text.size(), '\0');
  asio::read(connection, asio::buffer(back));
  return back;
}

TEST_F(ConnectOrLaunch, socket_path_is_built_from_home_alone) {
  ::setenv("HOME", "/home/some one", 1);
  auto path = ipc::socket_path();
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(path->string(), "/home/some one/.local/share/net.veskand.quorvel/mcp.sock");
}

TEST_F(ConnectOrLaunch, without_home_there_is_no_socket_path) {
  ::unsetenv("HOME");
  auto path = ipc::socket_path();
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().message, "could not find the user's data folder");

  std::optional<quorvel::core::Result<ipc::Connection>> connected;
  asio::co_spawn(context_, [&]() -> awaitable<void> { connected.emplace(co_await ipc::connect()); }, asio::detached);
  context_.run();
  ASSERT_FALSE(*connected);
  EXPECT_EQ(connected->error().message, "could not find the user's data folder");
}

TEST_F(ConnectOrLaunch, connects_without_starting_anything_when_the_application_listens) {
  testing::SocketListener listener(socket());
  auto connection = connect_or_launch_now(stand_in());
  ASSERT_TRUE(connection) << connection.error().message;
  auto peer = listener.accept(5s);
  ASSERT_TRUE(peer);
  EXPECT_TRUE(starts().empty());
}

TEST_F(ConnectOrLaunch, starts_the_application_hidden_and_connects_once_it_listens) {
  stand_in_listens_after(1s);
  auto began = std::chrono::steady_clock::now();
  auto connection = connect_or_launch_now(stand_in());
  ASSERT_TRUE(connection) << connection.error().message;
  // It can only have connected on a retry, after the stand-in began to listen.
  EXPECT_GE(std::chrono::steady_clock::now() - began, 1s);
  EXPECT_EQ(echo(*connection, "{\"jsonrpc\":\"2.0\"}\n"), "{\"jsonrpc\":\"2.0\"}\n");

  auto started = starts();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["args"], nlohmann::json::array({"--hidden"}));
  EXPECT_EQ(started[0]["pgid"], started[0]["pid"]) << "the application gets a process group of its own";
  EXPECT_EQ(started[0]["nullStdio"], true);
  connection->close();
  reap(started[0]);
}

TEST_F(ConnectOrLaunch, a_leftover_socket_file_counts_as_not_running) {
  testing::leave_stale_socket(socket());
  stand_in_listens_after(100ms);
  auto connection = connect_or_launch_now(stand_in());
  ASSERT_TRUE(connection) << connection.error().message;
  EXPECT_EQ(echo(*connection, "x"), "x");
  auto started = starts();
  ASSERT_EQ(started.size(), 1u);
  connection->close();
  reap(started[0]);
}

TEST_F(ConnectOrLaunch, gives_up_when_the_started_copy_never_listens) {
  auto settings = stand_in();
  settings.retry_every = 50ms;
  settings.give_up_after = 600ms;
  auto connection = connect_or_launch_now(settings);
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error().message, "Quorvel did not start in time. Open the Quorvel app, then restart Claude.");
  auto started = starts();
  ASSERT_EQ(started.size(), 1u) << "started once, however many retries";
  reap(started[0]);
}

// A start that moves the old data folder holds it locked: the bridge waits past its deadline while the
// lock is held, and gives the start its whole wait again once the move ends. In each case the
// application listens at the new place once `move` says so, on a thread of its own.
struct MoveCase {
  const char* name;
  std::chrono::milliseconds retry_every;
  std::chrono::milliseconds give_up_after;
  std::chrono::milliseconds move_ends;        // from the bridge's start
  std::optional<std::chrono::milliseconds> then_listens;  // after the move ends; none: just before
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ConnectOrLaunchDuringMove : public ConnectOrLaunch, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ConnectOrLaunchDuringMove, reaches_the_application_once_it_listens) {
  const MoveCase& c = GetParam();
  const auto old = paths::old_data_folder_in(home_.path());
  std::filesystem::create_directories(old);
  int lock = ::open(old.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  auto settings = stand_in();
  settings.retry_every = c.retry_every;
  settings.give_up_after = c.give_up_after;
  const auto began = std::chrono::steady_clock::now();
  const auto after = [](auto since, auto wait) {
    testing::eventually([&] { return std::chrono::steady_clock::now() - since > wait; });
  };
  std::optional<testing::SocketListener> listener;
  const auto listen = [&] {
    std::filesystem::create_directories(socket().parent_path());
    listener.emplace(socket());
  };
  std::thread move([&] {
    after(began, c.move_ends);
    if (!c.then_listens) listen();
    ::close(lock);
    if (c.then_listens) {
      after(std::chrono::steady_clock::now(), *c.then_listens);
      listen();
    }
  });
  auto connection = connect_or_launch_now(settings);
  move.join();
  ASSERT_TRUE(connection) << connection.error().message;
  EXPECT_TRUE(listener->accept(5s));
  auto started = starts();
  ASSERT_EQ(started.size(), 1u);
  connection->close();
  reap(started[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectOrLaunchDuringMove,
    ::testing::Values(
        // The move ends well past the bridge's deadline, and the application listens as it ends.
        MoveCase{"a_move_past_the_deadline", 50ms, 300ms, 1200ms, std::nullopt},
        // The move ends before the first deadline, and the application takes most of a wait again
        // before it listens, as it opens what it moved.
        MoveCase{"a_move_just_before_the_deadline", 20ms, 1s, 800ms, 600ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectOrLaunch, a_start_that_fails_ends_at_once_with_its_error) {
  auto began = std::chrono::steady_clock::now();
  auto connection = connect_or_launch_now({.executable = home_.path() / "moved-away" / "quorvel"});
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error().message, "No such file or directory");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s) << "no wait for a start that failed";
}

}  // namespace
}  // namespace quorvel::bridge
