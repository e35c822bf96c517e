/*
 * Lists files on disk for the rest of the program. walk_files goes through a member's folder with
 * its own stack instead of recursion, reading each folder through entries_of and kind_of and
 * counting what is_readable accepts. It treats trouble as an empty result, while kept_files
 * reports it, since its caller decides from that list what to fetch and remove.
 * missing_link_bodies compares the links with the disk and leaves the fetching to its caller.
 */
#include "knowledge/walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/texts.hpp"
#include "knowledge/error.hpp"
#include "storage/descriptor.hpp"
#include "text/utf8.hpp"

namespace quorvel::knowledge {

using core::knowledge::File;
using core::knowledge::Link;
using quorvel::core::fail;
using quorvel::core::Result;

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

enum class Kind : std::uint8_t { file, folder, link, other, unknown };

// The listing usually gives the type at no cost. Some file systems answer DT_UNKNOWN, and only
// then is the entry examined by itself, without following a link, so both ways report a link as a
// link.
Kind kind_of(int dir_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return Kind::file;
    case DT_DIR: return Kind::folder;
    case DT_LNK: return Kind::link;
    case DT_UNKNOWN: break;
    default: return Kind::other;
  }
  struct stat st {};
  if (::fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::unknown;
  if (S_ISREG(st.st_mode)) return Kind::file;
  if (S_ISDIR(st.st_mode)) return Kind::folder;
  if (S_ISLNK(st.st_mode)) return Kind::link;
  return Kind::other;
}

struct Entry {
  std::string name;
  Kind kind;
};

// A folder's entries but "." and ".."; an error while listing ends the listing with what was read.
std::vector<Entry> entries_of(file_system::Descriptor folder) {
  std::vector<Entry> out;
  Dir dir(::fdopendir(folder.get()));
  // Until fdopendir succeeds the descriptor still belongs to `folder`; after that the DIR owns it,
  // and without the release it would be closed twice.
  if (!dir) return out;
  folder.release();  // the listing closes it
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    out.push_back({std::string(name), kind_of(::dirfd(dir.get()), *entry)});
  }
  // readdir promises no order; sorting makes the first 100 paths the same from one walk to the
  // next.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

}  // namespace

bool is_readable(const std::filesystem::path& path) {
  std::filesystem::path last = path.filename();
  // A path ending in a slash or in "/." has no useful last part, so "a.md/" is judged by "a.md".
  if (last.empty() || last == ".") last = path.parent_path().filename();
  const std::string name = last.string();
  if (name.empty() || name == "." || name == ".." || name == "/") return false;
  const auto dot = name.rfind('.');
  // A dot in first place marks a hidden name, not an extension, so ".md" is refused.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string extension = core::ascii_lowered(name.substr(dot + 1));
  if (extension.empty() || !utf8::is_valid(extension)) return false;
  return std::ranges::find(READABLE, extension) != READABLE.end();
}

Walk walk_files(const std::filesystem::path& folder) {
  Walk walk;
  // Each folder to walk, with its path relative to the walked one ("" for the walked one itself).
  std::vector<std::pair<std::filesystem::path, std::string>> stack{{folder, ""}};
  std::size_t looked_at = 0;
  bool first = true;
  while (!stack.empty()) {
    // Moved out before the pop, which destroys the element, and before the pushes below, which may
    // move the stack's storage.
    auto [path, relative] = std::move(stack.back());
    stack.pop_back();
    // The walked folder may be reached through a link; a subfolder never is.
    file_system::Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (first ? 0 : O_NOFOLLOW)));
    first = false;
    // A folder that is gone, closed to this user or replaced by a link is skipped, and the walk
    // goes on.
    if (!fd.is_open()) continue;
    std::vector<std::pair<std::filesystem::path, std::string>> subfolders;
    for (auto& entry : entries_of(std::move(fd))) {
      // Hidden and unreadable entries count too. The 10,001st entry ends the whole walk, which
      // returns what it has found so far.
      if (++looked_at > walk_entries) return walk;
      if (entry.name.front() == '.') continue;
      // The relative path is made valid UTF-8 for display, while the path used for opening keeps
      // the original bytes.
      const std::string inside = relative.empty() ? utf8::lossy(entry.name) : relative + "/" + utf8::lossy(entry.name);
      if (entry.kind == Kind::file) {
        if (!is_readable(entry.name)) continue;
        ++walk.count;
        // The count goes on after the list is full: 250 readable files give a count of 250 and 100
        // paths.
        if (walk.paths.size() < walk_paths) walk.paths.push_back(inside);
      } else if (entry.kind == Kind::folder) {
        subfolders.emplace_back(path / entry.name, inside);
      }
    }
    // Pushed in reverse because the stack gives back the last one first: with subfolders a and b,
    // b is pushed before a, so a and all below it are walked before b.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.push_back(std::move(*it));
  }
  return walk;
}

Result<std::vector<File>> kept_files(const std::filesystem::path& knowledge_folder) {
  const auto folder = knowledge_folder / "files";
  Dir dir(::opendir(folder.c_str()));
  if (!dir) return fail(io_error(errno));
  std::vector<File> out;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) return fail(io_error(errno));
      break;
    }
    const std::string_view name = entry->d_name;
    // Besides "." and "..", this hides the temporary files of write_body.
    if (name.empty() || name.front() == '.') continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A file removed since the listing read its name is simply gone.
      if (errno == ENOENT) continue;
      return fail(io_error(errno));
    }
    // Links and folders are left out, and so are names that are not UTF-8.
    if (!S_ISREG(st.st_mode) || !utf8::is_valid(name)) continue;
    out.push_back(File{std::string(name), static_cast<std::uint64_t>(st.st_size)});
  }
  std::sort(out.begin(), out.end(), [](const File& a, const File& b) { return a.name < b.name; });
  return out;
}

std::vector<Link> missing_link_bodies(const std::vector<Link>& links, const std::filesystem::path& knowledge_folder,
                                      RefusedNames& refused) {
  std::vector<Link> out;
  for (const auto& link : links) {
    // Checked before the name is joined to a path, so a refused name never reaches the file
    // system.
    if (!server_file_name(link.file, refused)) continue;
    struct stat st {};
    // An entry of any kind under that name counts as present, even a link that leads nowhere.
    if (::lstat((knowledge_folder / "links" / link.file).c_str(), &st) != 0) out.push_back(link);
  }
  return out;
}

}  // namespace quorvel::knowledge
