#pragma once
// The launcher: the desktop entry in HOME/.local/share/applications and the icons in the member's
// hicolor theme, both named after the application id, so that the desktop shows Quorvel in its
// menus and groups the windows (whose application id is the same) under the icon. An installed
// copy brings its own entry and icons; the member's are written only for a copy that none names.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quorvel::shell::launcher {

inline constexpr std::string_view comment = "Run your organisation's presence on LinkedIn";

// The entry's text for the given executable; the installed entry is the same text for the
// installed executable.
std::string entry_text(const std::filesystem::path& executable);

// The folders whose entry of this id, when its TryExec names the executable, makes it an installed
// copy: the install's own share/applications beside its bin folder, then /usr/local's and /usr's.
std::vector<std::filesystem::path> installed_entry_folders(const std::filesystem::path& executable);

// Whether an entry of this id in one of the folders names the executable.
bool installed_entry_names(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& executable);

// The icons the build rendered, below the hicolor theme ("48x48/apps/net.veskand.quorvel.png"), and
// the stamp that tells them from another build's.
struct Icon {
  std::string relative;
  std::string bytes;
};
std::vector<Icon> icons();
std::string icons_stamp();

// HOME/.local/share/icons/hicolor/.net.veskand.quorvel.stamp: the stamp of the icons written there.
std::filesystem::path stamp_path(const std::filesystem::path& home);

// Unless an installed entry names the executable, writes the member's entry when it is missing or
// differs (not at all for a path no entry can name), and the icons when one is missing or the stamp
// is another build's; each through a temporary file and a rename, and none where a link on the way to
// its folder is one that paths::refuse_foreign_way refuses. The first failure is answered;
// the rest are still written.
quorvel::core::Result<void> install(const std::filesystem::path& home, const std::filesystem::path& executable,
                                    const std::vector<std::filesystem::path>& installed_folders);
quorvel::core::Result<void> install(const std::filesystem::path& home, const std::filesystem::path& executable);

// What a killed write left beside the entry, the icons and their stamp: their temporaries whose
// process is gone, and the one temporary name each had in earlier versions; nothing where install
// would write nothing.
void remove_left_over(const std::filesystem::path& home);

}  // namespace quorvel::shell::launcher
