#pragma once
// The account tools' records: who is signed in on this device, the user's picture and the members
// of one of their organisations. The account's own records are the page's (core/account).

#include <string>

#include "core/account.hpp"
#include "core/json/record.hpp"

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

}  // namespace quorvel::mcp::account
