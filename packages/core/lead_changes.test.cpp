/*
 * Checks how text is cut into profile entries and how the lead-change records pass through JSON.
 * Splitting is tested on literal strings, both for the entries found and for the memory they point
 * into. The records are tested from three sides: their schemas against a golden file, their
 * written text against exact strings, and their reading against answers with keys missing, added,
 * repeated or of the wrong type.
 */
#include "core/lead_changes.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::leads;
using Entries = std::vector<std::string_view>;

TEST(SplitProfiles, ends_an_entry_at_white_space_and_commas_only) {
  struct Case {
    std::string_view text;
    Entries entries;
  };
  // A run of separators yields no empty entries, so text made of separators alone gives an empty
  // list.
  const Case cases[] = {
      {"", {}},
      {" ,\n\t,\u3000", {}},
      {"a,b c\nd", {"a", "b", "c", "d"}},
      {"a,b\tc\nd", {"a", "b", "c", "d"}},
      {"a,b\u00A0c\nd", {"a", "b", "c", "d"}},
      {"a,b\u3000c\nd", {"a", "b", "c", "d"}},
      {"a\u0085b\u1680c\u2000d\u200Ae\u2028f\u2029g\u202Fh\u205Fi\r\vj\fk", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}},
      {",,linkedin.com/in/x,,\n\n", {"linkedin.com/in/x"}},
      // Not separators: a zero-width space, a semicolon, a full-width comma.
      {"a\u200Bb;c\uFF0Cd", {"a\u200Bb;c\uFF0Cd"}},
      // Repeats stay; nothing is trimmed or lower-cased.
      {"X/ X/", {"X/", "X/"}},
      // A stray byte is part of an entry.
      {"a\xC3 b", {"a\xC3", "b"}},
  };
  for (const auto& c : cases) {
    auto entries = split_profiles(c.text);
    EXPECT_EQ(entries, c.entries) << c.text;
    // Each entry is a slice of the text itself.
    for (auto e : entries) EXPECT_TRUE(e.data() >= c.text.data() && e.data() + e.size() <= c.text.data() + c.text.size());
  }
}

// The schemas sit in one object under their type names, so a change to one record shows up as a
// difference in a single golden file.
TEST(LeadChangeRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Seen"] = json::schema_for<Seen>();
  all["NewLeads"] = json::schema_for<NewLeads>();
  all["LeadsAdded"] = json::schema_for<LeadsAdded>();
  all["AddedBatch"] = json::schema_for<AddedBatch>();
  all["Assigned"] = json::schema_for<Assigned>();
  all["Blacklisted"] = json::schema_for<Blacklisted>();
  all["Blacklist"] = json::schema_for<Blacklist>();
  all["BlockedAdded"] = json::schema_for<BlockedAdded>();
  all["LeadFound"] = json::schema_for<LeadFound>();
  quorvel::testing::expect_golden("packages/core/golden/lead_changes.schemas.json", all.dump(2) + "\n");
}

TEST(LeadChangeRecords, write_every_member_of_what_is_known_and_read_answers_strictly) {
  // Unset optionals are written as null rather than left out, and the line break inside the text
  // is escaped.
  EXPECT_EQ(json::write_text(NewLeads{"a\nb", {Seen{"x", {}, {}, {}, {}}}}),
            R"({"text":"a\nb","details":[{"profile":"x","name":null,"headline":null,"location":null,"pictureUrl":null}]})");
  // Strict reading concerns required keys and value types; an unknown key is still skipped.
  EXPECT_EQ(json::read<Assigned>(R"({"assigned":3,"other":true})").value().assigned, 3u);
  // The server's answer must name all three lists; the blocked profiles are written under their own name.
  EXPECT_FALSE(json::read<AddedBatch>(R"({"leads":[],"rejected":[]})").ok());
  EXPECT_TRUE(json::read<AddedBatch>(R"({"leads":[],"rejected":[],"blacklisted":["b"],"extra":1})").ok());
  EXPECT_EQ(json::write_text(LeadsAdded{{}, {"r"}, {"b"}}), R"({"leads":[],"rejected":["r"],"blocked":["b"]})");
  // The count is required and not converted: a negative, fractional or quoted number fails the
  // read.
  for (auto bad : {R"({})", R"({"assigned":-1})", R"({"assigned":1.5})", R"({"assigned":"1"})"})
    EXPECT_FALSE(json::read<Assigned>(bad).ok()) << bad;
}

TEST(LeadChangeRecords, read_the_blocklist_answers_with_their_three_keys_required) {
  // The closing brace is left off so that a case can append more keys, an unknown one or a second
  // id, before it closes the object itself.
  const std::string entry = R"({"id":"b1","linkedinUrl":"https://www.linkedin.com/in/x","createdAt":17)";
  struct Case {
    std::string text;
    bool reads;
  };
  // One entry with a missing createdAt, a quoted createdAt or a repeated id fails the whole
  // answer.
  const Case cases[] = {
      {R"({"blacklisted":[)" + entry + R"(}],"rejected":["r"],"removedLeads":2})", true},
      // Other keys are skipped, in the answer and in its entries.
      {R"({"blacklisted":[)" + entry + R"(,"by":"u1"}],"rejected":[],"removedLeads":0,"more":1})", true},
      {R"({"blacklisted":[{"id":"b1","linkedinUrl":"x"}],"rejected":[],"removedLeads":0})", false},
      {R"({"blacklisted":[)" + entry + R"(,"id":"b2"}],"rejected":[],"removedLeads":0})", false},
      {R"({"blacklisted":[{"id":"b1","linkedinUrl":"x","createdAt":"17"}],"rejected":[],"removedLeads":0})", false},
      {R"({"blacklisted":[],"rejected":[]})", false},
      {R"({"blacklisted":[],"removedLeads":1})", false},
      {R"({"blacklisted":[],"rejected":[],"removedLeads":-1})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json::read<Blacklisted>(c.text).ok(), c.reads) << c.text;
  // The first case must stay a complete, valid answer, since its value is taken here without a
  // check.
  auto one = json::read<Blacklisted>(cases[0].text).value();
  EXPECT_EQ(one.blacklisted, (std::vector<Blocked>{{"b1", "https://www.linkedin.com/in/x", 17}}));
  EXPECT_EQ(one.removed_leads, 2u);
  EXPECT_TRUE(json::read<Blacklist>(R"({"blacklisted":[],"next":null})").ok());
  // The list is known only by its own key; under another name it counts as missing.
  EXPECT_FALSE(json::read<Blacklist>(R"({"blocked":[]})").ok());
  // A look-up's lead may be null or missing, never of another shape.
  EXPECT_FALSE(json::read<LeadFound>(R"({"other":1})").value().lead);
  EXPECT_FALSE(json::read<LeadFound>(R"({"lead":null})").value().lead);
  EXPECT_FALSE(json::read<LeadFound>(R"({"lead":"l1"})").ok());
}

}  // namespace
