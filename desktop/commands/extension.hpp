#pragma once
// The browser extension commands of the page: neither takes payload keys.

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::extension {
struct Folders;
class InstalledVersion;
}  // namespace quorvel::extension

namespace quorvel::commands {

// Copies the extension to the Downloads folder and shows it there; answers the copy's path as a JSON
// string, or "could not save the Chrome extension: …".
Task<nlohmann::ordered_json> download_extension(const extension::Folders& folders,
                                                                           AppHandle& app);

// Answers {"bundled":…,"installed":…,"current":…}.
awaitable<nlohmann::ordered_json> extension_versions(const extension::Folders& folders,
                                                     const extension::InstalledVersion& installed);

}  // namespace quorvel::commands
