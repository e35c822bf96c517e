#pragma once
// The browser extension commands of the page: saving its copy and its versions; neither takes
// payload keys.

#include <string>

#include "core/result.hpp"
#include "integrations/extension.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::commands {


// Copies the extension to the Downloads folder and shows it there; answers the copy's path, or
// "could not save the Chrome extension: …".
Task<std::string> download_extension(const extension::Folders& folders, AppHandle& app);

awaitable<extension::Versions> extension_versions(const extension::Folders& folders,
                                                  const extension::InstalledVersion& installed);

}  // namespace quorvel::commands
