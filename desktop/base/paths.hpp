#pragma once
// Where the application keeps its files. Paths come from HOME only; no XDG variable moves them.

#include <filesystem>

#include "core/result.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::paths {

// HOME itself; "could not find the user's data folder" when HOME is unset or empty.
quorvel::core::Result<std::filesystem::path> home();

// HOME/.local/share/net.veskand.quorvel (not created here).
quorvel::core::Result<std::filesystem::path> data_folder();
std::filesystem::path data_folder_in(const std::filesystem::path& home);

// HOME/Library/Application Support/net.veskand.quorvel, where earlier versions kept the data folder.
std::filesystem::path old_data_folder_in(const std::filesystem::path& home);

// Where the desktop saves downloads: XDG_DOWNLOAD_DIR of HOME/.config/user-dirs.dirs ("$HOME/…" or an
// absolute path, as xdg-user-dirs writes it), else HOME/Downloads. The file lies under HOME, so HOME alone
// still decides.
std::filesystem::path downloads_folder_in(const std::filesystem::path& home);

// Makes the data folder when missing and sets it to 0700: it is the member's alone, and the sockets
// and the session live in it. Its parents are made as the umask allows.
quorvel::core::Result<void> make_data_folder(const std::filesystem::path& folder);

// Refuses, with a sentence, a link on the way from HOME to the folder (each step below HOME, the
// folder itself last) that another user owns, or of the member's own that leads to a folder another
// user owns: that user could replace what is written there, a program the next login starts, say.
// The member's own link to a folder of their own is followed.
quorvel::core::Result<void> refuse_foreign_way(const std::filesystem::path& home, const std::filesystem::path& folder);

// The folder opened by a walk down from HOME one name at a time, each step opened without following
// a link and a link followed only where refuse_foreign_way lets it through, judged on what was opened,
// so that what is taken away in it (with unlinkat) is in the folder that was looked at. Not open when
// a step is missing; refuse_foreign_way's sentence for a link it refuses. A folder outside HOME is
// opened as its path says.
quorvel::core::Result<file_system::Descriptor> open_own_way(const std::filesystem::path& home,
                                                            const std::filesystem::path& folder);

// TMPDIR, else /tmp.
std::filesystem::path temp_folder();

}  // namespace quorvel::paths
