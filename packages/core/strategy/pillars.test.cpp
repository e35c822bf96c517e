/*
 * Checks how the pillar and example records read and write JSON: goldens for schemas and full
 * samples, then tables of texts to keep and texts to refuse. Each table goes through expect_reads,
 * which tries a row both as text and as a parsed value and compares the result with the record
 * written in full or with the refusal's message. The two records differ in what they demand: a
 * pillar may leave out every field, while an example must give verdict and why.
 */
#include "core/strategy/pillars.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/json/codec.hpp"
#include "core/strategy/examples.hpp"
#include "core/strategy/reads.test.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::strategy;
using reads::Case;
using reads::expect_reads;
using reads::read_both;

// Shared by the writer's check and both empty reads. An unset share or goal is null, not 0 or the
// first enumerator.
constexpr std::string_view empty_pillar =
    R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":null,"topics":[],"formats":[]})";

// Filled by position in the members' order, with the same values as the JSON example in Pillar's
// description.
pillars::Pillar sample_pillar() {
  return {"fear",
          "Payroll without fear",
          "The rules, deadlines and fines, made plain.",
          {"founders"},
          pillars::Purpose::trust,
          40,
          {"social insurance changes in 2027"},
          {pillars::Format::text, pillars::Format::document}};
}

TEST(PillarRecords, pin_their_schemas_and_a_pillar_with_every_field) {
  json::Value schemas = {{"Pillar", json::schema_for<pillars::Pillar>()}};
  reads::expect_pinned("pillars", schemas, {{"Pillar", json::write(sample_pillar())}});
  reads::expect_defaults_everywhere(schemas["Pillar"]);
  // The example in the description is the sample, so it reads as one.
  auto description = schemas["Pillar"]["description"].get<std::string>();
  auto fence = description.find("```json\n");
  // Without this stop a missing fence would leave npos in the arithmetic below, which would wrap
  // around and cut out a meaningless piece.
  ASSERT_NE(fence, std::string::npos);
  // The opening fence is 8 characters long: three backticks, json and a newline. With it at 50 and
  // the closing one at 250, the example starts at 58 and is 250 - 50 - 8 = 192 characters long.
  auto shown = description.substr(fence + 8, description.rfind("\n```") - fence - 8);
  auto read = json::read<pillars::Pillar>(shown);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, sample_pillar());
}

TEST(PillarRecords, read_an_empty_object_as_an_empty_pillar_and_write_every_key) {
  EXPECT_EQ(json::write_text(pillars::Pillar{}), empty_pillar);
  EXPECT_EQ(read_both<pillars::Pillar>("{}"), empty_pillar);
  EXPECT_EQ(read_both<pillars::Pillar>("[]"), empty_pillar);
}

TEST(PillarRecords, keep_what_they_read_and_write_it_back) {
  // The rows hold values that go past the descriptions' rules or that nothing checks: shares over
  // 100, a format given twice, eleven topics, an audience id of nobody. In the array row six
  // values fill id to share, where 0 stays 0 rather than null, and topics and formats take their
  // defaults.
  const Case cases[] = {
      {R"({"share": 255})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":255,"topics":[],"formats":[]})"},
      {R"({"share": 150, "about": null, "goal": null})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":null,"share":150,"topics":[],"formats":[]})"},
      {R"({"share": null, "formats": ["text", "text", "video"], "goal": "community"})",
       R"({"id":"","name":"","about":null,"audienceIds":[],"goal":"community","share":null,"topics":[],)"
       R"("formats":["text","text","video"]})"},
      {R"({"topics": ["1","2","3","4","5","6","7","8","9","10","11"], "id": "x", "audienceIds": ["nobody"]})",
       R"({"id":"x","name":"","about":null,"audienceIds":["nobody"],"goal":null,"share":null,)"
       R"("topics":["1","2","3","4","5","6","7","8","9","10","11"],"formats":[]})"},
      {R"(["fear", "Payroll", "Fines.", [], "demand", 0])",
       R"({"id":"fear","name":"Payroll","about":"Fines.","audienceIds":[],"goal":"demand","share":0,"topics":[],)"
       R"("formats":[]})"},
  };
  expect_reads<pillars::Pillar>(cases);
  // Two pillars with one id and shares past 100 are a draft's business, not the reader's.
  constexpr std::string_view two = R"([{"id":"a","share":90},{"id":"a","share":40}])";
  // This list is read from text only. Its shares add up to 130 and its ids are equal, yet nothing
  // is merged or refused.
  auto both = json::read_any<std::vector<pillars::Pillar>>(two);
  ASSERT_TRUE(both) << both.error().message;
  EXPECT_EQ(both->size(), 2u);
  EXPECT_EQ(json::write_any_text(*both),
            R"([{"id":"a","name":"","about":null,"audienceIds":[],"goal":null,"share":90,"topics":[],"formats":[]},)"
            R"({"id":"a","name":"","about":null,"audienceIds":[],"goal":null,"share":40,"topics":[],"formats":[]}])");
}

