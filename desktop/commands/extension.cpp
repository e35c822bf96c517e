/*
 * Connects the page's two extension commands to the extension integration. Each registered wrapper
 * takes the shared state, builds the folders from it and awaits the matching public coroutine,
 * which needs no AppState and so can be run with any folders.
 */
#include "commands/extension.hpp"
#include "commands/all.hpp"

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "commands/registry.hpp"

namespace quorvel::commands {

Task<std::string> download_extension(const extension::Folders& folders, AppHandle& app) {
  // The callback captures app by reference, so the app must outlive this call.
  co_return extension::download(folders, [&](const std::filesystem::path& saved) { app.reveal(saved); });
}

awaitable<extension::Versions> extension_versions(const extension::Folders& folders,
                                                  const extension::InstalledVersion& installed) {
  co_return extension::versions(folders, installed);
}

namespace {

extension::Folders folders_of(const AppState& state) { return {state.extension_folder, state.downloads_folder}; }

Task<std::string> download_extension_command(std::shared_ptr<AppState> state) {
  // Checked first because the next line dereferences the app.
  if (!state->app) co_return quorvel::core::fail("could not save the Chrome extension: the window is not ready");
  // The folders are a temporary passed by reference; it lives until the awaited call has finished.
  co_return co_await download_extension(folders_of(*state), *state->app);
}

awaitable<extension::Versions> extension_versions_command(std::shared_ptr<AppState> state) {
  co_return co_await extension_versions(folders_of(*state), state->extension_version);
}

}  // namespace

void register_extension_commands(Registry& registry) {
  registry.add<"download_extension">(&download_extension_command);
  registry.add<"extension_versions">(&extension_versions_command);
}

}  // namespace quorvel::commands
