#pragma once
// A release package is a ZIP of a whole self-contained install folder: the executable "quorvel" and
// "install.json" ({"version": "…"}) at its top, beside whatever else the release carries.
// Installing unpacks it next to the install folder and swaps the two folders in one rename, so an
// interruption at any moment leaves either the old install or the new one complete at its path.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::updates::package {

inline constexpr std::string_view program_name = "quorvel";
inline constexpr std::string_view marker_name = "install.json";

// The moments an installation passes, in order; a test can stop the process at any of them.
enum class Step {
  unpacked_file,  // one more file of the package is written into the staging folder
  staged,         // the staging folder is complete and checked
  swapped,        // the new install is in place; the old one lies at the staging name
  removing_old,   // the old install is being removed
};
using StepHook = std::function<void(Step)>;

// The install folder holding the running executable, when it is a self-contained install (it holds
// the marker); nothing for a copy run from a build folder or a system package.
std::optional<std::filesystem::path> running_install();

// The version an install folder's marker names.
quorvel::core::Result<std::string> installed_version(const std::filesystem::path& folder);

// Replaces folder by the install that package (the ZIP's bytes) holds, which must be version.
// Leftovers of an earlier interrupted installation are removed first.
quorvel::core::Result<void> install(std::string_view package, const std::filesystem::path& folder,
                                   std::string_view version, const StepHook& hook = {});

}  // namespace quorvel::updates::package
