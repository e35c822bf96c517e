#include "commands/updates.hpp"

#include <nlohmann/json.hpp>

#include "updates/checker.hpp"

namespace quorvel::commands {

Task<nlohmann::ordered_json> check_for_update(updates::Updates& u) {
  auto checked = co_await updates::check(u);
  if (!checked) co_return quorvel::core::fail(updates::error_text(checked.error()));
  co_return updates::to_json(*checked);
}

Task<nlohmann::ordered_json> install_update(updates::Updates& u) {
  auto done = co_await updates::install_on_request(u);
  if (!done) co_return quorvel::core::fail(updates::error_text(done.error()));
  co_return nlohmann::ordered_json(nullptr);
}

}  // namespace quorvel::commands
