#pragma once
// The Zezarir tools: the org's Zezarir keys (never their values) and the social accounts those keys
// reach, each through the same use-case as the page's commands; no tool checks anything of its own.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config.hpp"

#include "core/channel_owners.hpp"
#include "core/json/record.hpp"
#include "core/zezarir.hpp"

namespace quorvel::mcp {

class Router;

namespace zezarir {

namespace json = quorvel::core::json;
using quorvel::core::zezarir::Account;

// A text made at compile time of texts that live as long as the program, so that a field's
// description can name a configured address.
template <const std::string_view&... Parts>
struct Joined {
  static constexpr auto chars = [] {
    std::array<char, (Parts.size() + ... + 0)> out{};
    std::size_t i = 0;
    for (std::string_view part : {Parts...})
      for (char c : part) out[i++] = c;
    return out;
  }();
  static constexpr std::string_view value{chars.data(), chars.size()};
};

inline constexpr std::string_view key_from = "The key itself, as the user gave it from ";
inline constexpr std::string_view key_from_end = " (Settings, then API).";

struct NewKeyArgs {
  std::string name;
  std::string key;
  static constexpr auto describe() {
    return json::record<NewKeyArgs>(
               "", json::field<&NewKeyArgs::name>("name", "What the org calls it, once per org: \"Agency\"."),
               json::field<&NewKeyArgs::key>("key", Joined<key_from, config::zezarir_web, key_from_end>::value))
        .closed();
  }
};
QV_JSON(NewKeyArgs);

struct AccountList {
  std::vector<Account> accounts;
  static constexpr auto describe() {
    return json::record<AccountList>("The org's accounts, as list_zezarir_accounts returns them.",
                                     json::field<&AccountList::accounts>("accounts"));
  }
};
QV_JSON(AccountList);

struct AccountOwnerArgs {
  std::string id;
  std::optional<quorvel::core::channels::Owner> owner;  // none: nobody's
  static constexpr auto describe() {
    return json::record<AccountOwnerArgs>(
               "", json::field<&AccountOwnerArgs::id>("id", "The account's id, from list_zezarir_accounts."),
               json::field<&AccountOwnerArgs::owner>(
                   "owner", "Whose it is: `{ \"kind\": \"org\" }` (the org's own page), `{ \"kind\": \"member\", "
                            "\"memberId\":\n\"…\" }` (a member's own profile, a user id from list_org_members), or "
                            "null for nobody's."))
        .closed();
  }
};
QV_JSON(AccountOwnerArgs);

struct KeyChangeArgs {
  std::string id;
  quorvel::core::zezarir::KeyChange change;
  static constexpr auto describe() {
    return json::record<KeyChangeArgs>(
               "", json::field<&KeyChangeArgs::id>("id", "The key's id, from list_zezarir_keys."),
               json::field<&KeyChangeArgs::change>("change", "What changes; each part left out stays as it was."))
        .closed();
  }
};
QV_JSON(KeyChangeArgs);

struct KeyArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<KeyArgs>("", json::field<&KeyArgs::id>("id", "The key's id, from list_zezarir_keys.")).closed();
  }
};
QV_JSON(KeyArgs);

}  // namespace zezarir

// The Zezarir tools' catalogue.
Router zezarir_tool_router();

}  // namespace quorvel::mcp
