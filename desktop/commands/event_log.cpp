#include "commands/event_log.hpp"

#include <nlohmann/json.hpp>

#include "app_handle.hpp"
#include "storage/logs.hpp"

namespace quorvel::commands {

Task<nlohmann::ordered_json> export_logs(AppHandle& app) {
  SaveDialog dialog{"Export the log", logs::export_file_name(), {{"JSON Lines", {"*.jsonl"}}}};
  // The dialog is awaited without holding the log's lock; the log is read only once a file is chosen.
  const auto chosen = co_await app.choose_save_path(std::move(dialog));
  if (!chosen) co_return nlohmann::ordered_json(nullptr);
  if (chosen->empty() || !chosen->is_absolute()) {
    co_return quorvel::core::fail("could not save there: " + chosen->string() + " is not a file path on this machine");
  }
  QV_CO_TRY(auto exported, logs::export_to(*chosen));
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(*chosen, ec);
  if (!ec) app.reveal(resolved);
  co_return nlohmann::ordered_json{{"path", exported.path}, {"entries", exported.entries}};
}

}  // namespace quorvel::commands
