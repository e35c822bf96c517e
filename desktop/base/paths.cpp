/*
 * Works out the application's folders from a home path and guards the way down to them. The
 * functions ending in _in take the home as an argument, so they can be run against another one,
 * while home() and temp_folder() read the environment. refuse_foreign_way and open_own_way walk
 * the same steps below home under the same link rule, the first by path and the second by open
 * descriptors. make_data_folder judges links before it creates anything. Failures come back as a
 * Result with a sentence, errno being turned into text before another call can change it.
 */
#include "base/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/product.hpp"
#include "storage/file_system.hpp"

namespace quorvel::paths {

quorvel::core::Result<std::filesystem::path> home() {
  const char* h = std::getenv("HOME");
  // An empty HOME counts as unset, since joining ".local" to it would give a path relative to the
  // working directory.
  if (!h || !*h) return quorvel::core::fail("could not find the user's data folder");
  return std::filesystem::path(h);
}

quorvel::core::Result<std::filesystem::path> data_folder() {
  QV_TRY(auto h, home());
  return data_folder_in(h);
}

std::filesystem::path data_folder_in(const std::filesystem::path& home) {
  return home / ".local" / "share" / std::string(quorvel::core::product::bundle_identifier);
}

std::filesystem::path old_data_folder_in(const std::filesystem::path& home) {
  return home / "Library" / "Application Support" / std::string(quorvel::core::product::bundle_identifier);
}

namespace {

const std::string own_folder = ": remove the link, or make it a folder of your own";

// A link that another user owns on the way would put the member's files wherever that user chose
// (and make that folder 0700); the member's own link is their choice.
quorvel::core::Result<void> refuse_foreign_link(const std::filesystem::path& step) {
  struct stat found {};
  // lstat describes the link itself, so st_uid is the owner of the link and not of its target. A
  // step that isn't there passes, because make_data_folder is about to create it.
  if (::lstat(step.c_str(), &found) != 0 || !S_ISLNK(found.st_mode) || found.st_uid == ::geteuid()) return {};
  return quorvel::core::fail(step.string() + " is a link that another user owns, so Quorvel keeps no data through it" +
                             own_folder);
}

std::string their_link(const std::filesystem::path& step) {
  return step.string() + " is a link that another user owns, so Quorvel writes nothing through it" + own_folder;
}

std::string to_their_folder(const std::filesystem::path& step) {
  return step.string() + " is a link to a folder that another user owns, so Quorvel writes nothing through it" + own_folder;
}

}  // namespace

quorvel::core::Result<void> refuse_foreign_way(const std::filesystem::path& home, const std::filesystem::path& folder) {
  // The comparison is textual and touches no disk. From /home/ann, the folder
  // /home/ann/.local/share gives ".local/share", while /srv/x gives "../../srv/x", whose leading
  // ".." marks it as outside HOME and ends the check.
  auto relative = folder.lexically_relative(home);
  if (relative.empty() || *relative.begin() == "..") return {};
  std::filesystem::path step = home;
  for (const auto& name : relative) {
    // "." comes up when the folder is HOME itself, and an empty name when the path ends in a
    // slash.
    if (name.empty() || name == ".") continue;
    step /= name;
    struct stat found {};
    if (::lstat(step.c_str(), &found) != 0) return {};  // nothing further is there yet
    if (!S_ISLNK(found.st_mode)) continue;
    if (found.st_uid != ::geteuid()) return quorvel::core::fail(their_link(step));
    // stat follows the link and overwrites found, so st_uid is now the owner of the target. A
    // dangling link fails here and the walk goes on, to stop at lstat if a further name follows.
    if (::stat(step.c_str(), &found) == 0 && found.st_uid != ::geteuid()) return quorvel::core::fail(to_their_folder(step));
  }
  return {};
}

quorvel::core::Result<file_system::Descriptor> open_own_way(const std::filesystem::path& home,
                                                            const std::filesystem::path& folder) {
  using file_system::Descriptor;
  // O_DIRECTORY makes the open fail on anything but a folder, and O_CLOEXEC keeps the descriptor
  // out of programs started later.
  constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  const auto failed = [](const std::filesystem::path& step) {
    return quorvel::core::fail(file_system::error_text(step, std::error_code(errno, std::generic_category())));
  };
  // What is missing holds nothing to take away.
  const auto opened = [&](Descriptor fd, const std::filesystem::path& step) -> quorvel::core::Result<Descriptor> {
    // ENOENT is a success that holds a closed descriptor, so a caller tests is_open() as well as
    // the Result. Any other errno becomes an error.
    if (fd.is_open() || errno == ENOENT) return fd;
    return failed(step);
  };
  auto relative = folder.lexically_relative(home);
  if (relative.empty() || *relative.begin() == "..") return opened(Descriptor(::open(folder.c_str(), folder_flags)), folder);
  // HOME may itself be a link: it is opened without O_NOFOLLOW, and only the steps below it are
  // judged.
  Descriptor at(::open(home.c_str(), folder_flags));
  if (!at.is_open()) return opened(std::move(at), home);
  std::filesystem::path step = home;
  for (const auto& name : relative) {
    if (name.empty() || name == ".") continue;
    step /= name;
    // Each name is looked up in the parent already held open, so a folder swapped higher up the
    // path can't redirect the rest of the walk.
    Descriptor next(::openat(at.get(), name.c_str(), folder_flags | O_NOFOLLOW));
    if (!next.is_open()) {
      // A link refused by these flags can show as ELOOP or ENOTDIR, and a plain file gives ENOTDIR
      // too, so both go on to fstatat, which tells them apart.
      if (errno != ELOOP && errno != ENOTDIR) return opened(std::move(next), step);
      struct stat link {};
      if (::fstatat(at.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) return opened(Descriptor(), step);
      if (!S_ISLNK(link.st_mode)) {
        // A successful fstatat needn't preserve errno, and failed() builds its text from it.
        errno = ENOTDIR;
        return failed(step);
      }
      if (link.st_uid != ::geteuid()) return quorvel::core::fail(their_link(step));
      next = Descriptor(::openat(at.get(), name.c_str(), folder_flags));
      if (!next.is_open()) return opened(std::move(next), step);
      // The link may have changed since fstatat saw it, so the owner is read from the descriptor
      // that was opened and not from the path again.
      struct stat reached {};
      if (::fstat(next.get(), &reached) != 0) return failed(step);
      if (reached.st_uid != ::geteuid()) return quorvel::core::fail(to_their_folder(step));
    }
    at = std::move(next);
  }
  return at;
}

// Links are judged first because making the parents through a refused one would already have
// written there. The steps are counted up from the folder, so it has to have the shape
// data_folder_in gives.
quorvel::core::Result<void> make_data_folder(const std::filesystem::path& folder) {
  using quorvel::core::fail;
  // HOME/.local, HOME/.local/share and the folder itself: the steps this makes.
  QV_CHECK(refuse_foreign_link(folder.parent_path().parent_path()));
  QV_CHECK(refuse_foreign_link(folder.parent_path()));
  QV_CHECK(refuse_foreign_link(folder));
  QV_CHECK(file_system::create_folders(folder.parent_path()));
  // Giving 0700 to mkdir means a new folder is at no moment open to others. EEXIST is the normal
  // case on later runs.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(file_system::error_text(folder, std::error_code(errno, std::generic_category())));
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return fail(file_system::error_text(folder, std::make_error_code(std::errc::not_a_directory)));
  // mkdir's mode has no effect on a folder that was already there, so the mode is set again.
  if (::chmod(folder.c_str(), 0700) != 0)
    return fail(file_system::error_text(folder, std::error_code(errno, std::generic_category())));
  return {};
}

// The file is matched line by line and no shell runs. A line that fails a test is skipped on its
// own, and the folder returned may not exist.
std::filesystem::path downloads_folder_in(const std::filesystem::path& home) {
  const auto fallback = home / "Downloads";
  auto text = file_system::read_file(home / ".config" / "user-dirs.dirs");
  if (!text) return fallback;
  std::optional<std::filesystem::path> named;
  for (std::size_t start = 0; start < text->size();) {
    auto end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + start, end - start);
    // Moved on before the tests below, so that each continue goes to the next line instead of
    // repeating this one.
    start = end + 1;
    auto skip_blanks = [&] {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skip_blanks();
    if (!line.starts_with("XDG_DOWNLOAD_DIR")) continue;
    // 16 is the length of the key. XDG_DOWNLOAD_DIRS leaves "S=" behind and fails the test for
    // '='.
    line.remove_prefix(16);
    skip_blanks();
    if (!line.starts_with('=')) continue;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with('"')) continue;
    line.remove_prefix(1);
    std::filesystem::path base;
    // The name has to end after $HOME, so "$HOMES/x" isn't taken for a folder below home.
    if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
      base = home;
      line.remove_prefix(5);
    } else if (!line.starts_with('/')) {
      continue;
    }
    // After $HOME is taken off, rest begins with '/', which must go before the join, as home /
    // "/dl" would be just /dl. So "$HOME/dl" gives rest "/dl" and then HOME/dl.
    std::string rest;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      // A backslash makes the next character literal, so an escaped quote doesn't close the value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      rest += line[i];
    }
    if (!closed) continue;
    // The last line that names the folder wins, as in GLib.
    named = base.empty() ? std::filesystem::path(rest) : (rest.empty() || rest == "/" ? home : home / rest.substr(1));
  }
  return named ? *named : fallback;
}

std::filesystem::path temp_folder() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

}  // namespace quorvel::paths
