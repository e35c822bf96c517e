#include "commands/all.hpp"

#include "app_state.hpp"
#include "move/move.hpp"
#include "commands/registry.hpp"

namespace quorvel::commands {

namespace {

BackupReport backup_command(std::shared_ptr<AppState> state) {
  if (!state->data_move) return BackupReport{false, MoveStatus::of(MoveStatus::State::done), {}};
  return state->data_move->first->answer();
}

// Answers at once; the job's progress shows only through `backup`.
Task<void> back_up_command(std::shared_ptr<AppState> state) {
  QV_CO_CHECK(move::require_org(state->cloud.get()));
  move::start(co_await asio::this_coro::executor, state->move_job());
  co_return quorvel::core::Result<void>{};
}

}  // namespace

void register_move_commands(Registry& registry) {
  registry.add<"backup">(&backup_command);
  registry.add<"back_up">(&back_up_command);
}

}  // namespace quorvel::commands
