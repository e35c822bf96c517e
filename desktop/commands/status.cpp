#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/status.hpp"

namespace quorvel::commands {

namespace {

// The page and the assistant's tool see the same twenty latest runs.
constexpr std::uint32_t runs_shown = 20;

Task<state::Status> status(AppState& state) { return state.service<state::Dashboard>().status(runs_shown); }

}  // namespace

void register_status_commands(Registry& r) { r.add<"status">(&status); }

}  // namespace quorvel::commands
