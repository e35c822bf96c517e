#include "base/folder_move.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/paths.hpp"
#include "storage/descriptor.hpp"
#include "storage/file_system.hpp"

namespace quorvel::paths {

namespace {

namespace fs = std::filesystem;
using quorvel::core::fail;
using quorvel::core::Result;

using file_system::Descriptor;

std::string system_reason(const fs::path& path) {
  return file_system::error_text(path, std::error_code(errno, std::generic_category()));
}

bool exists_here(const fs::path& path) {
  struct stat found {};
  return ::lstat(path.c_str(), &found) == 0;
}

void sync_folder(const fs::path& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.is_open()) (void)::fsync(dir.get());
}

void keep_times(int fd, const struct stat& from) {
  const timespec times[2] = {from.st_atim, from.st_mtim};
  (void)::futimens(fd, times);
}

Result<void> copy_file(const fs::path& from, const fs::path& to, const struct stat& found) {
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!in.is_open()) return fail(system_reason(from));
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.is_open()) return fail(system_reason(to));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(system_reason(from));
    if (n == 0) break;
    if (!file_system::write_all(out.get(), std::string_view(buffer, static_cast<std::size_t>(n))))
      return fail(system_reason(to));
  }
  if (::fchmod(out.get(), found.st_mode & 07777) != 0) return fail(system_reason(to));
  keep_times(out.get(), found);
  // The old folder goes once the copy is checked, so the copy must be on disk by then.
  if (::fsync(out.get()) != 0) return fail(system_reason(to));
  return {};
}

// Copies the folder's entries into `to`, which exists. Sockets and pipes are left out: the
// application makes its sockets afresh at every start.
Result<void> copy_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path source = it->path();
    const fs::path target = to / source.filename();
    struct stat found {};
    if (::lstat(source.c_str(), &found) != 0) return fail(system_reason(source));
    if (S_ISDIR(found.st_mode)) {
      if (::mkdir(target.c_str(), 0700) != 0) return fail(system_reason(target));
      QV_CHECK(copy_tree(source, target));
      Descriptor dir(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!dir.is_open() || ::fchmod(dir.get(), found.st_mode & 07777) != 0) return fail(system_reason(target));
      keep_times(dir.get(), found);
    } else if (S_ISREG(found.st_mode)) {
      QV_CHECK(copy_file(source, target, found));
    } else if (S_ISLNK(found.st_mode)) {
      std::string link(static_cast<std::size_t>(found.st_size) + 1, '\0');
      ssize_t n = ::readlink(source.c_str(), link.data(), link.size());
      if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return fail(system_reason(source));
      link.resize(static_cast<std::size_t>(n));
      if (::symlink(link.c_str(), target.c_str()) != 0) return fail(system_reason(target));
    }
  }
  if (ec) return fail(file_system::error_text(from, ec));
  sync_folder(to);
  return {};
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  Descriptor first(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  Descriptor second(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!first.is_open() || !second.is_open()) return false;
  // Reads the whole of each chunk, retrying short reads, so that the two sides line up.
  auto fill = [](int fd, char* into, std::size_t size) -> ssize_t {
    std::size_t got = 0;
    while (got < size) {
      ssize_t n = ::read(fd, into + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
  };
  static constexpr std::size_t chunk = 1 << 16;
  std::string left(chunk, '\0'), right(chunk, '\0');
  for (;;) {
    ssize_t l = fill(first.get(), left.data(), chunk), r = fill(second.get(), right.data(), chunk);
    if (l < 0 || r < 0 || l != r) return false;
    if (std::memcmp(left.data(), right.data(), static_cast<std::size_t>(l)) != 0) return false;
    if (l == 0) return true;
  }
}

// Every entry that copy_tree copies is at the copy, of the same kind, mode and bytes.
Result<void> check_tree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path source = it->path();
    const fs::path target = to / source.filename();
    struct stat found {}, copied {};
    if (::lstat(source.c_str(), &found) != 0) return fail(system_reason(source));
    bool kept = S_ISDIR(found.st_mode) || S_ISREG(found.st_mode) || S_ISLNK(found.st_mode);
    if (!kept) continue;
    auto differs = [&] { return fail(target.string() + ": the copy differs from " + source.string()); };
    if (::lstat(target.c_str(), &copied) != 0) return fail(system_reason(target));
    if ((found.st_mode & S_IFMT) != (copied.st_mode & S_IFMT)) return differs();
    if (S_ISDIR(found.st_mode)) {
      if ((found.st_mode & 07777) != (copied.st_mode & 07777)) return differs();
      QV_CHECK(check_tree(source, target));
    } else if (S_ISREG(found.st_mode)) {
      if ((found.st_mode & 07777) != (copied.st_mode & 07777) || found.st_size != copied.st_size) return differs();
      if (!same_bytes(source, target)) return differs();
    } else {
      std::error_code a, b;
      if (fs::read_symlink(source, a) != fs::read_symlink(target, b) || a || b) return differs();
    }
  }
  if (ec) return fail(file_system::error_text(from, ec));
  return {};
}

// The old folder goes, then its parents when that left them empty.
Result<void> remove_old(const fs::path& old) {
  std::error_code ec;
  fs::remove_all(old, ec);
  if (ec) return fail(file_system::error_text(old, ec));
  (void)::rmdir(old.parent_path().c_str());                // Library/Application Support
  (void)::rmdir(old.parent_path().parent_path().c_str());  // Library
  sync_folder(old.parent_path().parent_path().parent_path());
  return {};
}

