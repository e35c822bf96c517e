#pragma once
// The monitor's marker of the run in progress: a text file holding the run's id.

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::monitor {

// The trimmed text, or none when the file is missing, unreadable or empty.
std::optional<std::string> read_run_marker(const std::filesystem::path& path);

}  // namespace quorvel::monitor
