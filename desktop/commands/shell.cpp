/*
 * Wraps the shell's own operations as commands. Each wrapper takes what its operation needs out of
 * the application state, refuses with a sentence where the updater or the window it depends on is
 * absent, and otherwise awaits the operation and passes its answer on. The state comes in as a
 * shared pointer held by value, so it outlives every suspension of the coroutine.
 */
#include "commands/shell.hpp"

#include "app_state.hpp"
#include "commands/event_log.hpp"
#include "commands/extension.hpp"
#include "commands/registry.hpp"
#include "commands/updates.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::Result;
using Json = nlohmann::ordered_json;

constexpr const char* no_updates = "Updates are not set up in this run.";

Task<Json> check_for_update_command(std::shared_ptr<AppState> state) {
  // Both update commands test this pointer before they dereference it, and share one sentence for
  // its absence.
  if (!state->updates) co_return quorvel::core::fail(no_updates);
  co_return co_await check_for_update(*state->updates);
}

Task<Json> install_update_command(std::shared_ptr<AppState> state) {
  if (!state->updates) co_return quorvel::core::fail(no_updates);
  co_return co_await install_update(*state->updates);
}

extension::Folders folders_of(const AppState& state) { return {state.extension_folder, state.downloads_folder}; }

Task<Json> download_extension_command(std::shared_ptr<AppState> state) {
  if (!state->app) co_return quorvel::core::fail("could not save the Chrome extension: the window is not ready");
  co_return co_await download_extension(folders_of(*state), *state->app);
}

// Reads no window, so unlike the download it has no refusal of its own.
awaitable<Json> extension_versions_command(std::shared_ptr<AppState> state) {
  co_return co_await extension_versions(folders_of(*state), state->extension_version);
}

Task<Json> export_logs_command(std::shared_ptr<AppState> state) {
  if (!state->app) co_return quorvel::core::fail("could not save there: the window is not ready");
  co_return co_await export_logs(*state->app);
}

}  // namespace

void register_shell_commands(Registry& registry) {
  registry.add<"check_for_update">(&check_for_update_command);
  registry.add<"install_update">(&install_update_command);
  registry.add<"download_extension">(&download_extension_command);
  registry.add<"extension_versions">(&extension_versions_command);
  registry.add<"export_logs">(&export_logs_command);
}

}  // namespace quorvel::commands
