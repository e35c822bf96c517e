#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "mcp/socket.hpp"

namespace quorvel::shell {

namespace {

using quorvel::core::fail;

constexpr int handover_timeout_ms = static_cast<int>(handover_time_limit.count());

std::string os_error(int code) { return std::strerror(code); }

socklen_t make_address(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.native().size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.native().size() + 1);
}

bool peer_is_us(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

bool wait_for(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  int rc;
  do rc = ::poll(&p, 1, timeout_ms);
  while (rc < 0 && errno == EINTR);
  return rc > 0;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    if (!wait_for(fd, POLLOUT, handover_timeout_ms)) return false;
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Hands the arguments and working folder to the running process and waits for its acknowledgement.
quorvel::core::Result<void> hand_over(int fd, const std::vector<std::string>& args) {
  if (!peer_is_us(fd)) return fail("another user's process holds Quorvel's instance socket");
  std::string message;
  for (const auto& a : args) message += a + '\0';
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) message += cwd;
  if (!write_all(fd, message)) return fail("the running Quorvel did not take the start over");
  ::shutdown(fd, SHUT_WR);
  char ack = 0;
  if (!wait_for(fd, POLLIN, handover_timeout_ms) || ::recv(fd, &ack, 1, 0) != 1) {
    return fail("the running Quorvel did not answer");
  }
  return {};
}

// Listens at the path, in place of a socket a run that crashed left there, without blocking the
// main loop. Only the lock's holder calls this, so nothing that is still listening is removed.
quorvel::core::Result<int> listen_at(const std::filesystem::path& path) {
  auto fd = ipc::listen_at(path);
  if (!fd) return fail("Couldn't claim the instance socket: " + fd.error().message);
  if (::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) | O_NONBLOCK) != 0) {
    int e = errno;
    ::close(*fd);
    return fail("Couldn't claim the instance socket: " + os_error(e));
  }
  return fd;
}

}  // namespace

std::filesystem::path instance_socket_path(const std::filesystem::path& data_folder) {
  return data_folder / "instance.sock";
}

Handover::Handover(Handover&& other) noexcept : fd_(std::exchange(other.fd_, -1)), received_(other.received_) {}

Handover& Handover::operator=(Handover&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    received_ = other.received_;
  }
  return *this;
}

Handover::~Handover() {
  if (fd_ >= 0) ::close(fd_);
}

Handover::Step Handover::read_available() {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      received_ += static_cast<std::size_t>(n);
      if (received_ > handover_byte_limit) return Step::dropped;
      continue;
    }
    if (n == 0) {
      // The start closed its side: all of it is here.
      char ack = 1;
      (void)::send(fd_, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      return Step::answered;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Step::reading;
    return Step::dropped;
  }
}

quorvel::core::Result<InstanceGuard> InstanceGuard::claim(const std::filesystem::path& data_folder,
                                                         const std::vector<std::string>& args) {
  const auto socket = instance_socket_path(data_folder);
  if (socket.native().size() >= sizeof(sockaddr_un::sun_path))
    return fail("Couldn't make the instance socket: " + os_error(ENAMETOOLONG));
  sockaddr_un addr;
  const socklen_t len = make_address(socket, addr);
  const auto lock_path = data_folder / "instance.lock";
  // A holder that is starting or ending holds the lock without a socket that answers; try again a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0) return fail("Couldn't claim the instance socket: " + os_error(errno));
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) {
      auto listening = listen_at(socket);
      if (!listening) {
        ::close(lock_fd);
        return fail(listening.error());
      }
      return InstanceGuard(Role::primary, *listening, lock_fd, socket);
    }
    const int locked = errno;
    ::close(lock_fd);
    if (locked != EWOULDBLOCK) return fail("Couldn't claim the instance socket: " + os_error(locked));

    int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return fail("Couldn't make the instance socket: " + os_error(errno));
    if (::connect(client, reinterpret_cast<const sockaddr*>(&addr), len) == 0) {
      auto handed = hand_over(client, args);
      ::close(client);
      if (!handed) return fail(handed.error());
      return InstanceGuard(Role::handed_over, -1, -1, {});
    }
    ::close(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fail("Another Quorvel is closing; start it again in a moment.");
}

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept
    : role_(other.role_),
      fd_(std::exchange(other.fd_, -1)),
      lock_fd_(std::exchange(other.lock_fd_, -1)),
      socket_(std::move(other.socket_)) {}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    let_go();
    role_ = other.role_;
    fd_ = std::exchange(other.fd_, -1);
    lock_fd_ = std::exchange(other.lock_fd_, -1);
    socket_ = std::move(other.socket_);
  }
  return *this;
}

InstanceGuard::~InstanceGuard() { let_go(); }

// The socket's file goes while the lock is still held, so that it never removes a later holder's.
void InstanceGuard::let_go() {
  if (fd_ >= 0) {
    ::unlink(socket_.c_str());
    ::close(std::exchange(fd_, -1));
  }
  if (lock_fd_ >= 0) ::close(std::exchange(lock_fd_, -1));
}

std::optional<Handover> InstanceGuard::accept() {
  for (;;) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return std::nullopt;
    }
    if (peer_is_us(fd)) return Handover(fd);
    ::close(fd);
  }
}

}  // namespace quorvel::shell
