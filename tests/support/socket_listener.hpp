#pragma once
// A small listener on a Unix socket path, standing where the application's MCP server would, and
// blocking helpers for the descriptors the tests hold.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::testing {

// Owns one descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  int get() const { return fd_; }
  int release();
  void reset();
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class SocketListener {
 public:
  // Creates the parent folders, replaces a leftover socket file, binds and listens.
  explicit SocketListener(std::filesystem::path path);
  ~SocketListener();
  SocketListener(const SocketListener&) = delete;
  SocketListener& operator=(const SocketListener&) = delete;

  // The next connection, or an empty descriptor when none came within limit.
  UniqueFd accept(std::chrono::milliseconds limit);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  UniqueFd fd_;
};

// Binds a socket at path and closes it, leaving the file behind with nobody listening.
void leave_stale_socket(const std::filesystem::path& path);

// A connection to the listener at path, made directly.
UniqueFd connect_to(const std::filesystem::path& path);
// Whether a connection to path succeeds within limit, tried every few milliseconds.
bool listens_within(const std::filesystem::path& path, std::chrono::milliseconds limit);

bool write_all(int fd, std::string_view data);
// Up to n bytes: fewer when the peer ends or limit passes first.
std::string read_exactly(int fd, std::size_t n, std::chrono::milliseconds limit);
// One line without its line feed, read a byte at a time so that nothing after it is taken; what came
// before the peer ended, or before a wait for the next byte passed limit.
std::string read_line(int fd, std::chrono::milliseconds limit = std::chrono::seconds(10));
// One line without its line feed, however long, read in large pieces: for a peer that sends nothing
// after it. What came before the peer ended when it ends first.
std::string read_long_line(int fd);
// Everything until the peer ends (or limit passes).
std::string read_to_end(int fd, std::chrono::milliseconds limit);
// True when the peer ends within limit without sending anything more.
bool reaches_end(int fd, std::chrono::milliseconds limit);

}  // namespace quorvel::testing
