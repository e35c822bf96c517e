#pragma once
// File-system work whose failures come back as sentences naming the path.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/result.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::file_system {

// Creates the folder and its missing parents.
quorvel::core::Result<void> create_folders(const std::filesystem::path& folder);

// "{path}: {error}"
std::string error_text(const std::filesystem::path& path, const std::error_code& ec);

// The whole file's bytes. A failure answers the system's error, so that a caller can tell a missing
// file from one it can't read.
quorvel::core::Result<std::string, std::error_code> read_file(const std::filesystem::path& path);

// The bytes of a regular file below the folder, its relative path ("a/b.md") walked one name at a
// time with openat and O_NOFOLLOW, so that no link on the way is followed, and the file reached
// checked to lie below the folder. A link on the way answers ELOOP, anything but a regular file
// EINVAL, a way out of the folder EXDEV; the folder itself is opened as its path says.
quorvel::core::Result<std::string, std::error_code> read_file_beneath(const std::filesystem::path& folder,
                                                                      std::string_view relative);

// The bytes of a regular file of at most `most` bytes, opened without following a link nor waiting on a
// pipe: a link answers ELOOP, anything but a regular file EINVAL, a larger file EFBIG.
quorvel::core::Result<std::string, std::error_code> read_small_file(const std::filesystem::path& path, std::size_t most);

// Writes all of `data` to the open file, retrying after interrupted and partial writes; false with
// errno set when a write fails.
bool write_all(int fd, std::string_view data);

// A temporary file's writer holds a lock of its own open file on the whole file for as long as it
// writes and renames it, so that a start's sweep tells a live writer's file from a killed one's
// whatever became of the pid in its name (storage/leftovers.hpp). Opens the file with these flags and
// takes the lock, waiting for a sweep that holds one to let it go; a file the sweep removed before
// the lock was held is opened anew. Where the system has no such locks the file is written unlocked.
Descriptor open_locked_temporary(const std::filesystem::path& path, int flags, unsigned mode);

// What replace_file does with the mode of a file already at the path.
enum class Existing {
  kept,      // a regular file keeps its mode
  replaced,  // the new mode holds whatever was there
};

// Writes the bytes to "{name}{temp_suffix}" beside the file, flushes them to disk and renames the copy over
// the file, so a crash leaves either the old or the new file whole. The copy is created afresh, never
// through a link (a leftover copy or a link planted in its place is removed first), and the rename
// replaces a link at the path rather than writing where it points. A regular file keeps its mode
// unless told otherwise; a new one, or one replacing something else, gets the given mode. A failure
// answers the system's error text alone.
quorvel::core::Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes, unsigned new_mode = 0644,
                                        std::string_view temp_suffix = ".tmp", Existing existing = Existing::kept);

// The same through a temporary file of the given name in the file's folder.
quorvel::core::Result<void> replace_file_through(const std::filesystem::path& path, std::string_view temp_name,
                                                std::string_view bytes, unsigned new_mode, Existing existing);

}  // namespace quorvel::file_system
