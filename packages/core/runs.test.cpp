/*
 * Checks the run records and the arguments of the run tools against literal JSON, in both
 * directions where the type is written. Records go through json::read, which skips unknown
 * members; tool arguments go through json::read_arguments, which puts a prefix of its own before
 * the reader's message. The schemas are handed to expect_golden, and the Run and RunChecksArgs
 * schemas are also walked to measure the lines of their descriptions.
 */
#include "core/runs.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "core/json/tool.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using quorvel::core::runs::RunArgs;
using quorvel::core::runs::RunChecksArgs;
using quorvel::core::runs::RunPage;
using RunRecord = quorvel::core::runs::Run;
using quorvel::core::priority::Tiers;

// Inside a TEST body the plain name Run would find the member function of testing::Test, so the
// record is reached through the alias RunRecord.
TEST(RunRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Run"] = json::schema_for<RunRecord>();
  all["RunPage"] = json::schema_for<RunPage>();
  all["Tiers"] = json::schema_for<Tiers>();
  all["RunArgs"] = json::schema_for<RunArgs>();
  all["RunChecksArgs"] = json::schema_for<RunChecksArgs>();
  quorvel::testing::expect_golden("packages/core/golden/runs.schemas.json", all.dump(2) + "\n");
}

// Every line of every published description stays within 90 characters.
void expect_wrapped(const json::Value& schema, const std::string& where) {
  // Walks the schema recursively. Only a "description" holding a string is measured; a property
  // that happens to have that name holds an object and is walked like any other member. Numbers,
  // booleans and other strings end the walk.
  if (schema.is_object()) {
    for (const auto& [key, value] : schema.items()) {
      if (key == "description" && value.is_string()) {
        std::string text = value.get<std::string>();
        std::size_t start = 0;
        // The bound is inclusive so that an empty last line is visited too. For "ab\ncd", of size
        // 5, start goes 0, 3, 6: two lines of length 2 are measured, and 6 ends the loop.
        while (start <= text.size()) {
          auto end = text.find('\n', start);
          // The last line has no newline after it and runs to the end of the text. Without this,
          // end would stay npos, and end + 1 would wrap to 0 and start the text over.
          if (end == std::string::npos) end = text.size();
          // The length is in bytes, so in UTF-8 an ellipsis character uses three of the ninety.
          EXPECT_LE(end - start, 90u) << where << ": " << text.substr(start, end - start);
          start = end + 1;
        }
      } else {
        expect_wrapped(value, where + "/" + key);
      }
    }
  } else if (schema.is_array()) {
    // Elements keep the path of their array, so a failure message names the list but not the
    // position in it.
    for (const auto& value : schema) expect_wrapped(value, where);
  }
}

TEST(RunRecords, publish_descriptions_in_lines_of_at_most_ninety_characters) {
  expect_wrapped(json::schema_for<RunRecord>(), "Run");
  expect_wrapped(json::schema_for<RunChecksArgs>(), "RunChecksArgs");
  auto run = json::schema_for<RunRecord>();
  EXPECT_TRUE(run["properties"]["heardAt"]["default"].is_null());
  EXPECT_TRUE(run["properties"]["heardAt"].contains("default"));
  // The line break belongs to the description itself and is part of what is compared.
  EXPECT_EQ(json::schema_for<Tiers>()["description"],
            "A count of leads in each tier, as a run plans them (`runs.planned_tiers`):\n"
            R"(`{"fresh": 12, "active": 160, "quiet": 200, "dormant": 900}`.)");
}

// Needed are id, trigger, status and startedAt. The other five come back as null, and the unknown
// "later" is dropped.
TEST(RunRecords, read_a_manual_run_with_only_its_required_members_and_write_all_nine) {
  auto run = json::read<RunRecord>(R"({"id":"r1","trigger":"manual","status":"running","startedAt":5,"later":[1]})");
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(json::write_text(*run),
            R"({"id":"r1","trigger":"manual","slot":null,"status":"running","planned":null,)"
            R"("plannedTiers":null,"startedAt":5,"heardAt":null,"finishedAt":null})");
}

TEST(RunRecords, keep_a_scheduled_run_through_a_read_and_a_write) {
  // Written exactly as the codec writes it, in the same member order and without spaces, so the
  // output can be compared with the input as text. The tiers add up to the planned count: 12 + 160
  // + 200 + 900 = 1272.
  const std::string full =
      R"({"id":"r2","trigger":"scheduled","slot":"2026-10-10T08:00","status":"partial","planned":1272,)"
      R"("plannedTiers":{"fresh":12,"active":160,"quiet":200,"dormant":900},"startedAt":1,"heardAt":2,)"
      R"("finishedAt":3})";
  auto run = json::read<RunRecord>(full);
  ASSERT_TRUE(run) << run.error().message;
  EXPECT_EQ(json::write_text(*run), full);
  EXPECT_EQ(*run->planned_tiers, (Tiers{12, 160, 200, 900}));
}

