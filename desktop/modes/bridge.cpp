#include "modes/bridge.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/folder_move.hpp"
#include "base/paths.hpp"
#include "integrations/process_path.hpp"
#include "mcp/connections.hpp"
#include "runtime/sync.hpp"
#include "storage/descriptor.hpp"

extern char** environ;

namespace quorvel::bridge {

namespace {

using quorvel::core::fail;
using quorvel::core::Result;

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

std::string os_error(int code) { return std::error_code(code, std::system_category()).message(); }

// Waits until fd is ready for what `events` asks: a descriptor another process made non-blocking
// (a shared terminal, an inherited pipe) is then read and written as if it blocked.
void wait_until_ready(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

bool again(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

Result<void> write_all(int to, const char* data, std::size_t size) {
  for (std::size_t sent = 0; sent < size;) {
    const ssize_t w = ::write(to, data + sent, size - sent);
    const int e = errno;
    if (w >= 0)
      sent += std::size_t(w);
    else if (again(e))
      wait_until_ready(to, POLLOUT);
    else if (e != EINTR)
      return fail(os_error(e));
  }
  return {};
}

// What `read` takes from `from` once it takes anything or fails for good: 0 at the end. A read that
// finds nothing yet waits for `from` to be ready and tries again.
template <class Read>
Result<std::size_t> read_some(int from, Read read) {
  for (;;) {
    const ssize_t n = read();
    if (n >= 0) return std::size_t(n);
    const int e = errno;
    if (again(e))
      wait_until_ready(from, POLLIN);
    else if (e != EINTR)
      return fail(os_error(e));
  }
}

// The application's sentence, when `bytes` are the line it says it by before it closes a connection:
// its refusal of it (ipc::refusal_line) or its close to make room for another (mcp::made_room_line).
// Such a line comes alone, as the last thing the connection carries.
const std::string& refusal() {
  static const std::string line = ipc::refusal_line();
  return line;
}
const std::string& made_room() {
  static const std::string line = mcp::made_room_line();
  return line;
}

std::optional<std::string> said_by(std::string_view bytes) {
  if (bytes == refusal()) return std::string(ipc::refused_sentence);
  if (bytes == made_room()) return std::string(mcp::made_room_sentence);
  return std::nullopt;
}

bool said_sentence(std::string_view message) {
  return message == ipc::refused_sentence || message == mcp::made_room_sentence;
}

bool may_be_said(std::size_t n) { return n == refusal().size() || n == made_room().size(); }

// One direction of the relay, on a thread of its own, in plain blocking reads and writes: a message
// costs one read and one write, where a reactor adds a wait and a read that finds nothing to each.
// The answers' direction (`answers`) ends with the application's sentence rather than pass it on.
Result<void> relay(int from, int to, bool answers = false) {
  std::vector<char> buffer(first_piece);
  for (;;) {
    QV_TRY(const std::size_t n, read_some(from, [&] { return ::read(from, buffer.data(), buffer.size()); }));
    if (n == 0) return {};
    if (answers && may_be_said(n))
      if (auto sentence = said_by(std::string_view(buffer.data(), n))) return fail(std::move(*sentence));
    QV_CHECK(write_all(to, buffer.data(), n));
    if (n == buffer.size() && buffer.size() < largest_piece) buffer.resize(buffer.size() * 2);
  }
}

// Moves what a pipe of ours holds to `to` by reads and writes, for a `to` that took no splice.
Result<void> drain(int pipe, int to) {
  std::vector<char> buffer(first_piece);
  for (;;) {
    int held = 0;
    if (::ioctl(pipe, FIONREAD, &held) != 0 || held <= 0) return {};
    const ssize_t n = ::read(pipe, buffer.data(), std::min(buffer.size(), std::size_t(held)));
    if (n <= 0) return {};
    QV_CHECK(write_all(to, buffer.data(), std::size_t(n)));
  }
}

// The answers' direction when standard output is a pipe or a socket: spliced through a pipe of our
// own, so that a listing of a megabyte crosses without being copied through this process, and a small
// answer still in one call each way.
Result<void> relay_spliced(int from, int to) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) return relay(from, to, true);
  const file_system::Descriptor pipe_out(ends[0]);
  const file_system::Descriptor pipe_in(ends[1]);
  (void)::fcntl(pipe_in.get(), F_SETPIPE_SZ, int(largest_piece / 4));
  const int held = ::fcntl(pipe_in.get(), F_GETPIPE_SZ);
  const std::size_t room = held > 0 ? std::size_t(held) : first_piece;
  std::string said;
  for (;;) {
    QV_TRY(const std::size_t n,
           read_some(from, [&] { return ::splice(from, nullptr, pipe_in.get(), nullptr, room, SPLICE_F_MOVE); }));
    if (n == 0) return {};
    // What is as long as the application's last line is looked at, and goes on by hand.
    if (may_be_said(n)) {
      said.resize(n);
      if (::read(pipe_out.get(), said.data(), n) != ssize_t(n)) return fail(os_error(errno));
      if (auto sentence = said_by(said)) return fail(std::move(*sentence));
      QV_CHECK(write_all(to, said.data(), n));
      continue;
    }
    for (std::size_t left = n; left > 0;) {
      const ssize_t m = ::splice(pipe_out.get(), nullptr, to, nullptr, left, SPLICE_F_MOVE);
      const int e = errno;
      if (m >= 0) {
        left -= std::size_t(m);
      } else if (again(e)) {
        wait_until_ready(to, POLLOUT);
      } else if (e == EINVAL) {
        // This output takes no splice after all: what the pipe holds goes by hand, the rest as ever.
        QV_CHECK(drain(pipe_out.get(), to));
        return relay(from, to, true);
      } else if (e != EINTR) {
        return fail(os_error(e));
      }
    }
  }
}

bool takes_splice(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A pipe to the client holds a megabyte, where the kernel's 64 KB would make a large answer wait
// for the client to drain it sixteen times; anything else is left as it is.
void widen_pipe(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) (void)::fcntl(fd, F_SETPIPE_SZ, int(largest_piece / 4));
}

}  // namespace

std::optional<std::string> told(int socket, Wait wait) {
  std::string first(std::max(refusal().size(), made_room().size()) + 1, '\0');
  ssize_t n;
  do {
    n = ::recv(socket, first.data(), first.size(), MSG_PEEK | (wait == Wait::for_bytes ? 0 : MSG_DONTWAIT));
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  return said_by(std::string_view(first.data(), std::size_t(n)));
}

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
    // A start that is moving the old data folder is a start in progress, however long the copy
    // takes; once the move ends the start gets its whole time again, to open what it moved.
    if (move_running()) {
      deadline = std::chrono::steady_clock::now() + settings.give_up_after;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
    timer.expires_after(settings.retry_every);
    co_await timer.async_wait(use_tuple);
  }
  co_return fail(std::string(not_started_in_time));
}

Task<void> run() {
  QV_CO_TRY(auto connection, co_await connect_or_launch());
  // From here the socket is the relay's alone, in blocking mode; the standard streams stay as the
  // client left them.
  error_code released;
  const int socket = connection.release(released);
  if (released) co_return fail(released.message());
  if (const int flags = ::fcntl(socket, F_GETFL); flags >= 0) (void)::fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
  widen_pipe(STDOUT_FILENO);

  // One direction ending ends the bridge. Shutting the socket down wakes the other direction wherever
  // it waits on the socket; one still waiting on standard input ends with the process, which follows.
  using FirstEnd = runtime::Oneshot<Result<void>>;
  auto [tell, ended] = FirstEnd::make(co_await asio::this_coro::executor);
  auto first = std::make_shared<FirstEnd::Sender>(std::move(tell));
  // A connection the application could not take, or closed to make room for another, is said so, not
  // passed on as an answer. The answers' direction keeps the sentence it met; the other, failing
  // first (a write to a connection the application closed), waits a moment for it to end, since the
  // sentence may be in its hands, read but not yet looked at. One neither met is still in the socket.
  struct Ends {
    std::mutex lock;
    std::condition_variable changed;
    bool answers_ended = false;
    std::optional<std::string> sentence;
  };
  auto ends = std::make_shared<Ends>();
  std::thread([first, socket, ends] {
    auto outcome = relay(STDIN_FILENO, socket);
    if (!outcome) {
      std::unique_lock lock(ends->lock);
      ends->changed.wait_for(lock, std::chrono::seconds(1), [&] { return ends->answers_ended; });
    }
    first->send(std::move(outcome));
  }).detach();
  std::thread([first, socket, ends] {
    auto outcome = takes_splice(STDOUT_FILENO) ? relay_spliced(socket, STDOUT_FILENO) : relay(socket, STDOUT_FILENO, true);
    {
      const std::lock_guard lock(ends->lock);
      if (!outcome && said_sentence(outcome.error().message)) ends->sentence = outcome.error().message;
      ends->answers_ended = true;
    }
    ends->changed.notify_all();
    first->send(std::move(outcome));
  }).detach();
  first.reset();
  // Each direction tells its end before it lets go of the sender, so an end always comes.
  auto outcome = co_await ended.receive();
  if (outcome && !*outcome) {
    std::optional<std::string> sentence;
    {
      const std::lock_guard lock(ends->lock);
      sentence = ends->sentence;
    }
    if (!sentence) sentence = told(socket, Wait::no);
    if (sentence) outcome = Result<void>(fail(std::move(*sentence)));
  }
  ::shutdown(socket, SHUT_RDWR);
  co_return outcome ? std::move(*outcome) : Result<void>();
}

}  // namespace quorvel::bridge
