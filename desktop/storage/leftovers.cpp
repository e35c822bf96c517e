#include "storage/leftovers.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string>
#include <system_error>

#include "storage/descriptor.hpp"

namespace quorvel::leftovers {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Whether a process has this pid: ours, or any that the system knows, even one of another user.
bool alive(int pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// A temporary file's writer holds a lock on it while it lives (file_system::open_locked_temporary),
// which a process that took its pid since does not: the file is the writer's while its lock is held.
enum class Writer { gone, writing, unknown };

// Tries for a lock of the sweep's own on the file; held by `lock` when the writer is gone, so that a
// writer that opened the file just now waits until it is removed, then opens another.
Writer writer_of(int folder, const char* name, file_system::Descriptor& lock) {
  file_system::Descriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) return Writer::unknown;
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  if (::fcntl(fd.get(), F_OFD_SETLK, &shared) == 0) {
    lock = std::move(fd);
    return Writer::gone;
  }
  return errno == EAGAIN || errno == EACCES ? Writer::writing : Writer::unknown;
}

}  // namespace

std::string part_name() {
  static std::atomic<unsigned> counter{0};
  return std::string(part_file.prefix) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".part";
}

std::optional<int> pid_in(std::string_view name, const Shape& shape) {
  if (!name.starts_with(shape.prefix)) return std::nullopt;
  name.remove_prefix(shape.prefix.size());
  auto dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
  auto digits = name.substr(0, dash);
  auto tail = name.substr(dash + 1);
  if (!std::ranges::all_of(digits, is_digit) || digits.front() == '0') return std::nullopt;
  int pid = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (ec != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  switch (shape.tail) {
    case Shape::Tail::counted_part: {
      if (!tail.ends_with(".part")) return std::nullopt;
      auto counter = tail.substr(0, tail.size() - 5);
      if (counter.empty() || !std::ranges::all_of(counter, is_digit)) return std::nullopt;
      break;
    }
    case Shape::Tail::random6:
      if (tail.size() != 6 || !std::ranges::all_of(tail, is_alnum)) return std::nullopt;
      break;
  }
  return pid;
}

namespace {

// One listing of the open folder; a folder of the shape is taken away by its path below `folder`.
int sweep(DIR* listing, const Shape& shape, const std::filesystem::path* folder) {
  const int at = ::dirfd(listing);
  int removed = 0;
  while (auto* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    auto pid = pid_in(name, shape);
    if (!pid) continue;
    const bool file = shape.kind == Shape::Kind::file;
    if (!file && (!folder || alive(*pid))) continue;
    struct stat st {};
    if (::fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::getuid()) continue;
    if (file ? !S_ISREG(st.st_mode) : !S_ISDIR(st.st_mode)) continue;
    std::error_code ec;
    if (file) {
      file_system::Descriptor lock;
      const Writer writer = writer_of(at, entry->d_name, lock);
      if (writer == Writer::writing || (writer == Writer::unknown && alive(*pid))) continue;
      if (::unlinkat(at, entry->d_name, 0) == 0) ++removed;
    } else if (std::filesystem::remove_all(*folder / entry->d_name, ec) > 0 && !ec) {
      ++removed;
    }
  }
  return removed;
}

bool own_file(int at, const char* name) {
  struct stat st {};
  return ::fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

int remove_left_over(const std::filesystem::path& folder, const Shape& shape) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  return listing ? sweep(listing.get(), shape, &folder) : 0;
}

int remove_left_over(const file_system::Descriptor& folder, const Shape& shape) {
  // A listing of its own, which closes the descriptor it is given.
  file_system::Descriptor own(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.is_open()) return 0;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(own.get()), ::closedir);
  if (!listing) return 0;
  (void)own.release();
  return sweep(listing.get(), shape, nullptr);
}

bool remove_own_file(const std::filesystem::path& path) {
  return own_file(AT_FDCWD, path.c_str()) && ::unlink(path.c_str()) == 0;
}

bool remove_own_file(const file_system::Descriptor& folder, const std::string& name) {
  return own_file(folder.get(), name.c_str()) && ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

}  // namespace quorvel::leftovers
