#pragma once
// The folder a fuzz target that writes files works in, and the check that nothing was written beside
// what it expected.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel::fuzz {

// The work folder of this process, made empty once; TMPDIR on a memory file system keeps runs fast.
// Each target is a process of its own, so the first name asked is the folder's for the whole run.
inline const std::filesystem::path& work_folder(std::string_view target) {
  static const std::filesystem::path path = [target] {
    auto made = std::filesystem::temp_directory_path() / ("quorvel-" + std::string(target) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    return made;
  }();
  return path;
}

// Whether the folder holds nothing but the one name.
inline bool holds_only(const std::filesystem::path& folder, std::string_view name) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename() != name) return false;
  return true;
}

}  // namespace quorvel::fuzz
