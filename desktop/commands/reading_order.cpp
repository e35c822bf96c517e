#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "differ/progress.hpp"

namespace quorvel::commands {

namespace {

// Answered at once from memory: the progress is replaced, never awaited.
std::optional<differ::Progress> diff_progress(std::shared_ptr<AppState> state) {
  if (!state->diff_slot) return std::nullopt;
  return differ::progress::current(*state->diff_slot);
}

}  // namespace

void register_reading_order_commands(Registry& registry) { registry.add<"diff_progress">(&diff_progress); }

}  // namespace quorvel::commands