Result<void> write_marker(const fs::path& folder) {
  const fs::path marker = folder / std::string(checked_marker);
  Descriptor fd(::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.is_open() || ::fsync(fd.get()) != 0) return fail(system_reason(marker));
  sync_folder(folder);
  return {};
}

// The old folder's lock, held until this goes; the kernel drops it with a killed process.
struct Held {
  Descriptor lock;
  int error = 0;             // why the folder could not be locked
  bool still_there = false;  // the locked folder is still the one at the old path
};

Held hold(const fs::path& old) {
  Held held{Descriptor(::open(old.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))};
  // Gone since it was seen: moved by another start.
  if (!held.lock.is_open()) {
    if (errno != ENOENT) held.error = errno;
    return held;
  }
  while (::flock(held.lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) {
      held.error = errno;
      return held;
    }
  }
  struct stat locked {}, now {};
  held.still_there = ::fstat(held.lock.get(), &locked) == 0 && ::lstat(old.c_str(), &now) == 0 &&
                     locked.st_dev == now.st_dev && locked.st_ino == now.st_ino;
  return held;
}

}  // namespace

std::string_view moved_name(Moved moved) {
  switch (moved) {
    case Moved::nothing: return "nothing";
    case Moved::renamed: return "renamed";
    case Moved::copied: return "copied";
    case Moved::finished: return "finished";
    case Moved::old_kept: return "old kept";
    case Moved::both_present: return "both present";
  }
  return "nothing";
}

int rename_no_replace(const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); }

Result<Moved> move_old_data_folder(const fs::path& home, RenameStep rename) {
  const fs::path old = old_data_folder_in(home), now = data_folder_in(home);
  const fs::path marker = now / std::string(checked_marker);
  auto failed = [&](const std::string& reason) -> Result<Moved> {
    return fail("could not move the data folder from " + old.string() + " to " + now.string() + ": " + reason);
  };
  // Another start may move the folder while this one waits for the lock; then the state is read again.
  for (;;) {
    struct stat found {};
    if (::lstat(old.c_str(), &found) != 0 || !S_ISDIR(found.st_mode)) {
      // A start killed after removing the old folder leaves the marker behind.
      (void)::unlink(marker.c_str());
      return Moved::nothing;
    }
    Held held = hold(old);
    if (held.error != 0) {
      errno = held.error;
      return failed(system_reason(old));
    }
    if (!held.still_there) continue;

    if (exists_here(now)) {
      if (!exists_here(marker)) return Moved::both_present;
      // The old folder goes only while the copy still holds all of it: a folder that appeared there
      // since (an earlier version run again) is another one, and stays.
      if (!check_tree(old, now)) {
        (void)::unlink(marker.c_str());
        return Moved::both_present;
      }
      if (!remove_old(old)) return Moved::old_kept;
      (void)::unlink(marker.c_str());
      return Moved::finished;
    }
    if (auto made = file_system::create_folders(now.parent_path()); !made) return failed(made.error().message);
    if (rename(old.c_str(), now.c_str()) == 0) {
      sync_folder(now.parent_path());
      (void)::rmdir(old.parent_path().c_str());
      (void)::rmdir(old.parent_path().parent_path().c_str());
      return Moved::renamed;
    }
    if (errno == EEXIST || errno == ENOTEMPTY) return Moved::both_present;
    if (errno != EXDEV) return failed(std::strerror(errno));

    // Across file systems: a copy beside the new place, checked and marked, then renamed into place.
    fs::path staging = now;
    staging += std::string(staging_suffix);
    std::error_code ec;
    fs::remove_all(staging, ec);  // what a killed start's copy left
    if (ec) return failed(file_system::error_text(staging, ec));
    if (::mkdir(staging.c_str(), 0700) != 0) return failed(system_reason(staging));
    auto abandon = [&](const std::string& reason) {
      std::error_code ignored;
      fs::remove_all(staging, ignored);
      return failed(reason);
    };
    if (auto copied = copy_tree(old, staging); !copied) return abandon(copied.error().message);
    if (auto checked = check_tree(old, staging); !checked) return abandon(checked.error().message);
    if (::chmod(staging.c_str(), found.st_mode & 07777) != 0) return abandon(system_reason(staging));
    if (auto marked = write_marker(staging); !marked) return abandon(marked.error().message);
    if (rename_no_replace(staging.c_str(), now.c_str()) != 0) return abandon(system_reason(now));
    sync_folder(now.parent_path());
    if (!remove_old(old)) return Moved::old_kept;
    (void)::unlink(marker.c_str());
    sync_folder(now);
    return Moved::copied;
  }
}

void drop_checked_marker(const fs::path& home) {
  (void)::unlink((data_folder_in(home) / std::string(checked_marker)).c_str());
}

bool move_in_progress(const fs::path& home) {
  Descriptor probe(::open(old_data_folder_in(home).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!probe.is_open()) return false;
  if (::flock(probe.get(), LOCK_SH | LOCK_NB) == 0) return false;
  return errno == EWOULDBLOCK;
}

}  // namespace quorvel::paths
