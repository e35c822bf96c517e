#pragma once
// One window application per data folder: the first start holds a lock on a file in the data folder
// and listens on a socket beside it, both within the folder's 0700, so that no other user can take
// or reach them; a later start hands its arguments over and ends.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::shell {

// The data folder's instance.sock.
std::filesystem::path instance_socket_path(const std::filesystem::path& data_folder);

// What a later start may send (its arguments and working folder), and how long it may take.
inline constexpr std::size_t handover_byte_limit = 65536;
inline constexpr std::chrono::milliseconds handover_time_limit{5000};

// One later start of this user, read as its bytes arrive.
class Handover {
 public:
  enum class Step {
    reading,   // more may come: read again when the descriptor is readable
    answered,  // read to its end and acknowledged: the main window should come forward
    dropped,   // longer than handover_byte_limit, or broken: closed without an answer
  };

  explicit Handover(file_system::Descriptor fd) : fd_(std::move(fd)) {}

  int fd() const { return fd_.get(); }

  // Reads what has arrived and never waits; the arguments themselves are dropped.
  Step read_available();

 private:
  file_system::Descriptor fd_;
  std::size_t received_ = 0;
};

class InstanceGuard {
 public:
  enum class Role {
    primary,     // this process holds the guard; listen_fd() receives later starts
    handed_over  // another process runs and was told to show its window
  };

  // Claims the guard in the data folder, which must exist, or hands args and the working folder to
  // the process that holds it.
  static quorvel::core::Result<InstanceGuard> claim(const std::filesystem::path& data_folder,
                                                   const std::vector<std::string>& args);

  // A guard that holds nothing: what is left once the guard is let go.
  static InstanceGuard released() { return InstanceGuard(Role::primary, {}, {}, {}); }

  InstanceGuard(InstanceGuard&& other) noexcept = default;
  InstanceGuard& operator=(InstanceGuard&& other) noexcept;
  ~InstanceGuard();

  Role role() const { return role_; }
  int listen_fd() const { return fd_.get(); }

  // Takes the next waiting start of this user off the socket, never waiting; another user's are
  // closed unanswered. Nothing when none is waiting.
  std::optional<Handover> accept();

 private:
  InstanceGuard(Role role, file_system::Descriptor fd, file_system::Descriptor lock_fd, std::filesystem::path socket)
      : role_(role), fd_(std::move(fd)), lock_fd_(std::move(lock_fd)), socket_(std::move(socket)) {}
  void let_go();

  Role role_;
  file_system::Descriptor fd_;       // the listening socket
  file_system::Descriptor lock_fd_;  // the lock on instance.lock, held while the socket is ours
  std::filesystem::path socket_;
};

}  // namespace quorvel::shell
