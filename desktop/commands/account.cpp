#include "commands/account.hpp"

#include <nlohmann/json.hpp>

#include "app_handle.hpp"
#include "app_state.hpp"
#include "connection/cloud.hpp"
#include "commands/registry.hpp"
#include "core/json/codec.hpp"
#include "models/account.hpp"
#include "remote/http/api_error.hpp"
#include "state/account.hpp"

namespace quorvel::commands {

namespace {

using json = nlohmann::ordered_json;
using quorvel::core::fail;
using quorvel::core::Result;
using State = std::shared_ptr<AppState>;

Task<account::Signed> sign_in(State s, std::string email, std::string password) {
  return s->sign_in(std::move(email), std::move(password));
}
Task<void> sign_out(State s) { return s->sign_out(); }

Task<account::Standing> account_standing(State s) {
  if (!s->cloud) co_return account::Standing(account::SignedOut{});
  co_return co_await account::standing(*s->cloud);
}

Task<cloud::User> update_account(State s, cloud::AccountChange change) {
  return s->update_account(std::move(change));
}
Task<void> change_password(State s, std::string current, std::string password) {
  return s->change_password(std::move(current), std::move(password));
}
Task<std::vector<account::Session>> sessions(State s) { return s->sessions(); }
Task<void> end_session(State s, std::string id) { return s->end_session(std::move(id)); }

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

Task<std::optional<cloud::User>> pick_picture(State s) {
  if (!s->app) co_return std::optional<cloud::User>();
  OpenDialog dialog{"Choose your picture", {{"Images", {"*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp"}}}, false, false};
  auto chosen = co_await s->app->choose(std::move(dialog));
  // Dismissed: nothing is read and nothing is sent.
  if (!chosen || chosen->empty()) co_return std::optional<cloud::User>();
  auto path = local_path(chosen->front());
  if (!path.ok()) co_return fail(std::move(path).error());
  QV_CO_TRY(auto user, co_await s->set_picture(std::move(path).value()));
  co_return std::optional<cloud::User>(std::move(user));
}

Task<std::vector<cloud::Member>> org_members(State s, std::string org) {
  if (!s->cloud) co_return fail(std::string(cloud::sentences::signed_out));
  co_return co_await account::members(*s->cloud, std::move(org));
}
Task<void> set_member_role(State s, std::string org, std::string user, cloud::Role role) {
  return s->set_member_role(std::move(org), std::move(user), role);
}
Task<void> remove_member(State s, std::string org, std::string user) {
  return s->remove_member(std::move(org), std::move(user));
}
Task<cloud::Made> invite(State s, std::string org, std::string email, cloud::Role role) {
  return s->invite(std::move(org), std::move(email), role);
}
Task<std::vector<account::Invitation>> org_invitations(State s, std::string org) {
  return s->org_invitations(std::move(org));
}
Task<void> revoke_invitation(State s, std::string org, std::string id) {
  return s->revoke_invitation(std::move(org), std::move(id));
}
Task<account::Invited> look_up_invitation(State s, std::string code) {
  return s->look_up_invitation(std::move(code));
}
Task<account::Signed> accept_invitation(State s, std::string code, std::string password) {
  return s->accept_invitation(std::move(code), std::move(password));
}
Task<account::Signed> join_org(State s, std::string code) { return s->join_org(std::move(code)); }
Task<account::Signed> create_org(State s, std::string name) { return s->create_org(std::move(name)); }
Task<account::Signed> switch_org(State s, std::string org) { return s->switch_org(std::move(org)); }

}  // namespace

void register_account_commands(Registry& r) {
  r.add<"sign_in">(&sign_in);
  r.add<"sign_out">(&sign_out);
  r.add<"account">(&account_standing);
  r.add<"update_account">(&update_account);
  r.add<"change_password">(&change_password);
  r.add<"sessions">(&sessions);
  r.add<"end_session">(&end_session);
  r.add<"pick_picture">(&pick_picture);
  r.add<"org_members">(&org_members);
  r.add<"set_member_role">(&set_member_role);
  r.add<"remove_member">(&remove_member);
  r.add<"invite">(&invite);
  r.add<"org_invitations">(&org_invitations);
  r.add<"revoke_invitation">(&revoke_invitation);
  r.add<"look_up_invitation">(&look_up_invitation);
  r.add<"accept_invitation">(&accept_invitation);
  r.add<"join_org">(&join_org);
  r.add<"create_org">(&create_org);
  r.add<"switch_org">(&switch_org);
}

}  // namespace quorvel::commands
