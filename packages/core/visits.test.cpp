#include "core/visits.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace fixture {

namespace json = quorvel::core::json;
using namespace quorvel::core::visits;

// A holder of engagement counts that may be missing, as a member's visits hold them.
struct Holder {
  std::optional<LinkedinPlan> plan;
  EngagementCounts engagements;
  static constexpr auto describe() {
    return json::record<Holder>("", json::field<&Holder::plan>("plan"),
                                json::field<&Holder::engagements>("engagements").or_default());
  }
};
QV_JSON(Holder);
QV_JSON_DEFINE(Holder)

}  // namespace fixture

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::visits;

TEST(VisitRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["VisitSource"] = json::schema_for<VisitSource>();
  schemas["VisitKind"] = json::schema_for<VisitKind>();
  schemas["LinkedinPlan"] = json::schema_for<LinkedinPlan>();
  schemas["Level"] = json::schema_for<Level>();
  schemas["SourceCounts"] = json::schema_for<SourceCounts>();
  schemas["ProfileCounts"] = json::schema_for<ProfileCounts>();
  schemas["VisitLimits"] = json::schema_for<VisitLimits>();
  schemas["VisitLevels"] = json::schema_for<VisitLevels>();
  schemas["PartCounts"] = json::schema_for<PartCounts>();
  schemas["EngagementCounts"] = json::schema_for<EngagementCounts>();
  schemas["VisitCountsOfKind"] = json::schema_for<VisitCountsOfKind>();
  schemas["DayProfileCounts"] = json::schema_for<DayProfileCounts>();
  // A holder whose engagements may be missing shows the all-zero default beside the reference.
  schemas["engagements member"] = json::schema_for<fixture::Holder>()["properties"]["engagements"];
  quorvel::testing::expect_golden("packages/core/golden/visits.schemas.json", schemas.dump(2) + "\n");

  json::Value records = json::Value::object();
  records["ProfileCounts"] = json::write(ProfileCounts{{12, 3}, {70, 20}, {300, 90}});
  records["VisitLimits"] = json::write(VisitLimits{200, 1000, std::nullopt});
  records["VisitLevels"] = json::write(VisitLevels{Level::calm, Level::near, Level::over, Level::over});
  records["EngagementCounts"] = json::write(EngagementCounts{{4, 12}, {18, 60}, {41, 130}});
  records["VisitCountsOfKind"] = json::write(VisitCountsOfKind{VisitSource::quorvel, VisitKind::profile, 90, 410, 1520});
  records["DayProfileCounts"] = json::write(DayProfileCounts{"2026-11-22", 14, 6});
  quorvel::testing::expect_golden("packages/core/golden/visits.records.json", records.dump(2) + "\n");
}

TEST(VisitRecords, read_limits_with_no_warning_as_null_and_refuse_a_stranger) {
  auto limits = json::read<VisitLimits>(R"({"day": 200, "week": 1000, "month": null})");
  ASSERT_TRUE(limits) << limits.error().message;
  EXPECT_EQ(limits->day, 200u);
  EXPECT_FALSE(limits->month);
  auto only_day = json::read<VisitLimits>(R"({"day": 60})");
  ASSERT_TRUE(only_day);
  EXPECT_FALSE(only_day->week || only_day->month);
  EXPECT_EQ(json::write_text(*only_day), R"({"day":60,"week":null,"month":null})");
  EXPECT_EQ(json::read<VisitLimits>(R"({"day": 60, "months": 1000})").error().message,
            "unknown field `months`, expected one of `day`, `week`, `month`");
  EXPECT_EQ(json::read<VisitLimits>(R"({"day": 4294967296})").error().message,
            "invalid value: integer `4294967296`, expected u32");
}

TEST(VisitRecords, read_missing_engagements_as_all_zero) {
  auto held = json::read<fixture::Holder>(R"({"plan": null})");
  ASSERT_TRUE(held) << held.error().message;
  EXPECT_FALSE(held->plan);
  EXPECT_EQ(json::write_text(*held),
            R"({"plan":null,"engagements":{"day":{"comments":0,"reactions":0},"week":{"comments":0,"reactions":0},)"
            R"("month":{"comments":0,"reactions":0}}})");
  // The counts' own definition carries no default.
  EXPECT_FALSE(json::schema_for<EngagementCounts>().contains("default"));
}

