/*
 * Checks the JSON side of the lead analytics in both directions: the answer and the cost period as
 * they are written, and the server's engagement facts as they are read. Written records are
 * compared as whole strings, which fixes key order and explicit nulls, while reading is tried on
 * complete and incomplete texts. The schemas are compared with a golden file, and the names of the
 * nested definitions are checked on their own.
 */
#include "core/analytics.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace analytics = quorvel::core::analytics;
using quorvel::core::proposals::Status;
using quorvel::core::stages::stage::Stage;

TEST(AnalyticsRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Analytics"] = json::schema_for<analytics::Analytics>();
  all["Period"] = json::schema_for<analytics::Period>();
  all["EngagementFacts"] = json::schema_for<analytics::EngagementFacts>();
  quorvel::testing::expect_golden("packages/core/golden/analytics.schemas.json", all.dump(2) + "\n");
}

// References inside the schema point to these names, so renaming a record changes the schema even
// when its members stay the same.
TEST(AnalyticsRecords, name_the_definitions_inside_the_answer_by_record) {
  const auto schema = json::schema_for<analytics::Analytics>();
  for (const char* name : {"Day", "Leads", "Funnel", "Comments", "Week", "Tiers", "StageMoveCount"})
    EXPECT_TRUE(schema["$defs"].contains(name)) << name;
  EXPECT_EQ(schema["properties"]["days"]["items"]["$ref"], "#/$defs/Day");
  EXPECT_EQ(schema["properties"]["stageMoves"]["items"]["$ref"], "#/$defs/StageMoveCount");
}

TEST(AnalyticsRecords, write_every_key_in_order_with_a_missing_stage_as_null) {
  analytics::Analytics answer;
  // Values are given by position, so the order of the struct's members matters. The day keeps the
  // header's rule: the seven outcomes 1+1+0+1+1+0+0 make the 4 proposed, which is within the 5
  // collected.
  answer.days.push_back({"2026-10-11", 5, 4, 1, 1, 0, 1, 1, 0, 0});
  answer.leads = {{3, 2, 1, 0}, {1, 0}, {{"2026-10-11", 2, 1}}};
  answer.tiers = {1, 2, 3, 4};
  answer.stage_moves = {{std::nullopt, Stage::new_, 2}, {Stage::warm, Stage::invited, 1}};
  EXPECT_EQ(json::write_text(answer),
            R"({"days":[{"date":"2026-10-11","collected":5,"proposed":4,"commented":1,"engaged":1,"scheduled":0,)"
            R"("skipped":1,"toReview":1,"writing":0,"failed":0}],)"
            R"("leads":{"funnel":{"listed":3,"active":2,"engaged":1,"responded":0},"comments":{"commented":1,"responded":0},)"
            R"("weeks":[{"start":"2026-10-11","added":2,"removed":1}]},)"
            R"("tiers":{"fresh":1,"active":2,"quiet":3,"dormant":4},)"
            R"("stageMoves":[{"fromStage":null,"toStage":"new","leads":2},{"fromStage":"warm","toStage":"invited","leads":1}]})");

  // With nobody active or responding there is nothing to divide by, so both averages are null
  // rather than 0, and the whole 1.5 spent counts as silent.
  const analytics::Period period{"2026-10-01", 1.5, 10, 0, 0, std::nullopt, std::nullopt, 1.5};
  EXPECT_EQ(json::write_text(period),
            R"({"start":"2026-10-01","spentUsd":1.5,"checked":10,"active":0,"responded":0,)"
            R"("perActiveUsd":null,"perRespondedUsd":null,"silentUsd":1.5})");
}

TEST(AnalyticsRecords, read_the_engagement_facts_by_name) {
  const std::string collected = R"("collected":[{"at":-1,"commented":false,"engaged":true,"scheduled":false,"settled":false}])";
  const std::string standings = R"("standings":[{"addedAt":7,"active":true,"engaged":false,"commented":true,"responded":true}])";
  struct Case {
    std::string text;
    bool reads;
  };
  // Both lists must be present, but `stageMoves` may be left out. Within a move `fromStage` may be
  // absent or null, while `toStage` is required and must be a known stage. The last three rows
  // spoil one member of an otherwise complete entry: a `proposal` status that is not accepted, a
  // missing `commented` and a missing `responded`.
  for (const Case& c : {
           Case{"{" + collected + "," + standings + R"(,"other":[1]})", true},
           Case{"{" + collected + "," + standings + R"(,"stageMoves":[{"toStage":"warm","leads":3}]})", true},
           Case{"{" + collected + "," + standings + R"(,"stageMoves":[{"fromStage":null,"toStage":"warm","leads":3}]})", true},
           Case{"{" + collected + "}", false},
           Case{"{" + standings + "}", false},
           Case{"{" + collected + "," + standings + R"(,"stageMoves":[{"fromStage":"new","leads":3}]})", false},
           Case{"{" + collected + "," + standings + R"(,"stageMoves":[{"toStage":"hot","leads":3}]})", false},
           Case{R"({"collected":[{"at":1,"proposal":"queued","commented":false,"engaged":false,"scheduled":false,"settled":false}],)" +
                    standings + "}",
                false},
           Case{R"({"collected":[{"at":1,"engaged":false,"scheduled":false,"settled":false}],)" + standings + "}", false},
           Case{"{" + collected + R"(,"standings":[{"addedAt":7,"active":true,"engaged":false,"commented":true}]})", false},
       }) {
    EXPECT_EQ(json::read<analytics::EngagementFacts>(c.text).ok(), c.reads) << c.text;
  }

  // Fills the optional members the table above leaves out, `proposal` and `removedAt`, so that a
  // value is seen to arrive and not just an absence. The move has no `fromStage`, which must read
  // as an empty optional, and its count is the largest an unsigned 32-bit integer can hold.
  auto facts = json::read<analytics::EngagementFacts>(
      R"({"collected":[{"at":9,"proposal":"written","commented":true,"engaged":false,"scheduled":false,"settled":true}],)"
      R"("standings":[{"addedAt":7,"removedAt":8,"active":true,"engaged":false,"commented":true,"responded":false}],)"
      R"("stageMoves":[{"toStage":"converted","leads":4294967295}]})");
  ASSERT_TRUE(facts.ok()) << facts.error().message;
  EXPECT_EQ(facts->collected.at(0), (analytics::Collected{9, Status::written, true, false, false, true}));
  EXPECT_EQ(facts->standings.at(0), (analytics::Standing{7, 8, true, false, true, false}));
  EXPECT_EQ(facts->stage_moves.at(0), (analytics::StageMoveCount{std::nullopt, Stage::converted, 4294967295u}));
}

}  // namespace
