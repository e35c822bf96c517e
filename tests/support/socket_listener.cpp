/*
 * Opens, connects and listens on Unix stream sockets for tests, and reads and writes descriptors
 * with blocking calls. Most waits go through one poll helper that counts down to a deadline on the
 * steady clock, so a silent peer costs a test its limit and not a hang; connecting, writing and
 * the long-line read have no limit. Descriptors made here travel in an owner that closes them,
 * also when an exception passes. Failing to set up a socket throws, while a peer that ends or
 * stays silent shows as a short, empty or false result.
 */
#include "support/socket_listener.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "mcp/socket.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {

namespace {

// As the application reaches a socket, whatever the path's length.
ipc::SocketAddress address_of(const std::filesystem::path& path) {
  auto address = ipc::SocketAddress::of(path);
  if (!address) throw std::runtime_error("socket address of " + path.string() + ": " + address.error().message);
  return std::move(address).value();
}

// Close-on-exec keeps a program the test starts from inheriting the socket and holding it open
// after it is closed here.
int new_socket() {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  return fd;
}

using Clock = std::chrono::steady_clock;

// A write to a child that has gone must fail in the test, not end it.
const bool pipe_signal_ignored = [] {
  ::signal(SIGPIPE, SIG_IGN);
  // The value exists only so that initialising it runs the signal call before the tests do.
  return true;
}();

// Waits for fd to become readable before deadline.
bool readable(int fd, Clock::time_point deadline) {
  for (;;) {
    // The cast drops fractions, so under a millisecond left counts as passed, and a limit of zero
    // gives false without looking at fd.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int rc = ::poll(&p, 1, int(left));
    if (rc < 0 && errno == EINTR) continue;
    // A hang-up or an error also counts as readable; the caller's read then finds the end.
    if (rc > 0) return true;
  }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test, assigning an owner to itself would close its descriptor.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

SocketListener::SocketListener(std::filesystem::path path) : path_(std::move(path)) {
  std::filesystem::create_directories(path_.parent_path());
  std::error_code ignored;
  // Bind fails on a name that exists, even a dead socket's. An error here is dropped because bind
  // would then report the trouble.
  std::filesystem::remove(path_, ignored);
  fd_ = UniqueFd(new_socket());
  auto address = address_of(path_);
  if (::bind(fd_.get(), address.get(), address.size()) != 0 || ::listen(fd_.get(), 16) != 0)
    throw std::runtime_error("listen on " + path_.string() + ": " + std::strerror(errno));
}

SocketListener::~SocketListener() {
  fd_.reset();
  std::error_code ignored;
  // Closing a Unix socket leaves its file, so the file is removed separately.
  std::filesystem::remove(path_, ignored);
}

UniqueFd SocketListener::accept(std::chrono::milliseconds limit) {
  if (!readable(fd_.get(), Clock::now() + limit)) return UniqueFd();
  // A failed accept gives -1, which is the same empty owner as a wait that timed out.
  return UniqueFd(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

void leave_stale_socket(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  UniqueFd fd(new_socket());
  auto address = address_of(path);
  if (::bind(fd.get(), address.get(), address.size()) != 0)
    throw std::runtime_error("bind " + path.string() + ": " + std::strerror(errno));
}

UniqueFd connect_to(const std::filesystem::path& path) {
  UniqueFd fd(new_socket());
  auto address = address_of(path);
  if (::connect(fd.get(), address.get(), address.size()) != 0)
    throw std::runtime_error("connect " + path.string() + ": " + std::strerror(errno));
  return fd;
}

bool listens_within(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  return eventually(
      [&] {
        try {
          // A successful try is a real connection, closed at once: the listener finds it in its
          // queue ahead of later ones.
          return bool(connect_to(path));
        } catch (const std::exception&) {
          return false;
        }
      },
      limit, std::chrono::milliseconds(5));
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    // Pipes refuse send, so they get a plain write. This stands before the EINTR test so that an
    // interrupted write is retried too.
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(std::size_t(n));
  }
  return true;
}

std::string read_exactly(int fd, std::size_t n, std::chrono::milliseconds limit) {
  std::string out;
  auto deadline = Clock::now() + limit;
  char buffer[65536];
  while (out.size() < n && readable(fd, deadline)) {
    // Never asks for more than is still missing, so later bytes stay for the next reader: for n =
    // 70000, at most 65536 and then at most 4464.
    ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, n - out.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, std::size_t(got));
  }
  return out;
}

std::string read_line(int fd, std::chrono::milliseconds limit) {
  std::string line;
  for (;;) {
    // Each byte gets the whole limit anew. An empty line and a peer that ended at once both return
    // an empty string.
    auto c = read_exactly(fd, 1, limit);
    if (c.empty() || c == "\n") return line;
    line += c;
  }
}

std::string read_long_line(int fd) {
  std::string line;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return line;
    line.append(buffer, std::size_t(n));
    // Only the last byte of a piece is tested, so a line feed in the middle does not end the read.
    if (line.back() == '\n') {
      line.pop_back();
      return line;
    }
  }
}

std::string read_to_end(int fd, std::chrono::milliseconds limit) {
  std::string out;
  auto deadline = Clock::now() + limit;
  char buffer[65536];
  while (readable(fd, deadline)) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, std::size_t(got));
  }
  return out;
}

bool reaches_end(int fd, std::chrono::milliseconds limit) {
  if (!readable(fd, Clock::now() + limit)) return false;
  char byte;
  // When data is waiting, this takes one byte of it, which later reads will not see.
  const ssize_t n = ::read(fd, &byte, 1);
  // A peer that closes with some of what was sent still unread resets the connection instead.
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

}  // namespace quorvel::testing
