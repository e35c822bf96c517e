/*
 * Pins the schemas that ask for importance and tags, and how the answers to them are judged. The
 * schema tests build what is asked from the user's descriptions; the judging tests run tables of
 * answers through judge_importance and judge_tags. Each table row pairs an input with a variant
 * that holds either the accepted result or the exact error message, so the wording of errors is
 * pinned as well. Both judges take their member out of the answer object, whether they accept it
 * or not.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "writer/engagement.hpp"

namespace quorvel::writer::engagement {
namespace {

using Json = nlohmann::ordered_json;

// One level's check as the answer carries it. The evidence never varies, so a case differs only in
// the verdict.
Json check(bool fits) { return {{"evidence", "It says so."}, {"fits", fits}}; }

// The properties in schema order, which ordered_json keeps as inserted. Order matters to the
// tests: a level's check has to come before the level itself.
std::vector<std::string> property_names(const Json& schema) {
  std::vector<std::string> names;
  for (const auto& [name, _] : schema["properties"].items()) names.push_back(name);
  return names;
}

TEST(ImportanceSchema, offers_medium_and_the_described_levels) {
  EXPECT_EQ(importance_schema({}), std::nullopt);

  // The positions are high, medium, low, so this describes low only. Medium is offered all the
  // same, but without a check of its own: the properties are low and level, while the enum holds
  // medium and low.
  auto only_low = importance_schema({std::nullopt, std::nullopt, "Job posts"});
  ASSERT_TRUE(only_low);
  EXPECT_EQ(property_names(*only_low), (std::vector<std::string>{"low", "level"}));
  EXPECT_EQ((*only_low)["properties"]["level"], Json({{"enum", {"medium", "low"}}}));
  EXPECT_EQ((*only_low)["properties"]["low"]["description"],
            "Does the activity fit what the user calls low importance: Job posts?");

  // An empty description still describes its level.
  auto only_medium = importance_schema({std::nullopt, "", std::nullopt});
  ASSERT_TRUE(only_medium);
  EXPECT_EQ(property_names(*only_medium), (std::vector<std::string>{"medium", "level"}));
  EXPECT_EQ((*only_medium)["properties"]["level"], Json({{"enum", {"medium"}}}));
  EXPECT_EQ((*only_medium)["required"], Json({"medium", "level"}));
}

TEST(TagsSchema, refers_to_tags_by_position_with_their_words_unescaped) {
  EXPECT_EQ(tags_schema({}), std::nullopt);
  // The ids a and b don't reach the schema: a tag is known by its place, counted from 1. The
  // quotes in the first description are plain characters of the string, escaped only where JSON is
  // written out.
  auto schema = tags_schema({{"a", "Hiring", "Open \"roles\".", std::nullopt, 0}, {"b", "B", "b", std::nullopt, 0}});
  ASSERT_TRUE(schema);
  EXPECT_EQ(property_names(*schema), (std::vector<std::string>{"tag1", "tag2"}));
  // Comparing ordered_json objects compares member order too, so this also holds evidence ahead of
  // applies.
  EXPECT_EQ((*schema)["properties"]["tag1"],
            Json::parse(R"({"type": "object", "description": "Does the user's tag Hiring apply: Open \"roles\".?",
              "properties": {"evidence": {"type": "string", "minLength": 1, "description":
                "First, in a sentence: what in the activity speaks for or against it, quoted or pointed to."},
                "applies": {"type": "boolean"}},
              "required": ["evidence", "applies"], "additionalProperties": false})"));
}

TEST(JudgeImportance, checks_every_described_level_and_the_chosen_one) {
  const ImportanceLevels none{};
  const ImportanceLevels only_low{std::nullopt, std::nullopt, "Job posts"};
  const ImportanceLevels only_medium{std::nullopt, "Anything else", std::nullopt};
  const ImportanceLevels high_and_low{"Funding", std::nullopt, "Job posts"};
  using Outcome = std::variant<std::optional<Importance>, std::string>;
  struct Case {
    const char* name;
    ImportanceLevels levels;
    std::optional<Json> importance;  // none: the member is absent
    Outcome outcome;
  };
  // A described level needs its check, and medium stands only when no other described level fits:
  // with high and low both fitting, medium is refused and the message names high. Either of two
  // fitting levels may be chosen, but neither against its own check. Medium's own check has to be
  // present, yet its verdict does not count: medium is accepted with fits false.
  const std::vector<Case> cases = {
      {"nothing described, nothing given", none, std::nullopt, std::optional<Importance>{}},
      {"nothing described, null given", none, Json(nullptr), "importance was not asked for"},
      {"described, nothing given", only_low, std::nullopt, "the activity has no importance"},
      {"only low: medium while low does not fit", only_low, Json{{"low", check(false)}, {"level", "medium"}},
       Importance::medium},
      {"only low: medium while low fits", only_low, Json{{"low", check(true)}, {"level", "medium"}},
       "importance is medium, but low fits"},
      {"only low: low without its check", only_low, Json{{"level", "low"}}, "importance did not check low"},
      {"only medium: medium without its check", only_medium, Json{{"level", "medium"}},
       "importance did not check medium"},
      {"only medium: medium with its check", only_medium, Json{{"medium", check(false)}, {"level", "medium"}},
       Importance::medium},
      {"high and low fit: high", high_and_low, Json{{"high", check(true)}, {"low", check(true)}, {"level", "high"}},
       Importance::high},
      {"high and low fit: low", high_and_low, Json{{"low", check(true)}, {"high", check(true)}, {"level", "low"}},
       Importance::low},
      {"high and low fit: medium", high_and_low,
       Json{{"high", check(true)}, {"low", check(true)}, {"level", "medium"}}, "importance is medium, but high fits"},
      {"low chosen, its check does not fit", high_and_low,
       Json{{"high", check(false)}, {"low", check(false)}, {"level", "low"}},
       "importance is low, but its own check says low does not fit"},
      {"high chosen, never described", only_low, Json{{"low", check(false)}, {"level", "high"}},
       "importance is high, but its own check says high does not fit"},
      {"high checked, never described", only_low, Json{{"high", check(true)}, {"low", check(false)}, {"level", "high"}},
       "importance checked high, never described"},
      {"a check with an extra member", only_low,
       Json{{"low", {{"evidence", "x"}, {"fits", true}, {"score", 3}}}, {"level", "low"}},
       "importance: unknown field `score`, expected `evidence` or `fits`"},
      {"a missing level", only_low, Json{{"low", check(true)}}, "importance: missing field `level`"},
      {"a word that is no level", only_low, Json{{"low", check(true)}, {"level", "Low"}},
       "importance: unknown variant `Low`, expected one of `high`, `medium`, `low`"},
      {"a check without its verdict", only_low, Json{{"low", {{"evidence", "x"}}}, {"level", "low"}},
       "importance: missing field `fits`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A neighbour that is not the judge's to touch: the last check of the loop sees that it is
    // still there, unchanged.
    Json answer = {{"leadRecap", "r"}};
    // An absent value leaves the member out, while Json(nullptr) puts a null in. With nothing
    // described, the first passes and the second is refused.
    if (c.importance) answer["importance"] = *c.importance;
    auto judged = judge_importance(answer, c.levels);
    EXPECT_FALSE(answer.contains("importance"));
    if (auto* level = std::get_if<std::optional<Importance>>(&c.outcome)) {
      // The result converts to true on success even when the optional inside it is empty. A failed
      // ASSERT leaves the whole test, so later cases do not run.
      ASSERT_TRUE(judged) << judged.error().message;
      EXPECT_EQ(*judged, *level);
    } else {
      ASSERT_FALSE(judged);
      EXPECT_EQ(judged.error().message, std::get<std::string>(c.outcome));
    }
    EXPECT_EQ(answer, Json({{"leadRecap", "r"}}));
  }
}

TEST(JudgeTags, needs_a_verdict_for_each_tag_and_no_more) {
  // Ids, names and places all differ, so a case can tell which is used: tag2 in the answer,
  // Funding in a message, t2 in the result.
  const std::vector<Tag> three = {{"t1", "Hiring", "h", std::nullopt, 0},
                                  {"t2", "Funding", "f", std::nullopt, 0},
                                  {"t3", "Events", "e", std::nullopt, 0}};
  auto applies = [](bool yes) { return Json{{"evidence", "x"}, {"applies", yes}}; };
  using Outcome = std::variant<std::vector<std::string>, std::string>;
  struct Case {
    const char* name;
    std::vector<Tag> tags;
    std::optional<Json> given;
    Outcome outcome;
  };
  // Too many members are reported by count, 4 against 3. Otherwise the tag without a verdict is
  // named, so three members with Events in place of tag3 fail on tag3. Types are checked before
  // completeness: the answer with only tag1 fails on its string verdict, not on the missing tag2.
  const std::vector<Case> cases = {
      {"no tags, nothing given", {}, std::nullopt, std::vector<std::string>{}},
      {"no tags, an object given", {}, Json::object(), "tags were not asked for"},
      {"tags, nothing given", three, std::nullopt, "the activity's tags were not checked"},
      {"the second applying", three,
       Json{{"tag1", applies(false)}, {"tag3", applies(false)}, {"tag2", applies(true)}},
       std::vector<std::string>{"t2"}},
      {"none applying", three, Json{{"tag1", applies(false)}, {"tag2", applies(false)}, {"tag3", applies(false)}},
       std::vector<std::string>{}},
      {"a tag left out", three, Json{{"tag1", applies(true)}, {"tag3", applies(true)}},
       "tags did not check tag2 (Funding)"},
      {"four members", three,
       Json{{"tag1", applies(true)}, {"tag2", applies(true)}, {"tag3", applies(true)}, {"tag4", applies(true)}},
       "tags checked 4 tags, but there are 3"},
      {"a member by name", three, Json{{"tag1", applies(true)}, {"tag2", applies(true)}, {"Events", applies(true)}},
       "tags did not check tag3 (Events)"},
      {"not an object", three, Json::array(), "tags: invalid type: sequence, expected a map"},
      {"a verdict that is a string", three, Json{{"tag1", {{"evidence", "x"}, {"applies", "yes"}}}},
       "tags: invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json answer = Json::object();
    if (c.given) answer["tags"] = *c.given;
    auto judged = judge_tags(answer, c.tags);
    EXPECT_TRUE(answer.empty());
    if (auto* ids = std::get_if<std::vector<std::string>>(&c.outcome)) {
      ASSERT_TRUE(judged) << judged.error().message;
      EXPECT_EQ(*judged, *ids);
    } else {
      ASSERT_FALSE(judged);
      EXPECT_EQ(judged.error().message, std::get<std::string>(c.outcome));
    }
  }
}

}  // namespace
}  // namespace quorvel::writer::engagement
