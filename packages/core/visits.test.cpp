/*
 * Pins how the visit records travel as JSON: schemas and sample texts go to golden files, and
 * reading is checked for its values and its error messages. The larger tests loop over tables of
 * rows, each with a text and the outcome it must have. The MemberVisits tests share visits_answer,
 * which builds one sound answer and applies a patch from op to it, so such a row differs from a
 * readable text in one place only.
 */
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
    // Fields are written in the order listed here. The or_default on engagements is what lets that
    // member be left out; without it a missing member is an error, as month is for
    // VisitCountsOfKind.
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
  schemas["MemberVisits"] = json::schema_for<MemberVisits>();
  // A holder whose engagements may be missing shows the all-zero default beside the reference.
  schemas["engagements member"] = json::schema_for<fixture::Holder>()["properties"]["engagements"];
  quorvel::testing::expect_golden("packages/core/golden/visits.schemas.json", schemas.dump(2) + "\n");

  json::Value records = json::Value::object();
  // The braces fill members by position: day, week and month, each with quorvel before own, so the
  // day is 12 and 3. The numbers differ so that two swapped members change the golden text.
  records["ProfileCounts"] = json::write(ProfileCounts{{12, 3}, {70, 20}, {300, 90}});
  records["VisitLimits"] = json::write(VisitLimits{200, 1000, std::nullopt});
  records["VisitLevels"] = json::write(VisitLevels{Level::calm, Level::near, Level::over, Level::over});
  records["EngagementCounts"] = json::write(EngagementCounts{{4, 12}, {18, 60}, {41, 130}});
  records["VisitCountsOfKind"] = json::write(VisitCountsOfKind{VisitSource::quorvel, VisitKind::profile, 90, 410, 1520});
  records["DayProfileCounts"] = json::write(DayProfileCounts{"2026-11-22", 14, 6});
  // Seven members by position: plan, profiles, limits, levels, byKind, days and engagements. The
  // two lists take one more pair of braces round their single entry.
  records["MemberVisits"] = json::write(MemberVisits{LinkedinPlan::premium,
                                                     {{90, 44}, {300, 120}, {900, 400}},
                                                     {200, 1000, 3400},
                                                     {Level::near, Level::calm, Level::calm, Level::near},
                                                     {{VisitSource::own, VisitKind::search, 12, 40, 90}},
                                                     {{"2026-10-24", 0, 3}},
                                                     {{4, 12}, {18, 60}, {41, 130}}});
  quorvel::testing::expect_golden("packages/core/golden/visits.records.json", records.dump(2) + "\n");
}

// A limit left out and a limit of null read alike, as an empty optional, and both are written back
// as null. Unknown names are refused, so a misspelt period cannot pass for a period without a
// limit.
TEST(VisitRecords, read_limits_with_no_warning_as_null_and_refuse_a_stranger) {
  auto limits = json::read<VisitLimits>(R"({"day": 200, "week": 1000, "month": null})");
  ASSERT_TRUE(limits) << limits.error().message;
  EXPECT_EQ(limits->day, 200u);
  EXPECT_FALSE(limits->month);
  auto only_day = json::read<VisitLimits>(R"({"day": 60})");
  ASSERT_TRUE(only_day);
  // Asks whether the optionals hold a value, not whether it is zero: a limit of 0 would count as
  // present and fail this.
  EXPECT_FALSE(only_day->week || only_day->month);
  EXPECT_EQ(json::write_text(*only_day), R"({"day":60,"week":null,"month":null})");
  EXPECT_EQ(json::read<VisitLimits>(R"({"day": 60, "months": 1000})").error().message,
            "unknown field `months`, expected one of `day`, `week`, `month`");
  // 2^32 is one more than the largest u32, 4294967295, so it is refused and not wrapped to 0.
  EXPECT_EQ(json::read<VisitLimits>(R"({"day": 4294967296})").error().message,
            "invalid value: integer `4294967296`, expected u32");
}

TEST(VisitRecords, read_missing_engagements_as_all_zero) {
  // The plan is given as null and engagements is left out altogether, so the zeros below can come
  // only from the default.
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
    // Stops the test when a text reads without error, since error() is asked for next and there
    // would be none.
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason);
  }
  EXPECT_EQ(json::read<VisitLevels>(R"({"day": "calm", "week": "calm", "month": "hot", "worst": "hot"})").error().message,
            "unknown variant `hot`, expected one of `calm`, `near`, `over`");
  // Both texts lack engagements, which is filled in, so the plan alone decides: the word is spelt
  // with a hyphen, and the underscore form is refused.
  EXPECT_EQ(json::read<fixture::Holder>(R"({"plan": "sales_navigator"})").error().message,
            "unknown variant `sales_navigator`, expected one of `free`, `premium`, `sales-navigator`");
  EXPECT_TRUE(json::read<fixture::Holder>(R"({"plan": "sales-navigator"})"));
}

