/*
 * Pins how the pull records look as JSON and what reading them accepts. One sample pull feeds the
 * tests: it is written to JSON, compared with golden files, or altered by one member and read
 * back. The reading tests cover a missing author, a link without its pull, and a state outside the
 * known words.
 */
#include "core/pulls.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::pulls;

// The values are given by position, so they follow the order of Pull's fields. A field added or
// moved there has to be matched here and in the golden records.
Pull sample_pull() {
  return Pull{"repo1", "veskand", "quorvel", 118, "List the org's pull requests", State::open,
              "https://github.com/veskand/quorvel/pull/118",
              Author{"octocat", "https://avatars.githubusercontent.com/u/583231"}, "feat/pulls", "main", "4f2a9c1", 412,
              37, 14, 1792000000000, 1792003600000};
}

TEST(PullRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["State"] = json::schema_for<State>();
  schemas["Author"] = json::schema_for<Author>();
  schemas["Pull"] = json::schema_for<Pull>();
  schemas["Linked"] = json::schema_for<Linked>();
  schemas["Pulls"] = json::schema_for<Pulls>();
  schemas["Links"] = json::schema_for<Links>();
  schemas["PullFilter"] = json::schema_for<PullFilter>();
  schemas["PullNamed"] = json::schema_for<PullNamed>();
  quorvel::testing::expect_golden("packages/core/golden/pulls.schemas.json", schemas.dump(2) + "\n");

  // Linked carries the sample pull inside it, so the golden file shows the nested form as well as
  // the plain one.
  json::Value records = json::Value::object();
  records["Pull"] = json::write(sample_pull());
  records["Linked"] = json::write(Linked{"repo1", "veskand", "quorvel", 118, "user1", 1792000000000, sample_pull()});
  quorvel::testing::expect_golden("packages/core/golden/pulls.records.json", records.dump(2) + "\n");
}

TEST(PullRecords, read_a_pull_whose_author_is_gone_as_having_none) {
  auto value = json::write(sample_pull());
  value.erase("author");
  auto pull = json::read<Pull>(value);
  ASSERT_TRUE(pull) << pull.error().message;
  EXPECT_FALSE(pull->author);
  EXPECT_EQ(json::write(*pull)["author"], nullptr);
  value["author"] = nullptr;
  EXPECT_TRUE(json::read<Pull>(value));
}

TEST(PullRecords, keep_naming_the_pull_of_a_link_github_cannot_see) {
  auto link = json::read<Linked>(
      R"({"repositoryId": "repo1", "owner": "veskand", "name": "quorvel", "number": 7, "linkedBy": "u1", "linkedAt": 5})");
  ASSERT_TRUE(link) << link.error().message;
  EXPECT_FALSE(link->pull);
  // Compared as text, which pins the order of the members too, and an absent pull written as null
  // rather than left out.
  EXPECT_EQ(json::write_text(*link),
            R"({"repositoryId":"repo1","owner":"veskand","name":"quorvel","number":7,"linkedBy":"u1","linkedAt":5,)"
            R"("pull":null})");
}

TEST(PullRecords, refuse_a_state_outside_the_four_and_the_record_with_it) {
  auto value = json::write(sample_pull());
  value["state"] = "reopened";
  EXPECT_EQ(json::read<Pull>(value).error().message,
            "unknown variant `reopened`, expected one of `open`, `draft`, `merged`, `closed`");
  // This link has no pull at first, so the bad state put in next is what makes the read fail.
  json::Value link = json::write(Linked{"r", "o", "n", 1, "u", 1, std::nullopt});
  link["pull"] = value;
  EXPECT_FALSE(json::read<Linked>(link));
  // Other members are skipped: GitHub's answers grow.
  value["state"] = "merged";
  value["mergedBy"] = "octocat";
  EXPECT_TRUE(json::read<Pull>(value));
}

}  // namespace
