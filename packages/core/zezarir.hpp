#pragma once
// The accounts connected to the publishing service, under the service's own member names, and
// the server's record of each social account the organisation's keys reach.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channels.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::zezarir {

struct Connection {
  std::string platform_id;
  std::optional<std::string> display_name;
  std::optional<std::string> username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_url;
  std::optional<std::string> connection_status;

  static constexpr auto describe() {
    return json::record<Connection>(
        "A LinkedIn account connected to Zezarir, to choose which one comments.",
        json::field<&Connection::platform_id>(
            "platformId", "Its id at Zezarir, which comments are published with: \"linkedin-a1b2c3\"."),
        json::field<&Connection::display_name>("displayName"), json::field<&Connection::username>("username"),
        json::field<&Connection::profile_image_url>("profileImageUrl"),
        json::field<&Connection::profile_url>("profileUrl"),
        json::field<&Connection::connection_status>(
            "connectionStatus",
            "\"active\", or \"reconnect_required\" when the user must connect it again at Zezarir: Zezarir's\n"
            "own value, passed on as it gives it."));
  }
};
QV_JSON(Connection);

// One social account that the organisation's keys reach, kept once by the API server however many
// keys reach it.
struct Account {
  std::string id;
  std::string platform_id;
  channels::Platform platform{};
  std::optional<std::string> name;
  std::optional<std::string> username;
  std::optional<std::string> picture_url;
  std::optional<std::string> profile_url;
  std::optional<std::string> connection_status;
  std::optional<channels::Owner> owner;
  std::vector<std::string> key_ids;
  std::int64_t seen_at = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Account>(
               "A social account that the org's Zezarir keys reach.",
               json::field<&Account::id>("id", "The server's id of the account."),
               json::field<&Account::platform_id>("platformId",
                                                  "Its id at Zezarir, what a member's chosen LinkedIn account holds."),
               json::field<&Account::platform>("platform"), json::field<&Account::name>("name"),
               json::field<&Account::username>("username"), json::field<&Account::picture_url>("pictureUrl"),
               json::field<&Account::profile_url>("profileUrl"),
               json::field<&Account::connection_status>("connectionStatus"),
               json::field<&Account::owner>("owner", "Whose it is; null while nobody's."),
               json::field<&Account::key_ids>("keyIds", "The org's keys that reach it, oldest first."),
               json::field<&Account::seen_at>("seenAt", "When a key's sync last saw it, in milliseconds since 1970."),
               json::field<&Account::created_at>("createdAt"), json::field<&Account::updated_at>("updatedAt"))
        .named("ZezarirAccount");
  }
};
QV_JSON(Account);

// GET /zezarir/accounts: other members of the answer are skipped.
struct AccountList {
  std::vector<Account> accounts;
  static constexpr auto describe() {
    return json::record<AccountList>("", json::field<&AccountList::accounts>("accounts"));
  }
};
QV_JSON(AccountList);

// Which accounts to list; each part only when given. The assistant's tool takes it as its whole
// arguments, so it refuses what it does not name.
struct AccountFilter {
  std::optional<channels::Platform> platform;
  std::optional<std::string> key;
  static constexpr auto describe() {
    return json::record<AccountFilter>(
               R"(Which accounts to list. In JSON: `{ "platform": "linkedin", "key": "<key id>" }`.)",
               json::field<&AccountFilter::platform>("platform", R"(Only those on this platform: "linkedin", "twitter"…)"),
               json::field<&AccountFilter::key>("key", "Only those this key reaches, by its id (from list_zezarir_keys)."))
        .closed();
  }
};
QV_JSON(AccountFilter);

// GET /zezarir/connections, in the server's order.
struct Connections {
  std::vector<Connection> connections;
  static constexpr auto describe() {
    return json::record<Connections>("", json::field<&Connections::connections>("connections"));
  }
};
QV_JSON(Connections);

}  // namespace quorvel::core::zezarir
