#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "transport/live.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::Result;
namespace core_live = quorvel::core::live;

// Queued whether or not a connection is open: the next connection discards what waited.
Result<void> say(std::shared_ptr<AppState> state, core_live::Said said) {
  if (!state->live) return quorvel::core::fail(std::string(live::queue_closed));
  return state->live->say(said);
}

std::vector<core_live::Presence> presences(std::shared_ptr<AppState> state) {
  if (!state->live) return {};
  return state->live->presences();
}

}  // namespace

void register_presence_commands(Registry& registry) {
  registry.add<"say">(&say);
  registry.add<"presences">(&presences);
}

}  // namespace quorvel::commands