TEST(VisitRecords, refuse_a_word_outside_its_list_and_the_record_with_it) {
  struct Row {
    const char* text;
    const char* reason;
  };
  for (auto [text, reason] : {
           Row{R"({"source": "extension", "kind": "profile", "day": 1, "week": 1, "month": 1})",
               "unknown variant `extension`, expected `quorvel` or `own`"},
           Row{R"({"source": "own", "kind": "job", "day": 1, "week": 1, "month": 1})",
               "unknown variant `job`, expected one of `profile`, `post`, `company`, `search`, `feed`, `messaging`, `other`"},
           Row{R"({"source": "own", "kind": "post", "day": 1, "week": 1})", "missing field `month`"},
       }) {
    auto r = json::read<VisitCountsOfKind>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason);
  }
  EXPECT_EQ(json::read<VisitLevels>(R"({"day": "calm", "week": "calm", "month": "hot", "worst": "hot"})").error().message,
            "unknown variant `hot`, expected one of `calm`, `near`, `over`");
  EXPECT_EQ(json::read<fixture::Holder>(R"({"plan": "sales_navigator"})").error().message,
            "unknown variant `sales_navigator`, expected one of `free`, `premium`, `sales-navigator`");
  EXPECT_TRUE(json::read<fixture::Holder>(R"({"plan": "sales-navigator"})"));
}

}  // namespace

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::visits;

TEST(SentVisits, pin_their_schemas_and_keep_their_keys_in_order) {
  json::Value schemas = json::Value::object();
  schemas["VisitOrigin"] = json::schema_for<VisitOrigin>();
  schemas["SentVisit"] = json::schema_for<SentVisit>();
  schemas["Recorded"] = json::schema_for<Recorded>();
  quorvel::testing::expect_golden("packages/core/golden/visits.sent.schemas.json", schemas.dump(2) + "\n");

  // A visit without an origin is written with it null, never without it.
  auto visit = json::read<SentVisit>(
      R"({"visitedAt": -5, "source": "own", "url": " https://www.linkedin.com/feed/ ", "id": "v1"})");
  ASSERT_TRUE(visit) << visit.error().message;
  EXPECT_EQ(json::write_text(*visit),
            R"({"id":"v1","url":" https://www.linkedin.com/feed/ ","source":"own","origin":null,"visitedAt":-5})");
  auto from_panel = json::read<SentVisit>(
      R"({"id": "v2", "url": "u", "source": "quorvel", "origin": "panel", "visitedAt": 1795348800000})");
  ASSERT_TRUE(from_panel) << from_panel.error().message;
  EXPECT_EQ(from_panel->origin, VisitOrigin::panel);
  EXPECT_EQ(from_panel->visited_at, 1795348800000);
}

TEST(SentVisits, refuse_what_the_extension_may_not_send) {
  struct Row {
    const char* text;
    const char* reason;
  };
  for (auto [text, reason] : {
           Row{R"({"id": "", "url": "u", "source": "own", "visitedAt": 1})", "an id is never empty"},
           Row{R"({"id": "v", "url": "u", "source": "own", "visitedAt": 1, "kind": "post"})",
               "unknown field `kind`, expected one of `id`, `url`, `source`, `origin`, `visitedAt`"},
           Row{R"({"id": "v", "url": "u", "source": "own", "origin": "Window", "visitedAt": 1})",
               "unknown variant `Window`, expected one of `panel`, `window`, `agent`"},
           Row{R"({"id": "v", "url": "u", "source": "own", "visitedAt": 1.5})",
               "invalid type: floating point `1.5`, expected i64"},
           Row{R"({"id": "v", "url": "u", "source": "own", "visitedAt": "1"})",
               "invalid type: string \"1\", expected i64"},
           Row{R"({"id": "v", "url": "u", "source": "own"})", "missing field `visitedAt`"},
           Row{R"({"id": "v", "id": "w", "url": "u", "source": "own", "visitedAt": 1})", "duplicate field `id`"},
       }) {
    auto r = json::read<SentVisit>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
  // The server's answer to a batch needs its count and may carry more.
  EXPECT_EQ(json::read<Recorded>(R"({"recorded": 3, "known": 1})")->recorded, 3u);
  EXPECT_FALSE(json::read<Recorded>(R"({"known": 1})"));
}

TEST(SentVisits, count_only_linkedin_and_its_www_and_country_hosts) {
  struct Row {
    const char* host;
    bool counted;
  };
  for (auto [host, counted] : {
           Row{"linkedin.com", true},         Row{"www.linkedin.com", true},      Row{"uk.linkedin.com", true},
           Row{"fra.linkedin.com", true},     Row{"abcd.linkedin.com", false},    Row{"u.linkedin.com", false},
           Row{"u1.linkedin.com", false},     Row{"a.b.linkedin.com", false},     Row{"notlinkedin.com", false},
           Row{"linkedin.com.example", false}, Row{".linkedin.com", false},      Row{"lnkd.in", false},
       })
    EXPECT_EQ(is_linkedin_host(host), counted) << host;
}

}  // namespace
