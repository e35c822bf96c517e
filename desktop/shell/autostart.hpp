#pragma once
// Launch at login: an XDG autostart entry in HOME/.config/autostart whose command adds "--hidden".

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace quorvel::shell::autostart {

// HOME/.config/autostart/net.veskand.quorvel.desktop
quorvel::core::Result<std::filesystem::path> entry_path();

// A program's path as a desktop entry's Exec key spells it: quoted, escaped within the quotes.
std::string exec_quoted(const std::string& program);

// The entry's text for the given executable.
std::string entry_text(const std::filesystem::path& executable);

quorvel::core::Result<void> enable(const std::filesystem::path& executable);
quorvel::core::Result<void> disable();
bool is_enabled();

}  // namespace quorvel::shell::autostart
