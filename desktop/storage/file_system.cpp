#include "storage/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvel::file_system {

std::string error_text(const std::filesystem::path& path, const std::error_code& ec) {
  return path.string() + ": " + ec.message();
}

quorvel::core::Result<void> create_folders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return quorvel::core::fail(error_text(folder, ec));
  if (!std::filesystem::is_directory(folder, ec))
    return quorvel::core::fail(error_text(folder, std::make_error_code(std::errc::not_a_directory)));
  return {};
}

quorvel::core::Result<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return quorvel::core::fail(std::error_code(errno, std::generic_category()));
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::error_code ec(errno, std::generic_category());
      ::close(fd);
      return quorvel::core::fail(ec);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

quorvel::core::Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes, unsigned new_mode,
                                        std::string_view temp_suffix) {
  const auto system_error = [] { return quorvel::core::fail(std::error_code(errno, std::generic_category()).message()); };
  mode_t mode = new_mode;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

  std::filesystem::path temp = path;
  temp += std::string(temp_suffix);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return system_error();
  // A failure from here on takes the temporary file away and answers the error that caused it.
  const auto abandon = [&](bool still_open) {
    const int saved = errno;
    if (still_open) ::close(fd);
    ::unlink(temp.c_str());
    errno = saved;
    return system_error();
  };
  if (!write_all(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return abandon(true);
  if (::close(fd) != 0) return abandon(false);
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon(false);
  // The rename itself survives a crash only once the folder is on disk too.
  int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace quorvel::file_system
