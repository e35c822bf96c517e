/*
 * Defines the records that say how a text should sound, along with their JSON form. Voice combines
 * a list of traits, one tone and a list of situations, and comes last because it uses the other
 * three. Each field has a default, so a missing key reads as an empty string, an empty list or no
 * value, and an empty object is a valid voice. The records are closed, so a key they do not list
 * is refused.
 */
#pragma once
// How a strategy's texts sound. The limits in the descriptions (traits, situations, the −2 to +2
// scales) guide whoever fills a strategy; the reader takes any count and any scale that fits i8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::strategy::voice {

// Only `is` is a plain string: when missing it reads as empty, while the other two become unset. A
// trait with no content is therefore accepted.
struct Trait {
  std::string is;
  std::optional<std::string> is_not;
  std::optional<std::string> example;

  friend bool operator==(const Trait&, const Trait&) = default;
  static constexpr auto describe() {
    return json::record<Trait>("A trait, as what it is and is not, shown on a real sentence. In JSON:\n"
                               "\n"
                               "```json\n"
                               R"({ "is": "plain-spoken", "isNot": "blunt", "example": "The fine is EGP 10,000. Here's how to avoid it." })"
                               "\n"
                               "```",
                               json::field<&Trait::is>("is").or_default(),
                               json::field<&Trait::is_not>("isNot").or_default(),
                               json::field<&Trait::example>("example").or_default())
        .closed();
  }
};
QV_JSON(Trait);

// Each scale leans toward its first word when positive, its second when negative.
struct Tone {
  // 0 is a set value, the middle of the scale, and differs from unset. Eight signed bits hold −128
  // to 127, so 5 is read although the description stops at +2, and 128 is refused.
  std::optional<std::int8_t> serious;
  std::optional<std::int8_t> formal;
  std::optional<std::int8_t> respectful;
  std::optional<std::int8_t> matter_of_fact;

  friend bool operator==(const Tone&, const Tone&) = default;
  // Field order also fixes the array form: `[1, 0]` sets `serious` and `formal` and leaves the
  // other two unset.
  static constexpr auto describe() {
    return json::record<Tone>(
               "The tone on four scales, each from −2 to +2, toward the scale's first word when positive:\n"
               "`serious` +2 is the most serious and −2 the most funny. A scale not set has no value. In JSON:\n"
               R"(`{ "serious": 1, "formal": 0, "respectful": 1, "matterOfFact": 1 }`)",
               json::field<&Tone::serious>("serious", "Serious (+) or funny (−).").or_default(),
               json::field<&Tone::formal>("formal", "Formal (+) or casual (−).").or_default(),
               json::field<&Tone::respectful>("respectful", "Respectful (+) or irreverent (−).").or_default(),
               json::field<&Tone::matter_of_fact>("matterOfFact", "Matter-of-fact (+) or enthusiastic (−).")
                   .or_default())
        .closed();
  }
};
QV_JSON(Tone);

// Neither member is optional, so null is refused for both, while a missing one reads as empty.
struct Situation {
  std::string when;
  std::string how;

  friend bool operator==(const Situation&, const Situation&) = default;
  static constexpr auto describe() {
    return json::record<Situation>("How the tone shifts in a situation. In JSON:\n"
                                   R"(`{ "when": "an outage", "how": "Own it first; no jokes." }`.)",
                                   json::field<&Situation::when>("when").or_default(),
                                   json::field<&Situation::how>("how").or_default())
        .closed();
  }
};
QV_JSON(Situation);

struct Voice {
  std::vector<Trait> traits;
  // Held directly, so a voice without a `tone` gets four unset scales, and `"tone": null` is
  // refused.
  Tone tone;
  std::vector<Situation> situations;

  friend bool operator==(const Voice&, const Voice&) = default;
  static constexpr auto describe() {
    return json::record<Voice>(
               "How a strategy sounds: its traits, its tone, and how the tone shifts.",
               json::field<&Voice::traits>("traits", "Up to 4 for the org, 3 for a member.").or_default(),
               json::field<&Voice::tone>("tone").or_default(),
               json::field<&Voice::situations>("situations", "Up to 6.").or_default())
        .closed();
  }
};
QV_JSON(Voice);

}  // namespace quorvel::core::strategy::voice
