#pragma once
// The social networks a channel of the publishing service can be on.

#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace quorvel::core::channels
