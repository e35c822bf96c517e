#include "storage/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "storage/descriptor.hpp"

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

namespace {

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

// Where an open descriptor is, as the kernel resolved it.
std::optional<std::string> where(int fd) {
  char target[4096];
  const auto link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(n));
}

// The failure of an openat of the name: ELOOP when the name is a link, which O_NOFOLLOW with
// O_DIRECTORY reports as ENOTDIR.
std::error_code open_failure(int at, const std::string& name) {
  const auto failed = last_error();
  struct stat st {};
  if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return failed;
}

// The rest of an open file's bytes, at most `most` of them: more is EFBIG.
quorvel::core::Result<std::string, std::error_code> read_rest(int fd, std::size_t most) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return quorvel::core::fail(last_error());
    }
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > most - bytes.size())
      return quorvel::core::fail(std::make_error_code(std::errc::file_too_large));
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

quorvel::core::Result<std::string, std::error_code> read_file(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.is_open()) return quorvel::core::fail(last_error());
  return read_rest(file.get(), std::string().max_size());
}

quorvel::core::Result<std::string, std::error_code> read_file_beneath(const std::filesystem::path& folder,
                                                                      std::string_view relative) {
  using quorvel::core::fail;
  Descriptor top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!top.is_open()) return fail(last_error());
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const auto slash = relative.find('/', start);
    names.emplace_back(relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (const auto& name : names)
    if (name.empty() || name == "." || name == "..") return fail(std::make_error_code(std::errc::cross_device_link));
  std::vector<Descriptor> held;
  int at = top.get();
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    const int next = ::openat(at, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return fail(open_failure(at, names[i]));
    held.emplace_back(next);
    at = next;
  }
  // Not blocking, so that a FIFO planted here is refused rather than waited on.
  Descriptor file(::openat(at, names.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return fail(open_failure(at, names.back()));
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(last_error());
  if (!S_ISREG(st.st_mode)) return fail(std::make_error_code(std::errc::invalid_argument));
  // The walk cannot leave the folder; this says so again where /proc tells.
  const auto base = where(top.get());
  const auto reached = where(file.get());
  if (base && reached && !reached->starts_with(*base == "/" ? *base : *base + "/"))
    return fail(std::make_error_code(std::errc::cross_device_link));
  return read_rest(file.get(), std::string().max_size());
}

quorvel::core::Result<std::string, std::error_code> read_small_file(const std::filesystem::path& path, std::size_t most) {
  using quorvel::core::fail;
  // Not blocking, so that a FIFO planted here is refused rather than waited on.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return fail(last_error());
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return fail(last_error());
  if (!S_ISREG(st.st_mode)) return fail(std::make_error_code(std::errc::invalid_argument));
  if (static_cast<std::uintmax_t>(st.st_size) > most) return fail(std::make_error_code(std::errc::file_too_large));
  return read_rest(file.get(), most);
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
                                        std::string_view temp_suffix, Existing existing) {
  return replace_file_through(path, path.filename().string() + std::string(temp_suffix), bytes, new_mode, existing);
}

Descriptor open_locked_temporary(const std::filesystem::path& path, int flags, unsigned mode) {
  for (;;) {
    Descriptor fd(::open(path.c_str(), flags, static_cast<mode_t>(mode)));
    if (!fd.is_open()) return fd;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    int locked = 0;
    while ((locked = ::fcntl(fd.get(), F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return fd;  // no such locks here: the sweep judges by the pid
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_nlink > 0) return fd;
  }
}

quorvel::core::Result<void> replace_file_through(const std::filesystem::path& path, std::string_view temp_name,
                                                std::string_view bytes, unsigned new_mode, Existing existing) {
  const auto system_error = [] { return quorvel::core::fail(std::error_code(errno, std::generic_category()).message()); };
  mode_t mode = new_mode;
  struct stat old {};
  if (existing == Existing::kept && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;

  const std::filesystem::path temp = path.parent_path() / std::string(temp_name);
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  Descriptor fd = open_locked_temporary(temp, flags, 0600);
  // What a killed write left, or a link put there: the name is taken away, never written through.
  if (!fd.is_open() && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = open_locked_temporary(temp, flags, 0600);
  if (!fd.is_open()) return system_error();
  // A failure from here on takes the temporary file away and answers the error that caused it.
  const auto abandon = [&] {
    const int saved = errno;
    (void)fd.close();
    ::unlink(temp.c_str());
    errno = saved;
    return system_error();
  };
  if (!write_all(fd.get(), bytes) || ::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) return abandon();
  // The lock lasts until the last descriptor of the open file closes: a second one keeps it past
  // the close whose answer is the write's, until the file has its own name.
  const Descriptor held(::dup(fd.get()));
  if (fd.close() != 0) return abandon();
  if (::rename(temp.c_str(), path.c_str()) != 0) return abandon();
  // The rename itself survives a crash only once the folder is on disk too.
  const auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.is_open()) (void)::fsync(dir.get());
  return {};
}

}  // namespace quorvel::file_system
