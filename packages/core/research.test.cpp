/*
 * Checks the research records and rules from the caller's side: schemas against a golden file,
 * JSON through the codec in both directions, and the window, cutting and trimming rules by direct
 * calls. The tests share no state, so they can run in any order. Where a test walks a table, the
 * input or its size is printed on failure to tell which row broke.
 */
#include "core/research.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::research;

TEST(ResearchRecords, pin_their_schemas) {
  // The six schemas go into one object keyed by type name, so a change to any of them shows in the
  // same golden file. The newline after the two-space dump belongs to the compared text.
  json::Value all = json::Value::object();
  all["ResearchArgs"] = json::schema_for<ResearchArgs>();
  all["Within"] = json::schema_for<Within>();
  all["Researched"] = json::schema_for<Researched>();
  all["Written"] = json::schema_for<Written>();
  all["OnPost"] = json::schema_for<OnPost>();
  all["NewResearch"] = json::schema_for<NewResearch>();
  quorvel::testing::expect_golden("packages/core/golden/research.schemas.json", all.dump(2) + "\n");
}

TEST(ResearchRecords, read_the_arguments_refusing_unknown_keys_and_windows) {
  struct Case {
    const char* text;
    bool reads;
  };
  // 4294967296 is 2^32, one past the largest unsigned 32-bit value: it must be refused, not
  // wrapped to 0, just as -1 must not wrap to a huge count. A `posts` or `comments` of 0 is a
  // valid request. The last row fails for want of `profile`.
  for (const Case& c : {Case{R"({"profile":"ada"})", true},
                        Case{R"({"profile":"ada","details":false,"posts":80,"comments":0,"within":"any"})", true},
                        Case{R"({"profile":"ada","within":"year"})", false},
                        Case{R"({"profile":"ada","posts":-1})", false},
                        Case{R"({"profile":"ada","posts":4294967296})", false},
                        Case{R"({"profile":"ada","deep":true})", false}, Case{R"({"details":true})", false}}) {
    EXPECT_EQ(json::read<ResearchArgs>(c.text).ok(), c.reads) << c.text;
  }
  auto args = json::read<ResearchArgs>(R"({"profile":"ada","within":"week"})").value();
  EXPECT_EQ(args.within, Within::week);
  EXPECT_FALSE(args.posts);
}

TEST(ResearchRecords, write_every_key_in_order_with_nulls) {
  Researched found;
  found.profile_url = "https://www.linkedin.com/in/ada";
  // The initializers are positional: url, text, at, on, engagement. Members left unset on `found`
  // show their defaults in the text below, such as `[]` for `failed` and 0 for `returned`.
  found.posts.push_back({"https://p", std::nullopt, 5, OnPost{"https://o", "Bo", std::nullopt, "hi"}, std::nullopt});
  EXPECT_EQ(json::write_text(found),
            R"({"profileUrl":"https://www.linkedin.com/in/ada","details":null,"posts":[{"url":"https://p","text":null,)"
            R"("at":5,"on":{"url":"https://o","author":"Bo","authorUrl":null,"text":"hi"},"engagement":null}],)"
            R"("comments":[],"failed":[],"returned":0,"costUsd":null})");
  EXPECT_EQ(json::write_text(NewResearch{"https://www.linkedin.com/in/ada", true, 50, 0, 3, std::nullopt}),
            R"({"profileUrl":"https://www.linkedin.com/in/ada","details":true,"posts":50,"comments":0,"returned":3,)"
            R"("costUsd":null})");
}

TEST(ResearchRules, give_each_window_its_length_and_none_to_any) {
  EXPECT_EQ(window_ms(Within::day), 86'400'000);
  EXPECT_EQ(window_ms(Within::week), 604'800'000);
  // A month counts as thirty days: 30 × 86'400'000 = 2'592'000'000, already past the largest
  // signed 32-bit integer.
  EXPECT_EQ(window_ms(Within::month), 2'592'000'000);
  EXPECT_EQ(window_ms(Within::any), std::nullopt);
}

TEST(ResearchRules, cut_a_text_past_three_thousand_characters) {
  const std::string e_acute = "\u00e9";
  std::string wide;
  // In UTF-8 each é takes two bytes, so `wide` has 3001 characters in 6002 bytes, and the 6000
  // bytes expected back are 3000 whole characters.
  for (int i = 0; i < 3001; ++i) wide += e_acute;
  struct Case {
    std::string text;
    std::string expected;
  };
  // Exactly 3000 characters pass unchanged. At 3001 the last one gives way to the ellipsis, which
  // is not counted in the limit.
  for (const Case& c : {Case{std::string(3000, 'a'), std::string(3000, 'a')},
                        Case{std::string(3001, 'a'), std::string(3000, 'a') + "…"},
                        Case{wide, wide.substr(0, 6000) + "…"},  // characters, not bytes
                        Case{"", ""}}) {
    EXPECT_EQ(cut(c.text), c.expected) << c.text.size();
  }
}

TEST(ResearchRules, trim_the_details_recursively) {
  struct Case {
    const char* given;
    const char* expected;
  };
  // Emptiness spreads upwards: with its ids and pictures dropped, the first row has nothing left
  // and becomes null, not `{}`, and the second `experience` entry vanishes because it held only
  // `companyId`. Zero-like values are not emptiness, so `"open":false` stays.
  for (const Case& c : {
           Case{R"({"id":"1","linkedinID":"ada","profilePicture":{"url":"x"},"entityURN":"u","coverPhoto":"p"})",
                "null"},
           Case{R"({"publicIdentifier":"ada","companyLogo":"l"})", R"({"publicIdentifier":"ada"})"},
           Case{R"({"headline":"  Engineer  ","about":" ","location":null,"skills":[],"languages":[null,"  "]})",
                R"({"headline":"Engineer"})"},
           Case{R"({"query":{"q":1},"status":200,"moreProfiles":[{"name":"x"}],"followers":12,"open":false})",
                R"({"followers":12,"open":false})"},
           Case{R"({"experience":[{"companyId":"9","companyLogo":"l","title":"CTO"},{"companyId":"8"}]})",
                R"({"experience":[{"title":"CTO"}]})"},
           Case{R"({"Zeta":"z","alpha":[1,{"imageUrl":"i"},"a"]})", R"({"Zeta":"z","alpha":[1,"a"]})"},
           Case{"null", "null"},
           Case{R"("  ")", "null"},
       }) {
    EXPECT_EQ(trim_details(json::Value::parse(c.given)).dump(), c.expected) << c.given;
  }
  auto long_text = json::Value{{"about", std::string(3001, 'x')}};
  EXPECT_EQ(trim_details(long_text)["about"], std::string(3000, 'x') + "…");
}

}  // namespace