TEST(RunRecords, read_planned_tiers_as_an_object_an_array_of_four_or_null) {
  const std::string head = R"({"id":"r","trigger":"manual","status":"succeeded","startedAt":1,"plannedTiers":)";
  // The list's type is spelled out because auto cannot deduce one from nested braces. The object
  // form goes by name in any order; the array goes by position: fresh, active, quiet, dormant.
  for (const auto& [tiers, expected] : std::initializer_list<std::pair<std::string, std::optional<Tiers>>>{
           {R"({"dormant":4,"quiet":3,"active":2,"fresh":1})", Tiers{1, 2, 3, 4}},
           {"[1,2,3,4]", Tiers{1, 2, 3, 4}},
           {"null", std::nullopt},
       }) {
    auto run = json::read<RunRecord>(head + tiers + "}");
    ASSERT_TRUE(run) << tiers << ": " << run.error().message;
    EXPECT_EQ(run->planned_tiers, expected) << tiers;
  }
}

TEST(RunRecords, refuse_what_breaks_a_reading_rule) {
  const std::string run = R"({"id":"r","trigger":"manual","status":"running","startedAt":1})";
  // Parses, erases one member and prints the rest, which leaves valid JSON whichever member goes.
  auto without = [&](const std::string& key) {
    auto value = json::Value::parse(run);
    value.erase(key);
    return value.dump();
  };
  // Works on the text: it puts the member first and then the run without its opening brace. A key
  // the run already has thus appears twice, as in {"id":"again","id":"r",...}.
  auto with = [&](const std::string& member) { return "{" + member + "," + run.substr(1); };
  struct Row {
    std::string text;
    const char* reason;
  };
  // An unknown member is skipped when it appears once, but repeating it is refused like any other
  // repeat. The tiers must be complete in both forms: three names lack "dormant", and three array
  // elements have the wrong length.
  for (const auto& [text, reason] : {
           Row{without("id"), "missing field `id`"},
           Row{without("trigger"), "missing field `trigger`"},
           Row{without("status"), "missing field `status`"},
           Row{without("startedAt"), "missing field `startedAt`"},
           Row{with(R"("extra":1,"extra":2)"), "duplicate field `extra`"},
           Row{with(R"("id":"again")"), "duplicate field `id`"},
           Row{R"({"id":"r","trigger":"manual","status":"done","startedAt":1})",
               "unknown variant `done`, expected one of `running`, `succeeded`, `partial`, `failed`"},
           Row{R"({"id":"r","trigger":"auto","status":"running","startedAt":1})",
               "unknown variant `auto`, expected `scheduled` or `manual`"},
           Row{with(R"("plannedTiers":{"fresh":1,"active":2,"quiet":3})"), "missing field `dormant`"},
           Row{with(R"("plannedTiers":[1,2,3])"), "invalid length 3, expected struct Tiers with 4 elements"},
           Row{with(R"("plannedTiers":{"fresh":-1,"active":2,"quiet":3,"dormant":4})"),
               "invalid value: integer `-1`, expected u32"},
       }) {
    auto r = json::read<RunRecord>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

TEST(RunRecords, read_a_page_whose_runs_are_required_and_whose_next_may_be_missing) {
  auto page = json::read<RunPage>(R"({"runs":[{"id":"r","trigger":"manual","status":"running","startedAt":1}]})");
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_EQ(page->runs.size(), 1u);
  // A missing "next" reads as empty, the same as on a last page.
  EXPECT_FALSE(page->next);
  auto missing = json::read<RunPage>(R"({"next":"r9"})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `runs`");
}

TEST(RunToolArguments, take_a_run_id_and_an_optional_cursor_and_limit) {
  // With no arguments at all the answer is the missing runId, not a fault of its own kind.
  auto args = json::read_arguments<RunChecksArgs>(nullptr);
  ASSERT_FALSE(args);
  EXPECT_EQ(args.error().message, "failed to deserialize parameters: missing field `runId`");
  json::Value given = {{"runId", "r"}, {"limit", 0}};
  auto read = json::read_arguments<RunChecksArgs>(&given);
  ASSERT_TRUE(read) << read.error().message;
  // A limit of 0 is kept as given and stays distinct from one left out; reading applies no lower
  // bound.
  EXPECT_EQ(read->limit, 0u);
  EXPECT_FALSE(read->cursor);
  // 4294967296 is 2^32, one more than a u32 can hold. It must be refused, since cutting it to 32
  // bits would give 0.
  json::Value too_big = {{"runId", "r"}, {"limit", 4294967296}};
  auto refused = json::read_arguments<RunChecksArgs>(&too_big);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "failed to deserialize parameters: invalid value: integer `4294967296`, expected u32");
}

}  // namespace
