#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "core/product.hpp"

namespace quorvel::shell {

namespace {

constexpr int handover_timeout_ms = 5000;

std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

socklen_t make_address(const std::string& name, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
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
  if (!peer_is_us(fd)) return quorvel::core::fail("another user's process holds Quorvel's instance socket");
  std::string message;
  for (const auto& a : args) message += a + '\0';
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) message += cwd;
  if (!write_all(fd, message)) return quorvel::core::fail("the running Quorvel did not take the start over");
  ::shutdown(fd, SHUT_WR);
  char ack = 0;
  if (!wait_for(fd, POLLIN, handover_timeout_ms) || ::recv(fd, &ack, 1, 0) != 1) {
    return quorvel::core::fail("the running Quorvel did not answer");
  }
  return {};
}

}  // namespace

std::string instance_socket_name(const std::filesystem::path& data_folder) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fnv1a(data_folder.string())));
  std::string name(quorvel::core::product::bundle_identifier);
  name += "/instance-";
  name += hex;
  return name;
}

quorvel::core::Result<InstanceGuard> InstanceGuard::claim(const std::filesystem::path& data_folder,
                                                         const std::vector<std::string>& args) {
  sockaddr_un addr;
  socklen_t len = make_address(instance_socket_name(data_folder), addr);
  // A holder that is just ending refuses connections before its name is free; try again a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return quorvel::core::fail(std::string("Couldn't make the instance socket: ") + std::strerror(errno));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      if (::listen(fd, 16) != 0) {
        int e = errno;
        ::close(fd);
        return quorvel::core::fail(std::string("Couldn't listen on the instance socket: ") + std::strerror(e));
      }
      return InstanceGuard(Role::primary, fd);
    }
    ::close(fd);
    if (errno != EADDRINUSE) return quorvel::core::fail(std::string("Couldn't claim the instance socket: ") + std::strerror(errno));

    int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return quorvel::core::fail(std::string("Couldn't make the instance socket: ") + std::strerror(errno));
    if (::connect(client, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
      auto handed = hand_over(client, args);
      ::close(client);
      if (!handed) return quorvel::core::fail(handed.error());
      return InstanceGuard(Role::handed_over, -1);
    }
    ::close(client);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return quorvel::core::fail("Another Quorvel is closing; start it again in a moment.");
}

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept : role_(other.role_), fd_(other.fd_) { other.fd_ = -1; }

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    role_ = other.role_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceGuard::~InstanceGuard() {
  if (fd_ >= 0) ::close(fd_);
}

bool InstanceGuard::accept_one() {
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  bool ours = peer_is_us(fd);
  if (ours) {
    // The start writes its arguments and closes its side; they are read to the end and dropped.
    char buf[4096];
    for (;;) {
      if (!wait_for(fd, POLLIN, 1000)) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
    }
    char ack = 1;
    (void)::send(fd, &ack, 1, MSG_NOSIGNAL);
  }
  ::close(fd);
  return ours;
}

}  // namespace quorvel::shell
