#pragma once
// This program's own temporary files and folders that a killed run left behind, found by the pid
// their names hold and removed at the next start once their writer is gone. Nothing else is touched:
// a name of another shape, another kind of entry, or one of a live writer stays.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/descriptor.hpp"

namespace quorvel::leftovers {

// The shape of a name: prefix, the writer's pid in decimal, "-", then the tail.
struct Shape {
  enum class Tail {
    counted_part,  // a decimal counter and ".part"
    random6,       // the six letters or digits that mkdtemp chose
  };
  enum class Kind { file, folder };
  std::string_view prefix;
  Tail tail;
  Kind kind;
};

// A file while it is written, beside where it goes: a kept file's body (knowledge/files/), the
// desktop entries and icons (.quorvel-<pid>-<n>.part).
inline constexpr Shape part_file{".quorvel-", Shape::Tail::counted_part, Shape::Kind::file};
// The tray icon's folder in TMPDIR (quorvel-tray-<pid>-XXXXXX).
inline constexpr Shape tray_folder{"quorvel-tray-", Shape::Tail::random6, Shape::Kind::folder};

// A name of the part_file shape that no other name this process makes has.
std::string part_name();

// The pid a name of this shape holds, none when the name has another shape.
std::optional<int> pid_in(std::string_view name, const Shape& shape);

// Removes from folder (one listing, not recursive) the entries of this shape, of this user and kind
// (a link is never followed), whose process is gone; answers how many. A file is its writer's while
// the writer's lock on it is held, whatever process has the pid its name holds now; only where the
// system has no such locks is it judged by that pid.
int remove_left_over(const std::filesystem::path& folder, const Shape& shape);
// The same of a file shape in an open folder, for a caller that judged the way to it.
int remove_left_over(const file_system::Descriptor& folder, const Shape& shape);

// Removes the file at the path when it is a regular file of this user (a link is never followed),
// for a temporary name an earlier version used for every write; true when one was removed.
bool remove_own_file(const std::filesystem::path& path);
// The same of the name in an open folder.
bool remove_own_file(const file_system::Descriptor& folder, const std::string& name);

}  // namespace quorvel::leftovers
