/*
 * Asks where to save, exports the log there, reveals the file and answers what was exported. A
 * dismissed dialog is a success without a value, while an unusable path or a failed export is an
 * error. The command wrapper first checks that there is an app to show the dialog.
 */
#include "commands/logs.hpp"
#include "commands/all.hpp"

#include "analytics/calendar.hpp"
#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "commands/registry.hpp"

namespace quorvel::commands {

Task<std::optional<logs::Exported>> export_logs(AppHandle& app) {
  SaveDialog dialog{"Export the log", logs::export_file_name(analytics::day_key(analytics::local_today())), {{"JSON Lines", {"*.jsonl"}}}};
  // The dialog is awaited without holding the log's lock; the log is read only once a file is chosen.
  const auto chosen = co_await app.choose_save_path(std::move(dialog));
  if (!chosen) co_return std::optional<logs::Exported>();
  if (chosen->empty() || !chosen->is_absolute()) {
    co_return quorvel::core::fail("could not save there: " + chosen->string() + " is not a file path on this machine");
  }
  QV_CO_TRY(auto exported, logs::export_to(*chosen));
  // The export has already succeeded, so a path that cannot be resolved only skips the reveal; ec
  // keeps canonical() from throwing.
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(*chosen, ec);
  if (!ec) app.reveal(resolved);
  co_return std::optional<logs::Exported>(std::move(exported));
}

namespace {

Task<std::optional<logs::Exported>> export_logs_command(std::shared_ptr<AppState> state) {
  if (!state->app) co_return quorvel::core::fail("could not save there: the window is not ready");
  co_return co_await export_logs(*state->app);
}

}  // namespace

void register_logs_commands(Registry& registry) { registry.add<"export_logs">(&export_logs_command); }

}  // namespace quorvel::commands
