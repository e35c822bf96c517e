#include "modes/bridge.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "base/folder_move.hpp"
#include "base/paths.hpp"
#include "integrations/process_path.hpp"
#include "modes/standard_streams.hpp"

extern char** environ;

namespace quorvel::bridge {

namespace {

using quorvel::core::fail;
using quorvel::core::Result;
using namespace asio::experimental::awaitable_operators;

// Starts the application without waiting for it: null standard streams, and a process group of its
// own so that a signal meant for the client's group (Claude quitting, Chrome closing a port) does not
// reach it.
Result<void> start_hidden(const std::filesystem::path& executable) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);

  std::string program = executable.native();
  std::string hidden = "--hidden";
  std::array<char*, 3> argv{program.data(), hidden.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail(std::string(std::strerror(rc)));
  return {};
}

bool move_running() {
  auto home = paths::home();
  return home && paths::move_in_progress(*home);
}

// A read takes what is there at once, so a small message goes on as soon as it came; a read that
// filled the piece doubles it, so that a listing of a megabyte crosses in a few reads and writes
// rather than in a hundred small ones.
constexpr std::size_t first_piece = std::size_t(64) << 10;
constexpr std::size_t largest_piece = std::size_t(4) << 20;

template <class From, class To>
Task<void> copy(From& from, To& to) {
  std::vector<char> buffer(first_piece);
  for (;;) {
    auto [read_error, n] = co_await from.async_read_some(asio::buffer(buffer), use_tuple);
    if (read_error == asio::error::eof) co_return Result<void>{};
    if (read_error) co_return fail(read_error.message());
    auto [write_error, written] = co_await asio::async_write(to, asio::buffer(buffer.data(), n), use_tuple);
    if (write_error) co_return fail(write_error.message());
    if (n == buffer.size() && buffer.size() < largest_piece) buffer.resize(buffer.size() * 2);
  }
}

// A pipe to the client holds a megabyte, where the kernel's 64 KB would make a large answer wait
// for the client to drain it sixteen times; anything else is left as it is.
void widen_pipe(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) (void)::fcntl(fd, F_SETPIPE_SZ, int(largest_piece / 4));
}

}  // namespace

Task<ipc::Connection> connect_or_launch(LaunchSettings settings) {
  {
    auto first = co_await ipc::connect();
    if (first) co_return std::move(first).value();
    // Whatever went wrong, a missing HOME included, means nobody is there to answer.
  }
  std::filesystem::path executable;
  if (settings.executable) {
    executable = *settings.executable;
  } else {
    QV_CO_TRY(executable, process_path::running_executable());
  }
  QV_CO_CHECK(start_hidden(executable));
  auto deadline = std::chrono::steady_clock::now() + settings.give_up_after;

  asio::steady_timer timer(co_await asio::this_coro::executor);
  for (;;) {
    auto attempt = co_await ipc::connect();
    if (attempt) co_return std::move(attempt).value();
    if (std::chrono::steady_clock::now() >= deadline) {
      // A start that is moving the old data folder is a start in progress, however long the copy
      // takes; once the move ends the start gets its whole time again.
      if (!move_running()) break;
      deadline = std::chrono::steady_clock::now() + settings.give_up_after;
    }
    timer.expires_after(settings.retry_every);
    co_await timer.async_wait(use_tuple);
  }
  co_return fail(std::string(not_started_in_time));
}

Task<void> run() {
  QV_CO_TRY(auto connection, co_await connect_or_launch());
  StandardStreams stdio(co_await asio::this_coro::executor);
  widen_pipe(stdio.out().native_handle());
  // One direction ending ends the bridge; the other is cancelled with whatever it still held.
  auto ended = co_await (copy(stdio.in(), connection) || copy(connection, stdio.out()));
  co_return std::visit([](auto& outcome) { return std::move(outcome); }, ended);
}

}  // namespace quorvel::bridge
