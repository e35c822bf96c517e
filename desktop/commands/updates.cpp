/*
 * Lets the page check for a release and install it: a command wrapper takes the shared AppState,
 * refuses when it holds no updates, and otherwise awaits the function that calls the updater and
 * turns its error into a sentence.
 */
#include "commands/updates.hpp"
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "updates/checker.hpp"

namespace quorvel::commands {

Task<updates::Update> check_for_update(updates::Updates& u) {
  auto checked = co_await updates::check(u);
  if (!checked) co_return quorvel::core::fail(updates::error_text(checked.error()));
  co_return *checked;
}

Task<void> install_update(updates::Updates& u) {
  auto done = co_await updates::install_on_request(u);
  if (!done) co_return quorvel::core::fail(updates::error_text(done.error()));
  co_return quorvel::core::Result<void>{};
}

namespace {

constexpr const char* no_updates = "Updates are not set up in this run.";

// Taking the pointer by value keeps the state alive in the coroutine's frame while the check is
// awaited; `updates` is tested first because it is dereferenced next.
Task<updates::Update> check_for_update_command(std::shared_ptr<AppState> state) {
  if (!state->updates) co_return quorvel::core::fail(no_updates);
  co_return co_await check_for_update(*state->updates);
}

Task<void> install_update_command(std::shared_ptr<AppState> state) {
  if (!state->updates) co_return quorvel::core::fail(no_updates);
  co_return co_await install_update(*state->updates);
}

}  // namespace

void register_updates_commands(Registry& registry) {
  registry.add<"check_for_update">(&check_for_update_command);
  registry.add<"install_update">(&install_update_command);
}

}  // namespace quorvel::commands
