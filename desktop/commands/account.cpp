/*
 * Binds the account command names to their handlers. Nearly all go straight to state::Account;
 * pick_picture is a function of its own because it has to open a dialog before the service is
 * called.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "commands/registry.hpp"
#include "state/account.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::fail;

// The picture dialog, then the picture; dismissed, it answers null and sends nothing.
Task<std::optional<core::account::User>> pick_picture(std::shared_ptr<AppState> state) {
  // Without an application handle there is no dialog to show, which counts as dismissed.
  if (!state->app) co_return std::nullopt;
  OpenDialog dialog{"Choose your picture", {{"Images", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp"}}}, false, false};
  auto chosen = co_await state->app->choose(std::move(dialog));
  // No answer and an empty choice both mean that nothing was picked.
  if (!chosen || chosen->empty()) co_return std::nullopt;
  auto& entry = chosen->front();
  // A chosen entry can itself be a failure, such as a location with no local path, and its reason
  // is passed on.
  if (!entry) co_return fail("could not use that file: " + entry.error().message);
  QV_CO_TRY(auto user, co_await state->service<state::Account>().set_picture(std::move(*entry)));
  co_return std::optional(std::move(user));
}

}  // namespace

// The names are what callers send, so renaming one breaks them even though this still compiles.
void register_account_commands(Registry& r) {
  r.add<"sign_in">(&state::Account::sign_in);
  r.add<"sign_out">(&state::Account::sign_out);
  r.add<"account">(&state::Account::standing);
  r.add<"update_account">(&state::Account::update);
  r.add<"change_password">(&state::Account::change_password);
  r.add<"sessions">(&state::Account::sessions);
  r.add<"end_session">(&state::Account::end_session);
  r.add<"pick_picture">(&pick_picture);
  r.add<"look_up_invitation">(&state::Account::look_up_invitation);
  r.add<"accept_invitation">(&state::Account::accept_invitation);
  r.add<"join_org">(&state::Account::join_org);
  r.add<"create_org">(&state::Account::create_org);
  r.add<"switch_org">(&state::Account::switch_org);
}

}  // namespace quorvel::commands
