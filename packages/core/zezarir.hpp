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

// How a key stood at its last sync.
enum class KeyStatus : std::uint8_t { working, refused };
constexpr auto describe(KeyStatus) {
  using enum KeyStatus;
  return json::enumeration<KeyStatus>(
      "How a key stood at its last sync: Zezarir took it (`working`), or refused it (`refused`), its\nvalue to be "
      "saved again.",
      json::word(working, "working"), json::word(refused, "refused"));
}
QV_JSON(KeyStatus);

// One of the organisation's keys as the server sends it: never its value, only the server's hint.
struct ZezarirKey {
  std::string id;
  std::string name;
  std::string hint;
  bool publishes = false;
  KeyStatus status{};
  std::optional<std::int64_t> synced_at;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<ZezarirKey>(
        "One of the org's Zezarir keys: never its value, only its hint.\n\n```json\n"
        R"({ "id": "…", "name": "Agency", "hint": "zk_live_4f2a…9c", "publishes": false, "status": "working",)"
        "\n"
        R"(  "syncedAt": 1791000000000, "createdBy": "…", "createdAt": 1791000000000,)"
        "\n"
        R"(  "updatedAt": 1791000000000 })"
        "\n```",
        json::field<&ZezarirKey::id>("id"),
        json::field<&ZezarirKey::name>("name", "What the org calls it: \"Agency\", once per org whatever its case."),
        json::field<&ZezarirKey::hint>("hint", "Its first 12 and last 4 characters, the middle hidden."),
        json::field<&ZezarirKey::publishes>("publishes",
                                            "Whether the org's posts live in its Zezarir: one key of the org's at most."),
        json::field<&ZezarirKey::status>("status", "How it stood at its last sync."),
        json::field<&ZezarirKey::synced_at>("syncedAt",
                                            "When its accounts were last read from Zezarir; null before its first sync."),
        json::field<&ZezarirKey::created_by>("createdBy", "The admin who brought it."),
        json::field<&ZezarirKey::created_at>("createdAt"), json::field<&ZezarirKey::updated_at>("updatedAt"));
  }
};
QV_JSON(ZezarirKey);

// GET /zezarir/keys, in the order the keys were brought.
struct KeyList {
  std::vector<ZezarirKey> keys;
  static constexpr auto describe() {
    return json::record<KeyList>("The org's keys, as list_zezarir_keys returns them.",
                                 json::field<&KeyList::keys>("keys"));
  }
};
QV_JSON(KeyList);

// What bringing a key in answers: the key, and the organisation's keys of the same value.
struct AddedKey {
  ZezarirKey key;
  std::vector<ZezarirKey> same_as;
  static constexpr auto describe() {
    return json::record<AddedKey>(
        "What bringing a key answered: it, and the org's keys of the same value (the same key may be\nbrought twice, "
        "under another name).",
        json::field<&AddedKey::key>("key"), json::field<&AddedKey::same_as>("sameAs"));
  }
};
QV_JSON(AddedKey);

// A change to one key: only the parts set are sent, never as null; nothing set sends {}.
struct KeyChange {
  std::optional<std::string> name;
  std::optional<std::string> key;
  std::optional<bool> publishes;
  static constexpr auto describe() {
    return json::record<KeyChange>(
               "A change to a key, each part left out staying as it was. In JSON: `{ \"name\": \"Agency EU\" }`,\n"
               "`{ \"key\": \"zk_live_4f2a…\" }`, `{ \"publishes\": true }`.",
               json::field<&KeyChange::name>("name", "Its new name.").left_out_when_absent(),
               json::field<&KeyChange::key>("key", "Its new value, in place of the old one.").left_out_when_absent(),
               json::field<&KeyChange::publishes>("publishes",
                                                  "Only true: the org's posts go out through this key from now on.")
                   .left_out_when_absent())
        .closed();
  }
};
QV_JSON(KeyChange);

}  // namespace quorvel::core::zezarir
