/*
 * Pins how a voice (its traits, tone and situations) is described, read and written as JSON. Fixed
 * texts stand for the default voice and for a table of inputs paired with what they are read as
 * and written back. A second table pairs faulty inputs with the exact sentence of their refusal.
 * The shared helpers of reads.test.hpp run both tables, so a row holds nothing but an input and
 * its expected outcome. Key order and spacing count, because the comparison is of whole texts.
 */
#include "core/strategy/voice.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "core/strategy/reads.test.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::strategy;
using reads::Case;
using reads::expect_reads;
using reads::read_both;

// The lists default to empty ones but the four tone scales to null, so a scale nobody set stays
// distinct from one set to 0. Many rows below repeat this text with one part changed.
constexpr std::string_view default_voice =
    R"({"traits":[],"tone":{"serious":null,"formal":null,"respectful":null,"matterOfFact":null},"situations":[]})";

// One trait has all three of its texts and the other only the first, so the pinned output shows
// optional texts both present and null. The tone mixes a zero and a negative number with positive
// ones for the same reason.
voice::Voice sample() {
  voice::Voice v;
  v.traits = {{"plain-spoken", "blunt", "The fine is EGP 10,000. Here's how to avoid it."}, {"warm", {}, {}}};
  v.tone = {1, 0, 2, -1};
  v.situations = {{"an outage", "Own it first; no jokes."}};
  return v;
}

// A change to a field's name, order or description in the voice's records is meant to show up here
// as a difference from what is pinned.
TEST(VoiceRecords, pin_their_schemas_and_a_voice_with_every_part) {
  json::Value schemas = {{"Voice", json::schema_for<voice::Voice>()}};
  reads::expect_pinned("voice", schemas, {{"Voice", json::write(sample())}});
  reads::expect_defaults_everywhere(schemas["Voice"]);
  // The descriptions' minus signs are typographic ones; JSON's numbers keep the hyphen-minus.
  const auto& tone = schemas["Voice"]["$defs"]["Tone"];
  EXPECT_EQ(tone["properties"]["serious"]["description"], "Serious (+) or funny (\u2212).");
  // The search is for a part of the description, so the wording around it may change without
  // failing this line.
  EXPECT_NE(tone["description"].get<std::string>().find("each from \u22122 to +2, toward the scale's first word"),
            std::string::npos);
  // The minimum is that of the 8-bit integer holding the scale, not the -2 that the description
  // gives. The range of -2 to +2 is thus advice to whoever fills in the voice, and reading does
  // not enforce it.
  EXPECT_EQ(tone["properties"]["serious"]["minimum"], -128);
}

TEST(VoiceRecords, read_an_empty_object_as_the_default_voice_and_write_every_key) {
  EXPECT_EQ(json::write_text(voice::Voice{}), default_voice);
  // Reading no keys at all must end at the same text as writing a voice built in code, so the two
  // sets of defaults can't drift apart.
  EXPECT_EQ(read_both<voice::Voice>("{}"), default_voice);
}

TEST(VoiceRecords, keep_what_they_read_and_write_it_back) {
  // Each row is an input, then the text expected back. A key left out takes its default: a trait
  // given only isNot gets an empty "is" but a null "example". The tone values 127 and -128 are the
  // ends of the 8-bit range. In the array form places stand for keys, and a short array leaves the
  // rest at their defaults, so [0, 1] sets serious and formal only.
  const Case cases[] = {
      {R"({"tone": {"serious": -1}})",
       R"({"traits":[],"tone":{"serious":-1,"formal":null,"respectful":null,"matterOfFact":null},"situations":[]})"},
      {R"({"traits": [{"isNot": "blunt"}]})",
       R"({"traits":[{"is":"","isNot":"blunt","example":null}],)"
       R"("tone":{"serious":null,"formal":null,"respectful":null,"matterOfFact":null},"situations":[]})"},
      {R"({"traits": [{"is": "warm", "isNot": null}], "tone": {"formal": 5, "respectful": -100, "matterOfFact": null}})",
       R"({"traits":[{"is":"warm","isNot":null,"example":null}],)"
       R"("tone":{"serious":null,"formal":5,"respectful":-100,"matterOfFact":null},"situations":[]})"},
      {R"({"tone": {"serious": 127, "formal": -128}, "situations": [{}]})",
       R"({"traits":[],"tone":{"serious":127,"formal":-128,"respectful":null,"matterOfFact":null},)"
       R"("situations":[{"when":"","how":""}]})"},
      // Texts are kept as they came, blanks and all.
      {R"({"situations": [{"how": "  Own it first.  ", "when": ""}]})",
       R"({"traits":[],"tone":{"serious":null,"formal":null,"respectful":null,"matterOfFact":null},)"
       R"("situations":[{"when":"","how":"  Own it first.  "}]})"},
      // The array form, at every level.
      {R"([[], {"serious": 1}])",
       R"({"traits":[],"tone":{"serious":1,"formal":null,"respectful":null,"matterOfFact":null},"situations":[]})"},
      {R"([[["direct", null, "Do this."]], [0, 1], [["a launch", "Lift it."]]])",
       R"({"traits":[{"is":"direct","isNot":null,"example":"Do this."}],)"
       R"("tone":{"serious":0,"formal":1,"respectful":null,"matterOfFact":null},)"
       R"("situations":[{"when":"a launch","how":"Lift it."}]})"},
  };
  expect_reads<voice::Voice>(cases);
  // Past the limits the descriptions state: a fifth trait and a seventh situation are kept.
  voice::Voice many;
  // Five traits and seven situations are each one more than the descriptions allow.
  many.traits.assign(5, {"t", {}, {}});
  many.situations.assign(7, {"w", "h"});
  auto back = json::read<voice::Voice>(json::write_text(many));
  // Stops the test on a failed read, since the next line takes the value out of the result.
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(*back, many);
}

