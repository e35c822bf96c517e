/*
 * Checks the titles made from message texts and the snapshots taken of publications and ideas. The
 * title tests compare title_of with expected strings, first for markup and line choice, then for
 * the cut at sixty characters. The snapshot tests build a publication and an idea by hand, compare
 * the written JSON, and pin the schemas in a golden file. They share only the repeat helper and no
 * state.
 */
#include "core/messages.hpp"

#include <gtest/gtest.h>

#include "core/ideas.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::messages;

// Repeats a whole piece, since std::string's own fill constructor repeats a single char and "é"
// takes two bytes in UTF-8.
std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(MessageTitles, replace_markup_by_labels_and_keep_one_line) {
  struct Row {
    std::string text;
    std::string title;
  };
  // Markup that fails a rule stays in the title exactly as written: a capital, a digit or a
  // leading hyphen in the kind, white space in the id, a gap before the parenthesis, or a missing
  // part. In `@[@[Inner](idea:i1)` the first "@[" opens the markup and its label runs to the first
  // "]", which gives "@[Inner"; labels are not searched again. An empty label leaves the spaces on
  // both sides, hence the double space in "x  y". Blank lines at the start are skipped before the
  // first line is taken.
  for (const auto& [text, title] : std::initializer_list<Row>{
           {"@[Why we hire slowly](idea:i1) and what it costs", "Why we hire slowly and what it costs"},
           {"See @[Q3](publication:p-9) now", "See Q3 now"},
           {"@[Kind](Idea:i1)", "@[Kind](Idea:i1)"},
           {"@[Kind](idea2:i1)", "@[Kind](idea2:i1)"},
           {"@[Kind](-idea:i1)", "@[Kind](-idea:i1)"},
           {"@[Id](idea:i 1)", "@[Id](idea:i 1)"},
           {"@[Gap] (idea:i1)", "@[Gap] (idea:i1)"},
           {"@[No id](idea:)", "@[No id](idea:)"},
           {"@[No kind](:i1)", "@[No kind](:i1)"},
           {"@[Unclosed](idea:i1", "@[Unclosed](idea:i1"},
           {"@[Never ends", "@[Never ends"},
           {"@[Ends in \\", "@[Ends in \\"},
           {"@[a \\] b](file:2)", "a ] b"},
           {"@[back\\\\slash](file:2)", "back\\slash"},
           {"x @[](idea:i1) y", "x  y"},
           {"@[](idea:i1)", ""},
           {"@[@[Inner](idea:i1)", "@[Inner"},
           {"@[first](issue-label:a:b) done", "first done"},
           {"\n\n  \nFirst line\nsecond", "First line"},
           {"Windows\r\nline", "Windows"},
           {"", ""},
           {" \t\n ", ""},
           {"  padded  \nnext", "padded"},
       })
    EXPECT_EQ(title_of(text), title) << text;
}

TEST(MessageTitles, cut_long_first_lines_at_sixty_characters) {
  const std::string sixty(60, 'a');
  // Exactly sixty characters stay whole; the limit counts the text without the "…", so a cut title
  // can have sixty-one.
  EXPECT_EQ(title_of(sixty), sixty);
  EXPECT_EQ(title_of(sixty + "b"), sixty + "…");
  // Sixty-one of these letters are 122 bytes, so a limit counted in bytes would cut far too early.
  EXPECT_EQ(title_of(repeat("é", 61)), repeat("é", 60) + "…");
  // Cut before the last space among the first sixty, trailing white space trimmed.
  EXPECT_EQ(title_of("We hire slowly because every hire we make changes the whole team for years"),
            "We hire slowly because every hire we make changes the whole…");
  // The first sixty characters are 50 a's, two spaces and 8 b's. Cutting at the last space leaves
  // one space at the end, which must go before the "…" is added.
  EXPECT_EQ(title_of(std::string(50, 'a') + "  " + std::string(12, 'b')), std::string(50, 'a') + "…");
  // The space is the sixtieth character itself, so the cut falls right after the 59 letters.
  EXPECT_EQ(title_of(std::string(59, 'a') + " bcd"), std::string(59, 'a') + "…");
}

