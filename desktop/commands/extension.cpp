#include "commands/extension.hpp"

#include <nlohmann/json.hpp>

#include "app_handle.hpp"
#include "integrations/extension.hpp"

namespace quorvel::commands {

Task<nlohmann::ordered_json> download_extension(const extension::Folders& folders,
                                                                           AppHandle& app) {
  QV_CO_TRY(auto path, extension::download(folders, [&](const std::filesystem::path& saved) { app.reveal(saved); }));
  co_return nlohmann::ordered_json(std::move(path));
}

awaitable<nlohmann::ordered_json> extension_versions(const extension::Folders& folders,
                                                     const extension::InstalledVersion& installed) {
  co_return extension::to_json(extension::versions(folders, installed));
}

}  // namespace quorvel::commands
