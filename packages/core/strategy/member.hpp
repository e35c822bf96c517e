#pragma once
// A member's own strategy document, on top of the organisation's: who they are, why they post,
// which of the organisation's pillars they speak to, pillars, voice, style and examples of their own.
//
// Read and written by the same rules as the organisation's document (core/strategy/org.hpp): every
// field may be left out, an array of the fields' values stands for the record, and the limits the
// descriptions state are never enforced here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/strategy/examples.hpp"
#include "core/strategy/pillars.hpp"
#include "core/strategy/style.hpp"
#include "core/strategy/voice.hpp"

namespace quorvel::core::strategy::member {

// Why a member posts.
enum class Aim : std::uint8_t { thought_leadership, hiring, sales, community };
constexpr auto describe(Aim) {
  using enum Aim;
  return json::enumeration<Aim>("", json::word(thought_leadership, "thought-leadership"), json::word(hiring, "hiring"),
                                json::word(sales, "sales"), json::word(community, "community"));
}
QV_JSON(Aim);

// Something a writer may state about the member: their side of the rule that proof points are the
// only facts stated.
struct Fact {
  std::string text;
  std::optional<std::string> source;  // where it comes from in their knowledge, kept as given

  friend bool operator==(const Fact&, const Fact&) = default;
  static constexpr auto describe() {
    return json::record<Fact>(
               "A fact about a member, and where it comes from in their knowledge. In JSON:\n"
               "`{ \"text\": \"12 years at a Big Four firm, in Cairo\", \"source\": \"files/cv.pdf\" }`.",
               json::field<&Fact::text>("text").or_default(), json::field<&Fact::source>("source").or_default())
        .closed();
  }
};
QV_JSON(Fact);

// One of the organisation's pillars, by id (never checked against the organisation's document).
struct Pick {
  std::string id;
  std::optional<std::uint8_t> share;  // percent; nothing checks that shares add up

  friend bool operator==(const Pick&, const Pick&) = default;
  static constexpr auto describe() {
    return json::record<Pick>(
               "One of the org's pillars a member speaks to, by its id, with their share of it, in %. In JSON:\n"
               "`{ \"id\": \"fear\", \"share\": 50 }`.",
               json::field<&Pick::id>("id").or_default(), json::field<&Pick::share>("share").or_default())
        .closed();
  }
};
QV_JSON(Pick);

struct MemberStrategy {
  std::optional<std::string> role;
  std::vector<std::string> expertise;
  std::vector<Fact> facts;
  std::vector<Aim> goals;
  std::vector<Pick> org_pillars;
  std::vector<pillars::Pillar> pillars;
  voice::Voice voice;
  style::Style style;
  std::vector<examples::Example> examples;
  std::optional<std::string> instructions;

  friend bool operator==(const MemberStrategy&, const MemberStrategy&) = default;
  static constexpr auto describe() {
    return json::record<MemberStrategy>(
               "A member's own strategy. In JSON:\n"
               "\n"
               "```json\n"
               "{ \"role\": \"Head of Payroll Compliance\", \"expertise\": [\"Egyptian labour law\"],\n"
               "  \"goals\": [\"thought-leadership\"], \"orgPillars\": [{ \"id\": \"fear\", \"share\": 70 }],\n"
               "  \"voice\": { \"tone\": { \"serious\": -1 } }, \"instructions\": \"Write as me, in first person.\" }\n"
               "```",
               json::field<&MemberStrategy::role>("role", "\"Head of Payroll Compliance\".").or_default(),
               json::field<&MemberStrategy::expertise>("expertise", "What they know best, up to 5.").or_default(),
               json::field<&MemberStrategy::facts>(
                   "facts", "What may be said about them, up to 20: their side of `noInventedFacts`.")
                   .or_default(),
               json::field<&MemberStrategy::goals>("goals", "Why they post.").or_default(),
               json::field<&MemberStrategy::org_pillars>(
                   "orgPillars", "The org's pillars they speak to, each with their own share if they gave one.")
                   .or_default(),
               json::field<&MemberStrategy::pillars>("pillars", "Their own pillars, up to 3.").or_default(),
               json::field<&MemberStrategy::voice>("voice").or_default(),
               json::field<&MemberStrategy::style>("style").or_default(),
               json::field<&MemberStrategy::examples>("examples", "Up to 10.").or_default(),
               json::field<&MemberStrategy::instructions>(
                   "instructions",
                   "Anything else, in free text, as the instructions they kept before (`member_settings`).")
                   .or_default())
        .closed();
  }
};
QV_JSON(MemberStrategy);

}  // namespace quorvel::core::strategy::member