TEST(MessageSnapshots, keep_what_a_publication_and_an_idea_were) {
  quorvel::core::publications::Publication publication;
  publication.id = "p1";
  publication.status = quorvel::core::publications::Status::scheduled;
  publication.content = "We are hiring.";
  publication.channels = {"linkedin-1", "bluesky-2"};
  publication.scheduled_at = 1792000000000;
  // The second file has no name, so the snapshot lists "A file" in its place and keeps as many
  // entries as there are files.
  publication.media = {{"m1", std::nullopt, "team.jpg", std::nullopt, std::nullopt, true},
                       {"m2", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false}};
  publication.tags = {{"t1", "Hiring", 1}, {"t2", "Team", 2}};
  // The time taken differs from the scheduled time, so swapping the two would show in the text
  // below.
  auto snapshot = Snapshot::of_publication(publication, 1793000000000);
  EXPECT_EQ(json::write_text(snapshot),
            R"({"id":"p1","status":"scheduled","content":"We are hiring.","channels":["linkedin-1","bluesky-2"],)"
            R"("scheduledAt":1792000000000,"firstComment":null,"files":["team.jpg","A file"],)"
            R"("tags":["Hiring","Team"],"takenAt":1793000000000})");
  // With no files and no tags the snapshot holds empty lists, not a placeholder name.
  publication.media.clear();
  publication.tags.clear();
  auto bare = Snapshot::of_publication(publication, 1);
  EXPECT_TRUE(bare.files.empty() && bare.tags.empty());

  // Only the id, the body and the tags' names reach the snapshot; the idea's other values are left
  // behind. The 9 passed as the time differs from the idea's own numbers, so it can't be mistaken
  // for one of them.
  quorvel::core::ideas::Idea idea{"i1", "g", 3, "# Why\nwe hire slowly", "u1", {{"t1", "Hiring", 1}}, {"r1"}, {}, 1, 2};
  EXPECT_EQ(json::write_text(Snapshot::of_idea(idea, 9)),
            R"({"id":"i1","body":"# Why\nwe hire slowly","tags":["Hiring"],"takenAt":9})");
  idea.tags.clear();
  EXPECT_TRUE(Snapshot::of_idea(idea, 9).tags.empty());
}

TEST(MessageSnapshots, are_closed_records_with_pinned_schemas) {
  // The extra key group makes the read fail, because snapshots are closed records, unlike those of
  // media.hpp.
  EXPECT_FALSE(json::read<IdeaSnapshot>(R"({"id":"i","body":"b","tags":[],"takenAt":1,"group":"g"})"));
  // Null counts as data: it is accepted and written back as null, whereas leaving the key out is
  // an error, as the check on the missing field shows.
  auto other = json::read<Snapshot>(R"({"id":"voice.tone","title":"Voice › Tone","data":null,"takenAt":1})");
  ASSERT_TRUE(other) << other.error().message;
  EXPECT_EQ(json::write_text(*other), R"({"id":"voice.tone","title":"Voice › Tone","data":null,"takenAt":1})");
  EXPECT_EQ(json::read<Snapshot>(R"({"id":"a","title":"b","takenAt":1})").error().message, "missing field `data`");
  // Pins the three snapshot records, so a changed key or description in them needs the golden file
  // changed too.
  json::Value all = json::Value::object();
  all["IdeaSnapshot"] = json::schema_for<IdeaSnapshot>();
  all["PublicationSnapshot"] = json::schema_for<PublicationSnapshot>();
  all["Snapshot"] = json::schema_for<Snapshot>();
  quorvel::testing::expect_golden("packages/core/golden/messages.schemas.json", all.dump(2) + "\n");
}

}  // namespace
