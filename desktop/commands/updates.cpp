#include "commands/updates.hpp"

#include <nlohmann/json.hpp>

// Angle brackets: a quoted name would find this folder's own updates.hpp first.
#include <updates.hpp>

namespace quorvel::commands {

awaitable<quorvel_core::Result<nlohmann::ordered_json>> check_for_update(updates::Updates& u) {
  auto checked = co_await updates::check(u);
  if (!checked) co_return quorvel_core::fail(updates::error_text(checked.error()));
  co_return updates::to_json(*checked);
}

awaitable<quorvel_core::Result<nlohmann::ordered_json>> install_update(updates::Updates& u) {
  auto done = co_await updates::install_on_request(u);
  if (!done) co_return quorvel_core::fail(updates::error_text(done.error()));
  co_return nlohmann::ordered_json(nullptr);
}

}  // namespace quorvel::commands
