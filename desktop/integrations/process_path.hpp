#pragma once
// The path of the running executable, and whether the files that name it can.

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace quorvel::process_path {

// What /proc/self/exe names: the file this process was started from.
quorvel::core::Result<std::filesystem::path> running_executable();

// Why a desktop entry's Exec key or a browser's host manifest cannot name the program: a control
// character (a newline would begin a key of its own) or bytes that are not UTF-8, which neither
// format can carry. Nothing when they can.
std::optional<std::string> unnameable(const std::filesystem::path& program);

// The same, with the reason logged the first time a process meets it; true when the path can be named.
bool nameable(const std::filesystem::path& program);

}  // namespace quorvel::process_path