// A member's visits as the server answers them, one member replaced or taken out (a null path
// member removes it); every other member as in the fixture.
std::string visits_answer(const json::Value& patch = json::Value::array()) {
  // Members stand in the order the record writes them. The plan must stay first and keep its
  // value, because tests below cut the text after it at a fixed number of characters.
  json::Value answer = json::Value::parse(R"({
    "plan": "premium",
    "profiles": {"day": {"quorvel": 9, "own": 4}, "week": {"quorvel": 30, "own": 12}, "month": {"quorvel": 90, "own": 40}},
    "limits": {"day": 200, "week": 1000, "month": 3400},
    "levels": {"day": "near", "week": "calm", "month": "calm", "worst": "near"},
    "byKind": [{"source": "own", "kind": "search", "day": 1, "week": 2, "month": 3},
               {"source": "quorvel", "kind": "profile", "day": 9, "week": 30, "month": 90}],
    "days": [{"date": "2026-10-25", "quorvel": 0, "own": 3}, {"date": "2026-10-24", "quorvel": 5, "own": 1}],
    "engagements": {"day": {"comments": 1, "reactions": 2}, "week": {"comments": 3, "reactions": 4},
                    "month": {"comments": 5, "reactions": 6}}
  })");
  return answer.patch(patch).dump();
}

// Builds a JSON Patch of one operation. An "add" on a member that exists replaces it, as for
// /profiles/day/own, and on a new name creates it, as for /extra. A null given to "replace" makes
// the member null, which is a different case from removing it.
json::Value op(const char* kind, const char* path, json::Value value = nullptr) {
  json::Value one = {{"op", kind}, {"path", path}};
  // Compares the text, not the pointers. A remove carries no value, so the default null is left
  // off.
  if (std::string(kind) != "remove") one["value"] = std::move(value);
  return json::Value::array({one});
}

// Each row patches the answer, reads it, writes it and compares one member as compact text, so the
// order of keys counts too. A missing or null limit ends as null while a limit of 0 stays 0: no
// limit and a limit of nothing are kept apart.
TEST(MemberVisits, write_back_what_they_read_with_the_members_filled_in) {
  struct Row {
    json::Value patch;
    const char* member;     // the written member compared
    const char* written;    // its compact JSON
  };
  // Must outlive the loop, since the row keeps only the pointer from c_str(). The check of the
  // whole text at the end uses it again.
  const std::string zeros = R"({"day":{"comments":0,"reactions":0},"week":{"comments":0,"reactions":0},"month":{"comments":0,"reactions":0}})";
  for (const auto& [patch, member, written] : {
           Row{op("remove", "/engagements"), "engagements", zeros.c_str()},
           Row{op("remove", "/plan"), "plan", "null"},
           Row{op("replace", "/plan", nullptr), "plan", "null"},
           Row{json::Value::array(), "plan", R"("premium")"},
           Row{op("remove", "/limits/month"), "limits", R"({"day":200,"week":1000,"month":null})"},
           Row{op("replace", "/limits/day", nullptr), "limits", R"({"day":null,"week":1000,"month":3400})"},
           Row{op("replace", "/limits/day", 0), "limits", R"({"day":0,"week":1000,"month":3400})"},
           Row{op("replace", "/byKind", json::Value::array()), "byKind", "[]"},
           Row{op("replace", "/days", json::Value::array()), "days", "[]"},
           // Kept in the order received: the later date first, as sent.
           Row{json::Value::array(), "days",
               R"([{"date":"2026-10-25","quorvel":0,"own":3},{"date":"2026-10-24","quorvel":5,"own":1}])"},
           Row{op("add", "/profiles/day/own", 0), "profiles",
               R"({"day":{"quorvel":9,"own":0},"week":{"quorvel":30,"own":12},"month":{"quorvel":90,"own":40}})"},
           // A member the record does not name is dropped, at the top and deeper down.
           Row{op("add", "/extra", "x"), "plan", R"("premium")"},
           Row{op("add", "/byKind/0/note", 1), "byKind",
               R"([{"source":"own","kind":"search","day":1,"week":2,"month":3},{"source":"quorvel","kind":"profile","day":9,"week":30,"month":90}])"},
       }) {
    const auto text = visits_answer(patch);
    auto read = json::read<MemberVisits>(text);
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    const auto back = json::Value::parse(json::write_text(*read));
    EXPECT_EQ(back[member].dump(), written) << text;
    EXPECT_FALSE(back.contains("extra"));
  }
  // Every member is written, in order, compact.
  auto whole = json::read<MemberVisits>(visits_answer(op("remove", "/engagements")));
  ASSERT_TRUE(whole);
  const auto text = json::write_text(*whole);
  // Checks the text in pieces: its start, the joins from profiles to limits to levels and from
  // levels to byKind, then its end, where days closes and engagements comes last.
  EXPECT_TRUE(text.starts_with(R"({"plan":"premium","profiles":{"day":{"quorvel":9,"own":4},)")) << text;
  EXPECT_NE(text.find(R"(},"limits":{"day":200,"week":1000,"month":3400},"levels":{"day":"near",)"), std::string::npos);
  EXPECT_NE(text.find(R"("worst":"near"},"byKind":[)"), std::string::npos);
  EXPECT_TRUE(text.ends_with(R"(}],"engagements":)" + zeros + "}")) << text;
}

