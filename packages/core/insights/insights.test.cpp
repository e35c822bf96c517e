/*
 * Tests the records that make up an insights answer, each on its own. Golden files hold their
 * schemas and a written sample, and small texts check how missing figures, the hour's range and
 * the weekday words are read.
 */
#include <gtest/gtest.h>

#include "core/insights/times.hpp"
#include "core/insights/top.hpp"
#include "core/insights/weeks.hpp"
#include "core/insights/works.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using quorvel::core::insights::times::BestTime;
using quorvel::core::insights::times::Slot;
using quorvel::core::insights::times::Weekday;
using quorvel::core::insights::top::Ranked;
using quorvel::core::insights::top::Top;
using quorvel::core::insights::weeks::Week;
using quorvel::core::insights::works::Group;
using quorvel::core::insights::works::WhatWorks;

// Two golden files: one for the schemas of all eight types, one for records filled in by hand, so
// that a change in the shape and a change in the writing can be told apart.
TEST(InsightRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["Week"] = json::schema_for<Week>();
  schemas["Weekday"] = json::schema_for<Weekday>();
  schemas["Slot"] = json::schema_for<Slot>();
  schemas["BestTime"] = json::schema_for<BestTime>();
  schemas["Group"] = json::schema_for<Group>();
  schemas["WhatWorks"] = json::schema_for<WhatWorks>();
  schemas["Ranked"] = json::schema_for<Ranked>();
  schemas["Top"] = json::schema_for<Top>();
  quorvel::testing::expect_golden("packages/core/golden/insights.schemas.json", schemas.dump(2) + "\n");

  json::Value records = json::Value::object();
  // The samples are filled by position, so their values depend on the order in which the members
  // of these structs are declared.
  records["Week"] = json::write(Week{"2026-10-19", 4, 5200, 230, 0.036});
  records["BestTime"] = json::write(BestTime{"linkedin-a1b2c3", 14, Slot{Weekday::tuesday, 9, 0.041, 3}});
  records["WhatWorks"] = json::write(WhatWorks{{{"document", 4, 0.052}}, {{"Hiring", 6, 0.044}}, {{"medium", 9, 0.039}},
                                               {{"ref", 5, 0.042}}});
  // Stands in both lists of Top, as a post may lead by interactions and by rate. The second post
  // has neither impressions nor rate and is listed by interactions alone.
  Ranked best{"g7", "Hiring is a team sport.", 1792000000000, 78, 1200, 0.038};
  records["Top"] = json::write(Top{{best, Ranked{"g8", "Why we hire slowly", 1791000000000, 40, std::nullopt, std::nullopt}},
                                   {best}});
  quorvel::testing::expect_golden("packages/core/golden/insights.records.json", records.dump(2) + "\n");
}

// A figure that was not measured is different from zero and has to stay so: it may come as a
// missing key or as null, and it is written as null.
TEST(InsightRecords, read_missing_figures_as_none_and_write_them_as_null) {
  auto time = json::read<BestTime>(R"({"channel": "bluesky-1", "counted": 4})");
  ASSERT_TRUE(time) << time.error().message;
  EXPECT_FALSE(time->best);
  EXPECT_EQ(json::write_text(*time), R"({"channel":"bluesky-1","counted":4,"best":null})");
  // The written text has the null that the first text lacked, so this reads the other form of the
  // same absence.
  auto again = json::read<BestTime>(json::write_text(*time));
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->best);

  // Zero impressions beside seven interactions: the zero is kept as a figure, while the rate is
  // none.
  auto week = json::read<Week>(R"({"start": "2026-10-26", "posts": 2, "impressions": 0, "interactions": 7, "rate": null})");
  ASSERT_TRUE(week) << week.error().message;
  EXPECT_EQ(week->posts, 2u);
  EXPECT_EQ(week->interactions, 7u);
  EXPECT_FALSE(week->rate);

  // Both optional figures are missing, and the time is negative, which the signed type allows.
  auto ranked = json::read<Ranked>(R"({"id": "g1", "title": "t", "at": -5, "interactions": 3})");
  ASSERT_TRUE(ranked) << ranked.error().message;
  EXPECT_EQ(json::write_text(*ranked), R"({"id":"g1","title":"t","at":-5,"interactions":3,"impressions":null,"rate":null})");
}

// Covers the hour at 23 and at 256, the first value that does not fit in eight bits, as 255 is the
// largest.
TEST(InsightRecords, read_the_last_hour_and_refuse_what_a_byte_cannot_hold) {
  auto slot = json::read<Slot>(R"({"weekday": "sunday", "hour": 23, "rate": 0, "posts": 3})");
  ASSERT_TRUE(slot) << slot.error().message;
  EXPECT_EQ(slot->hour, 23);
  // The rate came as the integer 0 and is written as 0.0: whole numbers are accepted for a
  // fraction, and the output keeps the decimal point.
  EXPECT_EQ(json::write_text(*slot), R"({"weekday":"sunday","hour":23,"rate":0.0,"posts":3})");
  // The number is refused instead of being cut to its low eight bits, which would turn 256 into 0,
  // a believable hour.
  EXPECT_EQ(json::read<Slot>(R"({"weekday": "sunday", "hour": 256, "rate": 0, "posts": 3})").error().message,
            "invalid value: integer `256`, expected u8");
  // Short forms of the weekday are not accepted, and the message lists all seven words from Monday
  // on.
  EXPECT_EQ(json::read<Slot>(R"({"weekday": "sun", "hour": 1, "rate": 0, "posts": 3})").error().message,
            "unknown variant `sun`, expected one of `monday`, `tuesday`, `wednesday`, `thursday`, `friday`, "
            "`saturday`, `sunday`");
}

}  // namespace
