/*
 * Puts two commands into the registry: one bound straight to the agent's install code, the other
 * to a local coroutine that has the app open a guide's address.
 */
#include "commands/all.hpp"

#include "agent/install.hpp"
#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "commands/registry.hpp"

namespace quorvel::commands {

namespace {

Task<void> open_guide(std::shared_ptr<AppState> state, core::agent::Guide guide) {
  // Without an app nothing can open the address, so the command ends here with a sentence for the
  // caller.
  if (!state->app) co_return core::fail("could not open the browser: the window is not ready");
  auto opened = state->app->open_url(agent::install::guide_address(guide));
  if (!opened) co_return core::fail("could not open the browser: " + opened.error().message);
  co_return core::Result<void>();
}

}  // namespace

void register_agent_commands(Registry& registry) {
  registry.add<"claude_code">(&agent::install::claude_code);
  registry.add<"open_guide">(&open_guide);
}

}  // namespace quorvel::commands
