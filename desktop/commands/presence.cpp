#include "commands/presence.hpp"

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "connection/live.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::Result;
namespace core_live = quorvel::core::live;

// Queued whether or not a connection is open: the next connection discards what waited.
Result<void> say(std::shared_ptr<AppState> state, core_live::Said said) {
  if (!state->live) return quorvel::core::fail(std::string(live::queue_closed));
  return state->live->say(said);
}

nlohmann::ordered_json presences(std::shared_ptr<AppState> state) {
  if (!state->live) return nlohmann::ordered_json::array();
  return live::event_payload(live::PresenceEvent{state->live->presences()});
}

}  // namespace

void register_live_commands(Registry& registry) {
  registry.add<"say">(&say);
  registry.add<"presences">(&presences);
}

}  // namespace quorvel::commands
