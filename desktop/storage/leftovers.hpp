#pragma once
// This program's own temporary files and folders that a killed run left behind, found by the pid
// their names hold and removed at the next start once that process is gone. Nothing else is touched:
// a name of another shape, another kind of entry, or one of a live process stays.

#include <filesystem>
#include <optional>
#include <string_view>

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

// A kept file's body while it is written (knowledge/files/.quorvel-<pid>-<n>.part).
inline constexpr Shape knowledge_part{".quorvel-", Shape::Tail::counted_part, Shape::Kind::file};
// The tray icon's folder in TMPDIR (quorvel-tray-<pid>-XXXXXX).
inline constexpr Shape tray_folder{"quorvel-tray-", Shape::Tail::random6, Shape::Kind::folder};

// The pid a name of this shape holds, none when the name has another shape.
std::optional<int> pid_in(std::string_view name, const Shape& shape);

// Removes from folder (one listing, not recursive) the entries of this shape, of this user and kind
// (a link is never followed), whose process is gone; answers how many.
int remove_left_over(const std::filesystem::path& folder, const Shape& shape);

}  // namespace quorvel::leftovers
