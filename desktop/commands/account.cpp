#include "commands/account.hpp"

#include <cctype>

#include "app_handle.hpp"
#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/account.hpp"

namespace quorvel::commands {

namespace {

using quorvel::core::fail;
using quorvel::core::Result;

// A file URL names a local file only when its host is empty or this machine.
Result<std::filesystem::path> local_path(const std::filesystem::path& chosen) {
  const std::string text = chosen.string();
  if (!text.starts_with("file://")) return chosen;
  auto rest = std::string_view(text).substr(7);
  auto slash = rest.find('/');
  auto host = rest.substr(0, slash);
  if (slash == std::string_view::npos || (!host.empty() && host != "localhost"))
    return fail("could not use that file: URL is not a valid path");
  std::string path;
  auto tail = rest.substr(slash);
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == '%' && i + 2 < tail.size() && std::isxdigit(static_cast<unsigned char>(tail[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(tail[i + 2]))) {
      path.push_back(static_cast<char>(std::stoi(std::string(tail.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(tail[i]);
    }
  }
  return std::filesystem::path(path);
}

// The picture dialog, then the picture; dismissed, it answers null and sends nothing.
Task<std::optional<core::account::User>> pick_picture(std::shared_ptr<AppState> state) {
  if (!state->app) co_return std::nullopt;
  OpenDialog dialog{"Choose your picture", {{"Images", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp"}}}, false, false};
  auto chosen = co_await state->app->choose(std::move(dialog));
  if (!chosen || chosen->empty()) co_return std::nullopt;
  QV_CO_TRY(auto path, local_path(chosen->front()));
  QV_CO_TRY(auto user, co_await state->account->set_picture(std::move(path)));
  co_return std::optional(std::move(user));
}

}  // namespace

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
