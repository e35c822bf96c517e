#pragma once
// The account tools: who is signed in on this device, the user's name and picture, the members of
// one of their organisations, and the monitor's status. The records are the page's (core/account,
// state/status); the tools reach the use-cases the window's commands reach.

#include <string>

#include "core/account.hpp"
#include "core/json/record.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {
struct Status;
}

namespace quorvel::mcp {
class Server;
}

namespace quorvel::mcp::account {

namespace json = quorvel::core::json;
using quorvel::core::account::AccountChange;
using quorvel::core::account::Standing;
using quorvel::core::account::User;
using MemberList = quorvel::core::account::Members;

struct AccountView {
  Standing account;
  static constexpr auto describe() { return json::record<AccountView>("", json::field<&AccountView::account>("account")); }
};
QV_JSON(AccountView);

struct PictureArgs {
  std::string path;
  static constexpr auto describe() {
    return json::record<PictureArgs>(
               "", json::field<&PictureArgs::path>(
                       "path", R"(The image's full path on this computer: "/home/maya/Pictures/portrait.jpg".)"))
        .closed();
  }
};
QV_JSON(PictureArgs);

struct OrgArgs {
  std::string org_id;
  static constexpr auto describe() {
    return json::record<OrgArgs>("", json::field<&OrgArgs::org_id>("orgId", "The org's id, from get_account's `orgs`."))
        .closed();
  }
};
QV_JSON(OrgArgs);

// The status the window's dashboard shows, with the latest 20 runs.
Task<quorvel::state::Status> get_status(Server& server);

}  // namespace quorvel::mcp::account
