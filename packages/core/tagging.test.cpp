/*
 * Tests the path of a tag change from the caller's lists to ids, and the reading of the server's
 * answer to it. Tables of cases run through tag_change, tag_ids_by_name and tag_ids_of in turn,
 * comparing either the value or the full sentence of the failure. The last tests pin the schema of
 * Retagged and the limits of what it reads.
 */
#include "core/tagging.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using quorvel::core::tagging::Retagged;
using quorvel::core::tagging::Subject;
using quorvel::core::tagging::SubjectTag;
using quorvel::core::tagging::TagChange;
using quorvel::core::tagging::tag_change;
using quorvel::core::tagging::tag_ids_by_name;
using quorvel::core::tagging::tag_ids_of;
using Names = std::vector<std::string>;

// Success gives the empty text, so a table can hold one expected sentence per row and compare it
// whether the call succeeds or fails.
template <class T>
std::string said(const quorvel::core::Result<T>& r) {
  return r ? "" : r.error().message;
}

TEST(TagChanges, are_a_set_or_an_edit_or_one_of_three_sentences) {
  const std::string both = "give either the tags to set, or those to add and remove, not both";
  const std::string none = "name the tags to add or remove, or those to set";
  // A row expects either a change with an empty sentence, or no change and the sentence of the
  // refusal.
  struct Case {
    std::optional<Names> set;
    Names add, remove;
    std::optional<TagChange> change;
    std::string sentence;
  };
  // An empty set that was given is a valid change, while three lists left out or empty are not. In
  // the last row "x" is on one side only, so "A" is named, although `remove` lists "B" before it.
  const Case cases[] = {
      {Names{}, {}, {}, TagChange{TagChange::Set{}}, ""},
      {Names{"B", "A", "B"}, {}, {}, TagChange{TagChange::Set{{"B", "A", "B"}}}, ""},
      {Names{}, {"A"}, {}, std::nullopt, both},
      {Names{"A"}, {}, {"A"}, std::nullopt, both},
      {std::nullopt, {}, {}, std::nullopt, none},
      {std::nullopt, {"A"}, {}, TagChange{TagChange::Edit{{"A"}, {}}}, ""},
      {std::nullopt, {}, {"A"}, TagChange{TagChange::Edit{{}, {"A"}}}, ""},
      // Equal only byte for byte: case and blanks count here.
      {std::nullopt, {"Champion"}, {"champion", " Champion"}, TagChange{TagChange::Edit{{"Champion"}, {"champion", " Champion"}}}, ""},
      // The first of `add` that `remove` also holds is the one named.
      {std::nullopt, {"x", "A", "B"}, {"B", "A"}, std::nullopt, R"("A" is both added and removed)"},
  };
  for (const auto& c : cases) {
    auto change = tag_change(c.set, c.add, c.remove);
    EXPECT_EQ(said(change), c.sentence);
    if (c.change) {
      // The value may be taken out only after this check, which ends the test on a failure.
      ASSERT_TRUE(change.ok());
      EXPECT_EQ(*change, *c.change);
    }
  }
}

// Only the id and the name matter to the matching, so the other fields hold fixed fillers.
SubjectTag tag(std::string id, std::string name) { return SubjectTag{std::move(id), std::move(name), "d", "u", 1, 1}; }

// t1 and t4 have the same name once lower-cased, which tests that the earlier one is taken. The
// other two need full Unicode lower-casing: "ẞ" becomes "ß", and "İ" becomes two characters, an i
// and a combining dot above. A conversion of ASCII letters alone would miss both.
TEST(TagNames, find_their_tags_trimmed_and_lower_cased_in_full) {
  const std::vector<SubjectTag> tags{tag("t1", "Decision maker"), tag("t2", "STRASSE ẞ"), tag("t3", "İstanbul"),
                                     tag("t4", "decision MAKER")};
  struct Case {
    Names names;
    std::vector<std::string> ids;
  };
  // The second row surrounds the name with a no-break space, a tab and a line break, so trimming
  // has to cover more than plain spaces.
  const Case cases[] = {
      {{}, {}},
      {{"\u00a0 decision MAKER\t\n"}, {"t1"}},  // the first tag of that name wins
      {{"strasse ß"}, {"t2"}},
      {{"i̇stanbul"}, {"t3"}},
  };
  for (const auto& c : cases) {
    auto ids = tag_ids_by_name(Subject::lead, tags, c.names);
    ASSERT_TRUE(ids.ok()) << said(ids);
    EXPECT_EQ(*ids, c.ids);
  }
  // Two names of one tag give its id twice; a name is never taken for an id.
  const Names twice{"Decision maker", " decision maker "};
  EXPECT_EQ(*tag_ids_by_name(Subject::lead, tags, twice), (std::vector<std::string>{"t1", "t1"}));
  // This is the id of the first tag and nobody's name, so it has to fail.
  const Names an_id{"t1"};
  EXPECT_EQ(said(tag_ids_by_name(Subject::lead, tags, an_id)),
            R"(no lead tag named "t1"; the lead tags are "Decision maker", "STRASSE ẞ", "İstanbul", "decision MAKER")");
}

