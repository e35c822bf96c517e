#pragma once
// An open file descriptor that closes itself.

#include <utility>

namespace quorvel::file_system {

// Owns one descriptor, closed when this goes unless it was handed on with release(). -1 holds none.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      (void)close();
      fd_ = other.release();
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { (void)close(); }

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // The descriptor, no longer closed by this.
  int release() { return std::exchange(fd_, -1); }
  // Closes it now and answers what close answered (0 when none was held), for a write whose
  // failure the close alone reports.
  int close();

 private:
  int fd_ = -1;
};

}  // namespace quorvel::file_system
