#pragma once
// The organisation's channels: its connections at the publishing service, the social networks they
// are on, and whose each one is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_owners.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::channels {

enum class Platform : std::uint8_t {
  linkedin,
  twitter,  // the network X
  threads,
  bluesky,
  mastodon,
  instagram,
  facebook,
  tiktok,
  youtube,
  pinterest,
  telegram,
};
constexpr auto describe(Platform) {
  using enum Platform;
  return json::enumeration<Platform>(
      "", json::word(linkedin, "linkedin"), json::word(twitter, "twitter"), json::word(threads, "threads"),
      json::word(bluesky, "bluesky"), json::word(mastodon, "mastodon"), json::word(instagram, "instagram"),
      json::word(facebook, "facebook"), json::word(tiktok, "tiktok"), json::word(youtube, "youtube"),
      json::word(pinterest, "pinterest"), json::word(telegram, "telegram"));
}
QV_JSON(Platform);

// The platform of a channel, read from its id at the publishing service: the platform's word, a
// hyphen and a non-empty account id. None for an id the program does not post on.
constexpr std::optional<Platform> from_zezarir_id(std::string_view id) {
  auto hyphen = id.find('-');
  if (hyphen == std::string_view::npos || hyphen + 1 == id.size()) return std::nullopt;
  return json::from_word<Platform>(id.substr(0, hyphen));
}

// One of the organisation's channels as the server lists it.
struct Channel {
  Platform platform{};
  std::string platform_id;
  std::optional<std::string> display_name;
  std::optional<std::string> username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_url;
  std::optional<std::string> connection_status;
  std::optional<Owner> owner;

  static constexpr auto describe() {
    return json::record<Channel>(
        "One of the org's channels: its connection at Zezarir, the network it is on and whose it is.\n\n```json\n"
        R"({ "platform": "linkedin", "platformId": "linkedin-…", "displayName": "Veskand", "username": "veskand",)"
        "\n"
        R"(  "profileImageUrl": null, "profileUrl": null, "connectionStatus": "active", "owner": { "kind": "org" } })"
        "\n```",
        json::field<&Channel::platform>("platform", "The network it is on."),
        json::field<&Channel::platform_id>("platformId",
                                           "Its id at Zezarir: the platform, a hyphen and the account's id there."),
        json::field<&Channel::display_name>("displayName", "Its name."),
        json::field<&Channel::username>("username", "Its user name."),
        json::field<&Channel::profile_image_url>("profileImageUrl", "Its picture's address."),
        json::field<&Channel::profile_url>("profileUrl", "Its profile's address."),
        json::field<&Channel::connection_status>(
            "connectionStatus",
            "Zezarir's own word for the connection, passed on unchanged: \"active\", or \"reconnect_required\" "
            "when it must be connected again."),
        json::field<&Channel::owner>("owner", "Whose it is; `None` until someone in the org says."));
  }
};
QV_JSON(Channel);

// GET /channels, in the server's order.
struct Channels {
  std::vector<Channel> channels;
  static constexpr auto describe() {
    return json::record<Channels>("The org's channels.", json::field<&Channels::channels>("channels"));
  }
};
QV_JSON(Channels);

}  // namespace quorvel::core::channels
