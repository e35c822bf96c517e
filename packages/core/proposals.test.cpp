/*
 * Holds the JSON form of a proposal to fixed expectations: its schemas against a golden file, a
 * read and write back against exact text, and a table of broken inputs against exact messages. The
 * tests share one well-formed text, which one reads as it stands and another breaks one member at
 * a time in a freshly parsed copy. None of them changes shared state, so their order does not
 * matter.
 */
#include "core/proposals.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::proposals;

TEST(ProposalRecords, pin_their_schemas) {
  // One object gathers the five schemas under their type names, so a change to any of them shows
  // up as a difference in a single golden file.
  json::Value all = json::Value::object();
  all["Proposal"] = json::schema_for<Proposal>();
  all["Choice"] = json::schema_for<Choice>();
  all["Suggestion"] = json::schema_for<Suggestion>();
  all["Kind"] = json::schema_for<Kind>();
  all["Status"] = json::schema_for<Status>();
  quorvel::testing::expect_golden("packages/core/golden/proposals.schemas.json", all.dump(2) + "\n");
}

// Serves both as input and as expected output, so it has to stay compact and in the order in which
// the members are written; a stray space would fail the comparison of texts.
const std::string written =
    R"({"id":"p1","activityId":"a1","kind":"comment","status":"written",)"
    R"("choices":[{"id":"c1","position":1,"text":"Well said","reason":"Warm","pick":true},)"
    R"({"id":"c2","position":2,"text":"Agreed","reason":"Short","pick":false}],)"
    R"("suggestion":{"reaction":"insightful","action":"comment","reason":"Asks a question you can answer."},)"
    R"("error":null,"createdAt":1700000000000,"updatedAt":1700000000500})";

TEST(ProposalRecords, read_and_write_back_all_nine_members_in_order) {
  auto proposal = json::read<Proposal>(written);
  ASSERT_TRUE(proposal) << proposal.error().message;
  EXPECT_EQ(json::write_text(*proposal), written);
  // A later server's members, in the proposal and in a choice, are skipped and not written back.
  auto later = json::read<Proposal>(
      R"({"id":"p2","activityId":"a2","kind":"reply","status":"writing","later":{"x":[1]},)"
      R"("choices":[{"pick":false,"reason":"r","text":"t","position":4,"id":"c","score":0.5},)"
      R"({"id":"d","position":0,"text":"u","reason":"s","pick":false}],"createdAt":1,"updatedAt":2})");
  ASSERT_TRUE(later) << later.error().message;
  // Written order comes from the record, not the input: the first choice arrives with pick first
  // and leaves with id first. The list itself is not sorted, so position 4 stays ahead of position
  // 0. The suggestion and error left out above come back as null.
  EXPECT_EQ(json::write_text(*later),
            R"({"id":"p2","activityId":"a2","kind":"reply","status":"writing",)"
            R"("choices":[{"id":"c","position":4,"text":"t","reason":"r","pick":false},)"
            R"({"id":"d","position":0,"text":"u","reason":"s","pick":false}],"suggestion":null,"error":null,)"
            R"("createdAt":1,"updatedAt":2})");
  auto nulls = json::read<Proposal>(
      R"({"id":"p2","activityId":"a2","kind":"comment","status":"failed","choices":[],"suggestion":null,)"
      R"("error":"Claude gave up","createdAt":1,"updatedAt":2})");
  ASSERT_TRUE(nulls) << nulls.error().message;
  EXPECT_FALSE(nulls->suggestion);
  EXPECT_EQ(nulls->error, "Claude gave up");
}

TEST(ProposalRecords, refuse_what_breaks_a_reading_rule) {
  // Gives the good text with one member replaced, or taken out when value is empty. The value is
  // JSON text, so a string brings its own quotes.
  auto with = [](const std::string& key, const std::string& value) {
    auto proposal = json::Value::parse(written);
    if (value.empty())
      proposal.erase(key);
    else
      proposal[key] = json::Value::parse(value);
    return proposal.dump();
  };
  // The text is owned because with returns a temporary, which a view would not keep alive.
  struct Row {
    std::string text;
    const char* reason;
  };
  for (const auto& [text, reason] : {
           // An unknown key inside the suggestion is refused by name, whereas one in the proposal
           // or in a choice is skipped, as the test above shows.
           Row{with("suggestion", R"({"reaction":"like","action":"none","reason":"r","tone":"warm"})"),
               "unknown field `tone`, expected one of `reaction`, `action`, `reason`"},
           Row{with("suggestion", R"({"reaction":"like","reason":"r"})"), "missing field `action`"},
           Row{with("choices", ""), "missing field `choices`"},
           Row{with("kind", R"("Comment")"), "unknown variant `Comment`, expected `comment` or `reply`"},
           Row{with("status", R"("canceled")"),
               "unknown variant `canceled`, expected one of `writing`, `written`, `failed`, `cancelled`"},
           Row{with("suggestion", R"({"reaction":"Like","action":"none","reason":"r"})"),
               "unknown variant `Like`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
           Row{with("createdAt", "1.7e12"), "invalid type: floating point `1700000000000.0`, expected i64"},
           Row{with("choices", R"([{"id":"c","position":1,"text":"t","reason":"r","pick":"yes"}])"),
               "invalid type: string \"yes\", expected a boolean"},
           Row{with("error", "3"), "invalid type: integer `3`, expected a string"},
           Row{with("id", "null"), "invalid type: null, expected a string"},
           Row{"\"p1\"", "invalid type: string \"p1\", expected struct Proposal"},
       }) {
    // Messages are compared whole. For createdAt, 1.7e12 is a whole number in value but is still
    // refused, because its exponent makes it a floating point number.
    auto r = json::read<Proposal>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

}  // namespace
