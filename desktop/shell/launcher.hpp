#pragma once
// The launcher: the desktop entry in HOME/.local/share/applications and the icon in the member's
// hicolor theme, both named after the application id, so that the desktop shows Quorvel in its
// menus and groups the windows (whose application id is the same) under the icon.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quorvel::shell::launcher {

// The PNG sizes written beside the SVG.
inline constexpr int icon_sizes[] = {48, 64, 128, 256, 512};

inline constexpr std::string_view comment = "Run your organisation's presence on LinkedIn";

// The entry's text for the given executable.
std::string entry_text(const std::filesystem::path& executable);

// Each file the launcher consists of, below HOME: its path and its bytes.
struct File {
  std::filesystem::path path;
  std::string bytes;
};
std::vector<File> files(const std::filesystem::path& home, const std::filesystem::path& executable);

// Writes each file that is missing or differs, through a temporary file and a rename; a file that
// already holds the same bytes is left untouched. The first failure is answered; the rest are
// still written.
quorvel::core::Result<void> install(const std::filesystem::path& home, const std::filesystem::path& executable);

}  // namespace quorvel::shell::launcher
