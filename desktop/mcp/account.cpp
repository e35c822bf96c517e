#include "mcp/account.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/account.hpp"
#include "state/members.hpp"
#include "state/status.hpp"

namespace quorvel::mcp::account {

QV_JSON_DEFINE(AccountView)
QV_JSON_DEFINE(PictureArgs)
QV_JSON_DEFINE(OrgArgs)

Task<quorvel::state::Status> get_status(Server& server) { return server.state()->dashboard->status(20); }

Task<AccountView> get_account(Server& server) {
  auto asked = server.state()->account->standing();
  QV_CO_TRY(auto standing, co_await std::move(asked));
  co_return AccountView{std::move(standing)};
}

Task<MemberList> list_org_members(Server& server, OrgArgs args) {
  auto listed = server.state()->members->list(std::move(args.org_id));
  QV_CO_TRY(auto members, co_await std::move(listed));
  co_return MemberList{std::move(members)};
}

Task<User> update_account(Server& server, AccountChange change) {
  return server.state()->account->update(std::move(change));
}

Task<User> set_picture(Server& server, PictureArgs args) {
  return server.state()->account->set_picture(args.path, quorvel::state::Account::PictureAsker::assistant);
}

}  // namespace quorvel::mcp::account
