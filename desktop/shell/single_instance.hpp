#pragma once
// One window application per data folder: the first start holds an abstract Unix socket named from
// the bundle identifier and the data folder; a later start hands its arguments over and ends.

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace quorvel::shell {

// The abstract socket's name (without the leading NUL).
std::string instance_socket_name(const std::filesystem::path& data_folder);

class InstanceGuard {
 public:
  enum class Role {
    primary,     // this process holds the guard; listen_fd() receives later starts
    handed_over  // another process runs and was told to show its window
  };

  // Claims the guard, or hands args and the working folder to the process that holds it.
  static quorvel::core::Result<InstanceGuard> claim(const std::filesystem::path& data_folder,
                                                   const std::vector<std::string>& args);

  // A guard that holds nothing: what is left once the guard is let go.
  static InstanceGuard released() { return InstanceGuard(Role::primary, -1); }

  InstanceGuard(InstanceGuard&& other) noexcept;
  InstanceGuard& operator=(InstanceGuard&& other) noexcept;
  ~InstanceGuard();

  Role role() const { return role_; }
  int listen_fd() const { return fd_; }

  // Takes one waiting start off the socket (the socket is non-blocking): true when it was a start of
  // this user, which should bring the main window forward. Its arguments are read and ignored.
  bool accept_one();

 private:
  InstanceGuard(Role role, int fd) : role_(role), fd_(fd) {}
  Role role_;
  int fd_ = -1;
};

}  // namespace quorvel::shell
