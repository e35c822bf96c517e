#pragma once
// The one check a folder passes before the AI engine may read it, when it is added and again at
// every run that hands it over: it exists and is a folder, and at its canonical path (links
// resolved) it is neither the whole disk, the home folder nor the application's own data (nor a
// folder above them), not hidden (keys and tokens tend to live there), not a system or virtual tree
// such as /proc or /etc, and not another user's home.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quorvel::knowledge {

class Store;

inline constexpr std::string_view not_a_folder = " is not a folder";
inline constexpr std::string_view too_wide =
    "choose a folder that holds only what the AI engine may read about you, not your whole disk, your home "
    "folder or Quorvel's own data";
inline constexpr std::string_view not_storable = "that folder's name has characters Quorvel cannot store; rename it first";
// After the folder's path.
inline constexpr std::string_view hidden_folder =
    " is a hidden folder or inside one, where keys and tokens tend to live: the AI engine may not read it";
inline constexpr std::string_view system_folder =
    " is one of the system's folders or inside one: the AI engine reads only folders of your own files";
inline constexpr std::string_view others_home = " is or holds another user's home folder: the AI engine may not read it";

// The system's own trees, refused with all they hold (on Debian /bin, /sbin and /lib are links into /usr).
inline constexpr std::string_view system_trees[] = {"/proc", "/sys", "/dev",  "/run", "/etc",
                                                    "/boot", "/usr", "/var", "/root"};

// The home folder: HOME, or the user database's entry for this user when HOME is unset or empty.
std::optional<std::filesystem::path> home_folder();

// The folders of this computer that the check keeps out, each canonical.
struct Places {
  std::optional<std::filesystem::path> home;
  std::optional<std::filesystem::path> data;       // the application's data folder
  std::vector<std::filesystem::path> other_homes;  // of the user database's other users
};

// The places as they are now; the data folder is the one that holds the knowledge folder. Blocks
// on the file system and the user database.
Places places_here(const std::filesystem::path& knowledge_folder);

// The folder named by the text (trimmed of white space) as its canonical path, or the refusal.
quorvel::core::Result<std::string> checked_folder(std::string_view text, const std::filesystem::path& knowledge_folder);
quorvel::core::Result<std::string> checked_folder(std::string_view text, const Places& places);

// The member's folders of the store's list that the engine may read, at their canonical paths and in
// the list's order. One that is no folder here is passed over without a word; a refused one is
// logged at warn as knowledge-folder-refused, the first time this run only. Blocks on the file system.
std::vector<std::filesystem::path> usable_folders(const Store& store);

}  // namespace quorvel::knowledge