TEST(TagNames, that_match_nothing_are_named_together_with_the_set) {
  const std::vector<SubjectTag> lead_tags{tag("t1", "Decision maker")};
  // The names are quoted trimmed in the sentence, and the one in the middle that does match is
  // left out of it.
  const Names two{" Champion", "Decision maker", "Budget "};
  EXPECT_EQ(said(tag_ids_by_name(Subject::lead, lead_tags, two)),
            R"(no lead tag named "Champion", "Budget"; the lead tags are "Decision maker")");
  const Names one{"Champion"};
  // With no tags to list, the sentence ends differently instead of with an empty list.
  EXPECT_EQ(said(tag_ids_by_name(Subject::company, {}, one)),
            R"(no company tag named "Champion"; the org has no company tags)");
}

TEST(TagNames, resolve_a_change_list_by_list) {
  const std::vector<SubjectTag> tags{tag("t1", "Decision maker"), tag("t2", "Champion"), tag("t3", "Budget")};
  struct Case {
    TagChange names;
    std::optional<TagChange> ids;
    std::string sentence;
  };
  // An empty set stays a set and doesn't become an edit. In the row with "Budget" and " champion "
  // both names clash with `remove`, and the first of `add` is reported even though `remove` holds
  // its match last.
  const Case cases[] = {
      {TagChange{TagChange::Set{{"champion", "BUDGET"}}}, TagChange{TagChange::Set{{"t2", "t3"}}}, ""},
      {TagChange{TagChange::Set{}}, TagChange{TagChange::Set{}}, ""},
      {TagChange{TagChange::Edit{{}, {"Budget"}}}, TagChange{TagChange::Edit{{}, {"t3"}}}, ""},
      {TagChange{TagChange::Edit{{"Champion", "Budget"}, {"Decision maker"}}},
       TagChange{TagChange::Edit{{"t2", "t3"}, {"t1"}}}, ""},
      // An unknown name of `add` is the one reported; `remove` is not looked at.
      {TagChange{TagChange::Edit{{"Nope"}, {"Other"}}}, std::nullopt,
       R"(no company tag named "Nope"; the company tags are "Decision maker", "Champion", "Budget")"},
      {TagChange{TagChange::Edit{{"Champion"}, {"Other"}}}, std::nullopt,
       R"(no company tag named "Other"; the company tags are "Decision maker", "Champion", "Budget")"},
      // Two spellings of one tag, on both sides: refused naming the one of `add` as it was given.
      {TagChange{TagChange::Edit{{"Budget", " champion "}, {"Decision maker", "CHAMPION", "budget"}}}, std::nullopt,
       R"("Budget" is both added and removed)"},
      {TagChange{TagChange::Edit{{" champion "}, {"CHAMPION"}}}, std::nullopt,
       R"(" champion " is both added and removed)"},
  };
  for (const auto& c : cases) {
    auto ids = tag_ids_of(Subject::company, tags, c.names);
    EXPECT_EQ(said(ids), c.sentence);
    if (c.ids) {
      ASSERT_TRUE(ids.ok());
      EXPECT_EQ(*ids, *c.ids);
    }
  }
}

// The schema is compared as text indented by two spaces with a line break at the end, so the
// golden file must have that exact form.
TEST(RetaggedRecord, pins_its_schema) {
  json::Value all = json::Value::object();
  all["Retagged"] = json::schema_for<Retagged>();
  quorvel::testing::expect_golden("packages/core/golden/tagging.schemas.json", all.dump(2) + "\n");
}

TEST(RetaggedRecord, reads_both_keys_as_required_and_skips_others) {
  struct Case {
    const char* text;
    bool reads;
  };
  // The count is an unsigned 32-bit number: 4294967295 is the largest that reads, and one more, a
  // negative or a fraction fails. Neither key has a default when reading, despite the initial 0 in
  // the struct.
  const Case cases[] = {
      {R"({"tagged":2,"missing":["l9"],"more":true})", true},
      {R"({"tagged":4294967295,"missing":[]})", true},
      {R"({"missing":[]})", false},
      {R"({"tagged":2})", false},
      {R"({"tagged":-1,"missing":[]})", false},
      {R"({"tagged":1.5,"missing":[]})", false},
      {R"({"tagged":4294967296,"missing":[]})", false},
      {R"({"tagged":1,"missing":[null]})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(json::read<Retagged>(std::string_view(c.text)).ok(), c.reads) << c.text;
  // Writing gives the keys in the order in which describe() lists them.
  EXPECT_EQ(json::write_text(Retagged{2, {"l9"}}), R"({"tagged":2,"missing":["l9"]})");
}

}  // namespace
