#pragma once
// The checks a folder passes before the AI engine may read it: it exists and is a folder, and it
// is neither the whole disk, the home folder nor the application's own data (nor a folder above
// them). The assistant is further kept out of hidden folders, where keys and tokens tend to live.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "knowledge/asker.hpp"

namespace quorvel::knowledge {

inline constexpr std::string_view not_a_folder = " is not a folder";
inline constexpr std::string_view too_wide =
    "choose a folder that holds only what the AI engine may read about you, not your whole disk, your home "
    "folder or Quorvel's own data";
inline constexpr std::string_view not_storable = "that folder's name has characters Quorvel cannot store; rename it first";

// The home folder: HOME, or the user database's entry for this user when HOME is unset or empty.
std::optional<std::filesystem::path> home_folder();

// The folder named by the text (trimmed of white space) as its canonical path, or the refusal.
// The data folder is the one that holds the knowledge folder.
quorvel::core::Result<std::string> checked_folder(std::string_view text, const std::filesystem::path& knowledge_folder,
                                                  Asker asker);

}  // namespace quorvel::knowledge