TEST(PillarRecords, refuse_the_whole_pillar_for_one_fault) {
  // 255 is the last share that reads, so 256 is the first one too large. A number written with a
  // fraction is refused even when its value is whole, as in 40.0. The nine-value array has a
  // fitting value for each of the eight fields, so only its length is at fault.
  const Case cases[] = {
      {R"({"share": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"share": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"share": 40.5})", "invalid type: floating point `40.5`, expected u8"},
      {R"({"share": 40.0})", "invalid type: floating point `40.0`, expected u8"},
      {R"({"share": "40"})", "invalid type: string \"40\", expected u8"},
      {R"({"goal": "Trust"})",
       "unknown variant `Trust`, expected one of `awareness`, `trust`, `demand`, `hiring`, `community`"},
      {R"({"formats": ["text", "carousel"]})",
       "unknown variant `carousel`, expected one of `text`, `image`, `video`, `document`"},
      {R"({"formats": null})", "invalid type: null, expected a sequence"},
      {R"({"audienceIds": null})", "invalid type: null, expected a sequence"},
      {R"({"topics": [null]})", "invalid type: null, expected a string"},
      {R"({"id": null})", "invalid type: null, expected a string"},
      {R"({"name": 7})", "invalid type: integer `7`, expected a string"},
      {R"({"id": "a", "weight": null})",
       "unknown field `weight`, expected one of `id`, `name`, `about`, `audienceIds`, `goal`, `share`, `topics`, "
       "`formats`"},
      {R"({"id": "a", "id": "b"})", "duplicate field `id`"},
      {R"(["", "", null, [], null, null, [], [], null])", "invalid length 9, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Pillar"},
  };
  expect_reads<pillars::Pillar>(cases);
}

TEST(ExampleRecords, pin_their_schemas_and_an_example_with_every_field) {
  json::Value schemas = {{"Example", json::schema_for<examples::Example>()}};
  examples::Example sample{"ref-1", "One fine, one fix.", examples::Verdict::bad, "fear",
                           "It names the fine but not the fix."};
  reads::expect_pinned("examples", schemas, {{"Example", json::write(sample)}});
  // The required names are looked up by the schema's title, so the key has to be Example. Their
  // order counts too, as the two lists are compared whole.
  reads::expect_defaults_everywhere(schemas["Example"], {{"Example", {"verdict", "why"}}});
}

TEST(ExampleRecords, read_a_verdict_and_a_why_and_write_every_key) {
  // Keys are written in the declared order, whatever order they came in, and absent optional texts
  // come out as null. An empty why counts as given: what is refused is its absence or null.
  const Case cases[] = {
      {R"({"verdict": "good", "why": ""})", R"({"refId":null,"text":null,"verdict":"good","pillarId":null,"why":""})"},
      {R"({"why": "Off the voice.", "pillarId": null, "verdict": "bad", "refId": null, "text": "We're thrilled!"})",
       R"({"refId":null,"text":"We're thrilled!","verdict":"bad","pillarId":null,"why":"Off the voice."})"},
      // A ref and a text at once, and a pillar the strategy may not have, are kept.
      {R"({"refId": "r", "text": "t", "verdict": "good", "pillarId": "gone", "why": "w"})",
       R"({"refId":"r","text":"t","verdict":"good","pillarId":"gone","why":"w"})"},
      {R"([null, "t", "good", null, "w"])", R"({"refId":null,"text":"t","verdict":"good","pillarId":null,"why":"w"})"},
  };
  expect_reads<examples::Example>(cases);
}

TEST(ExampleRecords, refuse_a_missing_verdict_or_why_and_any_other_fault) {
  // With both missing, verdict is the one named, as it comes before why in the fields. The
  // three-value array ends before why, which has no default to fall back on, so it is refused
  // where a pillar's short array would read; six values are one too many.
  const Case cases[] = {
      {R"({"verdict": "good"})", "missing field `why`"},
      {"{}", "missing field `verdict`"},
      {R"({"why": "w"})", "missing field `verdict`"},
      // Keys are taken in the order given, before anything missing is noticed.
      {R"({"verdict": "good", "pillar": "fear"})",
       "unknown field `pillar`, expected one of `refId`, `text`, `verdict`, `pillarId`, `why`"},
      {R"({"why": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"verdict": "great", "why": "w"})", "unknown variant `great`, expected `good` or `bad`"},
      {R"({"verdict": "Good", "why": "w"})", "unknown variant `Good`, expected `good` or `bad`"},
      {R"({"verdict": null, "why": "w"})", "invalid type: null, expected a string"},
      {R"({"verdict": "good", "why": null})", "invalid type: null, expected a string"},
      {R"({"verdict": "good", "why": "w", "refId": 3})", "invalid type: integer `3`, expected a string"},
      {R"({"verdict": "good", "why": "w", "why": "x"})", "duplicate field `why`"},
      {R"([null, null, "good"])", "invalid length 3, expected struct Example with 5 elements"},
      {R"([null, null, "good", null, "w", null])", "invalid length 6, expected fewer elements in array"},
  };
  expect_reads<examples::Example>(cases);
}

}  // namespace
