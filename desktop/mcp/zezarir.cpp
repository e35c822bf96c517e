#include "mcp/zezarir.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/zezarir.hpp"

namespace quorvel::mcp {

namespace zezarir {

QV_JSON_DEFINE(AccountList)
QV_JSON_DEFINE(AccountOwnerArgs)
QV_JSON_DEFINE(NewKeyArgs)
QV_JSON_DEFINE(KeyArgs)

}  // namespace zezarir

namespace {

using namespace zezarir;
namespace socials = quorvel::core::zezarir;

// The publishing service's web application's host, as the descriptions name it.
std::string web_host() {
  std::string_view address = config::zezarir_web;
  if (auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return std::string(address);
}

Task<AccountList> list_zezarir_accounts(Server& server, socials::AccountFilter filter) {
  auto listing = state::zezarir_accounts(*server.state(), std::move(filter));
  QV_CO_TRY(auto accounts, co_await std::move(listing));
  co_return AccountList{std::move(accounts)};
}

}  // namespace

Router zezarir_tool_router() {
  return Router{
      tool("list_zezarir_accounts",
           "Lists the org's social accounts: every account its Zezarir keys reach, once each however many keys "
           "reach it, by name. Each has its `id`, Zezarir's `platformId` (\"linkedin-Xk3pQ9rTzA\"), `platform`, "
           "name, username, picture and profile link, `connectionStatus` (`reconnect_required` when someone must "
           "connect it again on " +
               web_host() +
               "), its `owner` (`{ kind: org }`, `{ kind: member, memberId }`, or null when nobody's) and `keyIds`, "
               "the keys reaching it ([] when none does any more). `filter.platform` (\"linkedin\") and "
               "`filter.key` (a key's id) narrow it.",
           &list_zezarir_accounts),
      unbuilt<AccountOwnerArgs, socials::Account>(
          "set_zezarir_account_owner",
          "Says whose one of the org's accounts is (by its id from list_zezarir_accounts): the org's (`{ kind: org "
          "}`, its page) or a member's (`{ kind: member, memberId }`, their own profile), or nobody's (null). An "
          "admin sets any; a member only takes an account nobody has as their own, or lets theirs go. Returns the "
          "account, with its owner. Only when the user says whose it is."),
  };
}

}  // namespace quorvel::mcp
