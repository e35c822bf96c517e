/*
 * Holds a pillar as plain data and gives each of its types a constexpr describe that ties members
 * and enumerators to JSON names. Reading is lenient about content and strict about form: every
 * field may be left out and then takes its default, but an unknown key or a wrong type refuses the
 * pillar. Purpose and Format accept only the words listed for them.
 */
#pragma once
// A theme the organisation, or a member, posts about. The rules its descriptions state (unique ids,
// ten topics, shares adding up to 100) are the server's to enforce on publishing; a draft may break
// them, so every value that reads is kept as it came.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::strategy::pillars {

// The one aim a pillar's posts serve.
enum class Purpose : std::uint8_t { awareness, trust, demand, hiring, community };
constexpr auto describe(Purpose) {
  using enum Purpose;
  // An enumerator is known to JSON only by the word listed here, matched with its case: "trust"
  // reads, while "Trust" is refused with a message naming the words in this order.
  return json::enumeration<Purpose>("", json::word(awareness, "awareness"), json::word(trust, "trust"),
                                    json::word(demand, "demand"), json::word(hiring, "hiring"),
                                    json::word(community, "community"));
}
QV_JSON(Purpose);

enum class Format : std::uint8_t { text, image, video, document };
constexpr auto describe(Format) {
  using enum Format;
  return json::enumeration<Format>("", json::word(text, "text"), json::word(image, "image"),
                                   json::word(video, "video"), json::word(document, "document"));
}
QV_JSON(Format);

struct Pillar {
  std::string id;
  std::string name;
  std::optional<std::string> about;
  std::vector<std::string> audience_ids;
  std::optional<Purpose> goal;
  // The byte's range is the only limit on reading: 150 and 255 are kept, 256 and -1 are refused.
  // An empty optional means no share was given, which differs from 0 and is written as null.
  std::optional<std::uint8_t> share;
  std::vector<std::string> topics;
  std::vector<Format> formats;

  friend bool operator==(const Pillar&, const Pillar&) = default;
  static constexpr auto describe() {
    // The fields stand in the members' order, which is also the order of the array form. A test
    // reads the JSON example back and compares it with its sample pillar, so change the two
    // together.
    return json::record<Pillar>(
               "A theme the org, or a member, posts about. In JSON:\n"
               "\n"
               "```json\n"
               R"({ "id": "fear", "name": "Payroll without fear", "about": "The rules, deadlines and fines, made plain.",)"
               "\n"
               R"(  "audienceIds": ["founders"], "goal": "trust", "share": 40,)"
               "\n"
               R"(  "topics": ["social insurance changes in 2027"],)"
               "\n"
               R"(  "formats": ["text", "document"] })"
               "\n"
               "```",
               json::field<&Pillar::id>("id", "Unique in its strategy, for examples and members to name it by.")
                   .or_default(),
               json::field<&Pillar::name>("name").or_default(), json::field<&Pillar::about>("about").or_default(),
               json::field<&Pillar::audience_ids>("audienceIds", "The org's audiences it is for.").or_default(),
               json::field<&Pillar::goal>("goal").or_default(),
               json::field<&Pillar::share>("share",
                                           "Its target share of posts, in %: the shares given add up to 100 at most, "
                                           "and to exactly\n100 once every pillar has one.")
                   .or_default(),
               json::field<&Pillar::topics>("topics", "Up to 10.").or_default(),
               json::field<&Pillar::formats>("formats").or_default())
        .closed();
  }
};
QV_JSON(Pillar);

}  // namespace quorvel::core::strategy::pillars
