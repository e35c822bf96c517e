#pragma once
// The path of the running executable.

#include <filesystem>

#include "core/result.hpp"

namespace quorvel::process_path {

// What /proc/self/exe names: the file this process was started from.
quorvel::core::Result<std::filesystem::path> running_executable();

}  // namespace quorvel::process_path
