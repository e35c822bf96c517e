/*
 * Lets one process per data folder be the running instance, and has a later start hand itself over
 * to it. A file lock decides who is primary; the socket beside it just carries the handover.
 * InstanceGuard::claim either takes the lock and listens, or connects, sends its arguments and
 * working folder and waits for one byte back. On the primary's side accept yields a Handover,
 * whose read_available is called until it stops returning `reading`. The guard must live as long
 * as the instance, since destroying it gives up socket and lock.
 */
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "mcp/socket.hpp"

namespace quorvel::shell {

namespace {

using quorvel::core::fail;

// Bounds a single wait, not the whole handover: write_all starts it afresh for each chunk, and the
// wait for the answer has its own.
constexpr int handover_timeout_ms = static_cast<int>(handover_time_limit.count());

std::string os_error(int code) { return std::strerror(code); }

// The kernel supplies these credentials, so the other side cannot choose them. A failed lookup
// counts as another user.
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
  // Also true when poll reports an error or hang-up; the send or recv that follows then fails and
  // tells the caller.
  return rc > 0;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    if (!wait_for(fd, POLLOUT, handover_timeout_ms)) return false;
    // MSG_NOSIGNAL turns a closed reader into an EPIPE error; without it SIGPIPE would end the
    // process. A send may take part of the data, so the loop goes on with the rest.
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
  // Each argument ends in a NUL and the folder follows the last one: {"a", "b"} started in "/home"
  // becomes "a\0b\0/home". If getcwd fails, the message ends at the last NUL.
  for (const auto& a : args) message += a + '\0';
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) message += cwd;
  if (!write_all(fd, message)) return fail("the running Quorvel did not take the start over");
  ::shutdown(fd, SHUT_WR);
  // Shutting down the write side marks the message's end, while the read side stays open for this
  // byte. A recv of 0 means the other side closed without acknowledging.
  char ack = 0;
  if (!wait_for(fd, POLLIN, handover_timeout_ms) || ::recv(fd, &ack, 1, 0) != 1) {
    return fail("the running Quorvel did not answer");
  }
  return {};
}

// Listens at the path, in place of a socket a run that crashed left there, without blocking the
// main loop. Only the lock's holder calls this, so nothing that is still listening is removed.
quorvel::core::Result<file_system::Descriptor> listen_at(const std::filesystem::path& path) {
  auto fd = ipc::listen_at(path);
  if (!fd) return fail("Couldn't claim the instance socket: " + fd.error().message);
  // InstanceGuard::accept loops until accept4 fails, so on a blocking socket it would hang once
  // the queue is empty. F_GETFL keeps the flags already set.
  if (::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) | O_NONBLOCK) != 0) {
    int e = errno;
    return fail("Couldn't claim the instance socket: " + os_error(e));
  }
  return fd;
}

}  // namespace

std::filesystem::path instance_socket_path(const std::filesystem::path& data_folder) {
  return data_folder / "instance.sock";
}

Handover::Step Handover::read_available() {
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd_.get(), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      received_ += static_cast<std::size_t>(n);
      // The total is kept across calls, so a sender cannot get past the limit by sending slowly;
      // exactly the limit is still taken.
      if (received_ > handover_byte_limit) return Step::dropped;
      continue;
    }
    if (n == 0) {
      // The start closed its side: all of it is here.
      char ack = 1;
      (void)::send(fd_.get(), &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      return Step::answered;
    }
    if (errno == EINTR) continue;
    // Nothing more for now, but the sender has not closed: the caller should call again when the
    // socket is readable.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Step::reading;
    return Step::dropped;
  }
}

quorvel::core::Result<InstanceGuard> InstanceGuard::claim(const std::filesystem::path& data_folder,
                                                         const std::vector<std::string>& args) {
  const auto socket = instance_socket_path(data_folder);
  auto address = ipc::SocketAddress::of(socket);
  if (!address) return fail("Couldn't make the instance socket: " + address.error().message);
  const auto lock_path = data_folder / "instance.lock";
  // A holder that is starting or ending holds the lock without a socket that answers; try again a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The lock belongs to the open file, so without O_CLOEXEC a program started from here could go
    // on holding it. The lock file itself is left in place: deleting it would let two processes
    // lock two different files under one name.
    file_system::Descriptor lock_fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_fd.is_open()) return fail("Couldn't claim the instance socket: " + os_error(errno));
    if (::flock(lock_fd.get(), LOCK_EX | LOCK_NB) == 0) {
      auto listening = listen_at(socket);
      if (!listening) return fail(listening.error());
      return InstanceGuard(Role::primary, std::move(*listening), std::move(lock_fd), socket);
    }
    // Saved at once, because closing the descriptor may change errno.
    const int locked = errno;
    lock_fd.close();
    if (locked != EWOULDBLOCK) return fail("Couldn't claim the instance socket: " + os_error(locked));

    file_system::Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client.is_open()) return fail("Couldn't make the instance socket: " + os_error(errno));
    if (::connect(client.get(), address->get(), address->size()) == 0) {
      auto handed = hand_over(client.get(), args);
      client.close();
      // A handover that fails after connecting ends the claim and is not tried again.
      if (!handed) return fail(handed.error());
      return InstanceGuard(Role::handed_over, {}, {}, {});
    }
    client.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fail("Another Quorvel is closing; start it again in a moment.");
}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    // Gives up this guard's own socket and lock before taking the other's. It also needs a
    // moved-from Descriptor to read as closed, or the other guard's destructor would unlink the
    // socket just taken over.
    let_go();
    role_ = other.role_;
    fd_ = std::move(other.fd_);
    lock_fd_ = std::move(other.lock_fd_);
    socket_ = std::move(other.socket_);
  }
  return *this;
}

InstanceGuard::~InstanceGuard() { let_go(); }

// The socket's file goes while the lock is still held, so that it never removes a later holder's.
void InstanceGuard::let_go() {
  // A guard that handed its start over has no socket here, so its end leaves the running
  // instance's file alone.
  if (fd_.is_open()) {
    ::unlink(socket_.c_str());
    fd_.close();
  }
  lock_fd_.close();
}

std::optional<Handover> InstanceGuard::accept() {
  for (;;) {
    file_system::Descriptor fd(::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd.is_open()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // Reached when no start is waiting, and also on other errors of accept4, so the caller
      // cannot tell the two apart.
      return std::nullopt;
    }
    // Another user's connection is passed over and the loop takes the next in the queue.
    if (peer_is_us(fd.get())) return Handover(std::move(fd));
  }
}

}  // namespace quorvel::shell