TEST(VoiceRecords, refuse_the_whole_voice_for_one_fault_anywhere) {
  // Each row is an input with one fault, then the whole sentence expected. 128 and -129 lie one
  // past either end of the range. A number with a point or an exponent is refused even when its
  // value is whole, which is why 1e0 is reported as 1.0. Null is accepted for a tone scale but not
  // for a list, a record or a required text. Unknown and repeated keys are refused at every level
  // tried, and so is an array with more places than the record has fields.
  const Case cases[] = {
      {R"({"tone": {"serious": 128}})", "invalid value: integer `128`, expected i8"},
      {R"({"tone": {"formal": -129}})", "invalid value: integer `-129`, expected i8"},
      {R"({"tone": {"serious": 1.5}})", "invalid type: floating point `1.5`, expected i8"},
      {R"({"tone": {"serious": 1.0}})", "invalid type: floating point `1.0`, expected i8"},
      {R"({"tone": {"serious": 1e0}})", "invalid type: floating point `1.0`, expected i8"},
      {R"({"tone": {"serious": "1"}})", "invalid type: string \"1\", expected i8"},
      {R"({"tone": {"serious": true}})", "invalid type: boolean `true`, expected i8"},
      {R"({"tone": {"serious": [1]}})", "invalid type: sequence, expected i8"},
      {R"({"traits": null})", "invalid type: null, expected a sequence"},
      {R"({"tone": null})", "invalid type: null, expected struct Tone"},
      {R"({"situations": null})", "invalid type: null, expected a sequence"},
      {R"({"traits": [null]})", "invalid type: null, expected struct Trait"},
      {R"({"traits": [{"is": null}]})", "invalid type: null, expected a string"},
      {R"({"situations": [{"when": null}]})", "invalid type: null, expected a string"},
      {R"({"situations": ["an outage"]})", "invalid type: string \"an outage\", expected struct Situation"},
      {"5", "invalid type: integer `5`, expected struct Voice"},
      {R"({"tone": {"serious": 1, "warmth": 0}})",
       "unknown field `warmth`, expected one of `serious`, `formal`, `respectful`, `matterOfFact`"},
      {R"({"situations": [{"when": "a", "how": "b", "why": "c"}]})", "unknown field `why`, expected `when` or `how`"},
      {R"({"traits": [{"is": "a", "is_not": "b"}]})", "unknown field `is_not`, expected one of `is`, `isNot`, `example`"},
      {R"({"traits": [], "pace": "slow"})", "unknown field `pace`, expected one of `traits`, `tone`, `situations`"},
      {R"({"tone": {"serious": 1, "serious": 2}})", "duplicate field `serious`"},
      {R"({"traits": [], "traits": []})", "duplicate field `traits`"},
      {R"([[], {}, [], []])", "invalid length 4, expected fewer elements in array"},
      {R"({"tone": [1, 1, 1, 1, 1]})", "invalid length 5, expected fewer elements in array"},
  };
  expect_reads<voice::Voice>(cases);
}

}  // namespace