// Reading is all or nothing: one bad value at any depth leaves no record. Engagements may be left
// out whole, but not be null or lack a week, and limits refuses new names where the answer itself
// skips them.
TEST(MemberVisits, refuse_the_whole_answer_for_one_fault_anywhere) {
  struct Row {
    std::string text;
    const char* why;
  };
  // A patch sets a member and cannot repeat it, so the row with the plan twice splices text
  // instead. Messages are not compared here, so why tells which row failed.
  for (const auto& [text, why] : {
           Row{visits_answer(op("replace", "/engagements", nullptr)), "null engagements"},
           Row{visits_answer(op("add", "/limits/quarter", 5000)), "a fourth period in the limits"},
           Row{visits_answer(op("replace", "/byKind/1/kind", "job")), "a kind outside the seven"},
           Row{visits_answer(op("replace", "/byKind/0/source", "extension")), "a source outside the two"},
           Row{visits_answer(op("replace", "/levels/week", "hot")), "a level outside the three"},
           Row{visits_answer(op("replace", "/levels/worst", "NEAR")), "a level in capitals"},
           Row{visits_answer(op("replace", "/plan", "Premium")), "a plan in capitals"},
           Row{visits_answer(op("replace", "/profiles/week/own", 4294967296LL)), "a count of 2^32"},
           Row{visits_answer(op("replace", "/days/0/own", -1)), "a count of -1"},
           Row{visits_answer(op("replace", "/byKind/0/day", 2.5)), "a count of 2.5"},
           Row{visits_answer(op("replace", "/limits/week", "1000")), "a limit as text"},
           Row{visits_answer(op("replace", "/days/0/date", nullptr)), "a null date"},
           Row{visits_answer(op("remove", "/days")), "no days"},
           Row{visits_answer(op("remove", "/levels/worst")), "no worst level"},
           Row{visits_answer(op("remove", "/engagements/week")), "engagements without a week"},
           Row{R"({"plan":"free","plan":null,)" + visits_answer().substr(18), "the plan twice"},
           Row{visits_answer() + " {}", "a second value after the record"},
       }) {
    EXPECT_FALSE(json::read<MemberVisits>(text)) << why << ": " << text;
  }
  // The repeated member is the one the fixture writes first: check the splice kept the rest whole.
  EXPECT_TRUE(visits_answer().starts_with(R"({"plan":"premium",)"));
  // The 18 characters cut off are the opening brace, the plan's quoted name and colon (8 in all),
  // the quoted word premium (9) and the comma (1). The same splice with a single plan must read,
  // which shows that the row above fails for the repetition and not for a broken cut.
  EXPECT_TRUE(json::read<MemberVisits>(R"({"plan":null,)" + visits_answer().substr(18)));
}

}  // namespace

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::visits;

// The first text gives its keys out of order, with spaces round the url and a negative time. It
// comes back with the keys in the record's order and a null origin added, its values otherwise
// untouched.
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
  // Too large for 32 bits, so this also shows that the time is held in 64.
  EXPECT_EQ(from_panel->visited_at, 1795348800000);
}

// Each row breaks one rule. Leaving out the origin is not a fault, so the rows without one are
// refused for the reason they name. Unlike the server's answers, a sent visit may carry no extra
// member.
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
  // The count cannot be left out, while the extra member beside it is skipped in the line above.
  EXPECT_FALSE(json::read<Recorded>(R"({"known": 1})"));
}

// One label before linkedin.com counts when it is www or two or three letters: uk and fra pass,
// while u, abcd and u1 do not. An empty label, a second label and a name that merely begins or
// ends with the same letters are refused, so neither a plain prefix test nor a suffix test would
// satisfy the rows.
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
