#pragma once
// Launch at login: an XDG autostart entry in HOME/.config/autostart whose command adds "--hidden".

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace quorvel::shell::autostart {

// HOME/.config/autostart/net.veskand.quorvel.desktop
quorvel::core::Result<std::filesystem::path> entry_path();

// A program's path as a desktop entry's Exec key spells it: quoted, escaped within the quotes, "%"
// doubled. The path must be nameable (process_path::nameable).
std::string exec_program(const std::string& program);

// A text as a desktop entry's string value spells it (TryExec's, say): backslashes doubled.
std::string key_string(const std::string& text);

// The entry's text for the given executable.
std::string entry_text(const std::filesystem::path& executable);

// A link on the way to the entry's folder that another user owns, or that leads to a folder of
// theirs, is refused (paths::refuse_foreign_way): they could change what the next login starts, and
// the entry there is theirs, not to be taken away (paths::open_own_way).
quorvel::core::Result<void> enable(const std::filesystem::path& executable);
quorvel::core::Result<void> disable();
bool is_enabled();

// What a killed write left beside the entry: its temporaries whose process is gone, and the one name
// earlier versions gave every temporary; nothing where enable would write nothing.
void remove_left_over();

// Where the entry exists and its Exec or TryExec names another program (the executable moved), those
// keys are set, however the entry spells them; the rest of the entry, which the member's desktop may
// have changed, stays. An entry reached through a link is replaced by the program's own, nothing
// read from it; one without an Exec, or that is no key file, too.
quorvel::core::Result<void> refresh(const std::filesystem::path& executable);

}  // namespace quorvel::shell::autostart
