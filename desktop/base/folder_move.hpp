#pragma once
// The one-time move of the data folder from where earlier versions kept it
// (HOME/Library/Application Support/net.veskand.quorvel) to Linux's place
// (HOME/.local/share/net.veskand.quorvel).
//
// The mover holds an exclusive lock on the old folder while it works, so a second start waits for
// the first one's move and then finds the folder moved. A move killed at any moment leaves the old
// folder whole, or a checked copy at the new place marked as such, which the next start finishes.

#include <filesystem>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::paths {

enum class Moved {
  nothing,       // there was no old folder
  renamed,       // one rename on the same file system
  copied,        // across file systems: copied, checked, then the old one removed
  finished,      // a checked copy that a killed start left: the old folder removed now
  old_kept,      // the new folder is whole and used, but the old one could not be removed yet
  both_present,  // both folders exist: the new one is used, the old one left alone
};

std::string_view moved_name(Moved moved);

// Where the copy is made before it is renamed into place, beside the new folder.
inline constexpr std::string_view staging_suffix = ".moving";
// Written into a copy once it has been checked: the old folder may go.
inline constexpr std::string_view checked_marker = ".moved-whole";

// The rename step; tests replace it to make a rename fail as across file systems. It renames a
// folder and never replaces one that exists (EEXIST then).
using RenameStep = int (*)(const char* from, const char* to);
int rename_no_replace(const char* from, const char* to);

// Moves the old folder of this HOME to the new place when it is the only one there.
// "could not move the data folder from {old} to {new}: {reason}" leaves the old folder as it was.
quorvel::core::Result<Moved> move_old_data_folder(const std::filesystem::path& home,
                                                  RenameStep rename = &rename_no_replace);

// Takes the checked copy's marker away once an old folder that could not be removed was reported,
// so that a later start compares an old folder it finds rather than trusting the marker for good.
void drop_checked_marker(const std::filesystem::path& home);

// True while a start holds the old folder to move it.
bool move_in_progress(const std::filesystem::path& home);

}  // namespace quorvel::paths
