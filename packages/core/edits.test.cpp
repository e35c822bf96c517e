/*
 * Runs hunks over tables of texts and edits, and checks the JSON form of the records it takes and
 * gives. Accepted cases compare both the new text and the hunks, which shown flattens into one
 * short string. Refused cases compare the sentence, with the number of the edit that failed. The
 * record tests pin the schemas, the strict reading of an edit, and a round trip of written hunks,
 * again compared through shown.
 */
#include "core/edits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::edits;

// A hunk as one line of text: "@2 =two -four +FOUR", each line marked as the panel marks it.
std::string shown(const std::vector<Hunk>& hunks) {
  std::string out;
  for (const auto& hunk : hunks) {
    if (!out.empty()) out += " | ";
    out += "@" + std::to_string(hunk.line);
    for (const auto& line : hunk.lines) {
      out += " ";
      // Line derives from std::variant, and the cast below hands std::visit that base. A line that
      // is neither Same nor Removed must be Added, the only other alternative.
      std::visit(
          [&](const auto& l) {
            using L = std::decay_t<decltype(l)>;
            out += std::is_same_v<L, Same> ? "=" : std::is_same_v<L, Removed> ? "-" : "+";
            out += l.text;
          },
          static_cast<const Line::variant&>(line));
    }
  }
  return out;
}

// In the expected hunks a mark with nothing after it is an empty line: "@1 +a +b +" ends with the
// empty piece after the final line feed.
struct Case {
  const char* name;
  std::string text;
  std::vector<Edit> edits;
  std::string after;
  std::string hunks;
};

TEST(TextEdits, answer_the_hunks_of_each_replacement) {
  const std::string six = "one\ntwo\nthree\nfour\nfive\nsix";
  const std::string long_text = "l1\nl2\nx3\nl4\nl5\nl6\nl7\nl8\nx9\nl10\nl11";
  // Where two edits touch one line, the second hunk removes "Ab", the line as the first edit left
  // it, not the "ab" of the start. An edit that puts back the same text succeeds without a hunk.
  const std::vector<Case> cases = {
      {"a word in the middle", six, {{"four", "FOUR"}}, "one\ntwo\nthree\nFOUR\nfive\nsix",
       "@2 =two =three -four +FOUR =five =six"},
      {"an empty text written", "", {{"", "a\nb"}}, "a\nb", "@1 +a +b"},
      {"an empty text written with a final line feed", "", {{"", "a\nb\n"}}, "a\nb\n", "@1 +a +b +"},
      {"nothing written into nothing", "", {{"", ""}}, "", ""},
      {"the same text put back", six, {{"four", "four"}}, six, ""},
      {"every place, answered top first", long_text, {{"x", "y", true}}, "l1\nl2\ny3\nl4\nl5\nl6\nl7\nl8\ny9\nl10\nl11",
       "@1 =l1 =l2 -x3 +y3 =l4 =l5 | @7 =l7 =l8 -x9 +y9 =l10 =l11"},
      {"two edits on one line", "ab\ncd", {{"a", "A"}, {"b", "B"}}, "AB\ncd", "@1 -ab +Ab =cd | @1 -Ab +AB =cd"},
      {"a whole text taken out", "a\nb", {{"a\nb", ""}}, "", "@1 -a -b +"},
      {"a middle line taken out with its line feed", "a\nb\nc", {{"b\n", ""}}, "a\nc", "@1 =a -b -c +c"},
      {"the first line", "a\nb\nc\nd", {{"a", "A"}}, "A\nb\nc\nd", "@1 -a +A =b =c"},
      {"the second line", "a\nb\nc\nd", {{"b", "B"}}, "a\nB\nc\nd", "@1 =a -b +B =c =d"},
      {"the last line before a final line feed", "a\nb\n", {{"b", "B"}}, "a\nB\n", "@1 =a -b +B"},
      {"carriage returns kept only where lines change", "a\r\nb\r\nc\r\nd", {{"b", "B"}}, "a\r\nB\r\nc\r\nd",
       "@1 =a -b\r +B\r =c =d"},
      {"two equal letters in three", "aaa", {{"aa", "b"}}, "ba", "@1 -aaa +ba"},
      {"one place with all", six, {{"six", "6", true}}, "one\ntwo\nthree\nfour\nfive\n6", "@4 =four =five -six +6"},
      {"no edits", six, {}, six, ""},
  };
  for (const auto& c : cases) {
    auto r = hunks(c.text, c.edits);
    // Ends the test at the first refusal, because the lines below read the result.
    ASSERT_TRUE(r) << c.name << ": " << r.error().message;
    EXPECT_EQ(r->text, c.after) << c.name;
    EXPECT_EQ(shown(r->hunks), c.hunks) << c.name;
  }
}

TEST(TextEdits, refuse_with_the_failing_edits_number) {
  struct Refusal {
    std::string text;
    std::vector<Edit> edits;
    const char* sentence;
  };
  // In "a a" the edit would change nothing, yet it is refused, since the places are counted before
  // the texts are compared. In "abc" the third edit would fit, but the second one's failure ends
  // the work before it.
  const std::vector<Refusal> cases = {
      {"one\ntwo", {{"", "x"}}, "Edit 1's old text is empty, but the text isn't: name the piece to change."},
      {"", {{"a", "b"}}, "Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"a a", {{"a", "a"}}, "Edit 1's old text is in it 2 times: give more of the text around it, or set all."},
      {"abc", {{"a", "A"}, {"z", "Z"}, {"c", "C"}},
       "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      // The second edit sees the first one's change: the piece it names is gone.
      {"abc", {{"a", "A"}, {"a", "x"}}, "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"x x x", {{"y", "z"}, {"x", "y"}}, "Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"x x x", {{"x", "y"}}, "Edit 1's old text is in it 3 times: give more of the text around it, or set all."},
  };
  for (const auto& c : cases) {
    auto r = hunks(c.text, c.edits);
    ASSERT_FALSE(r) << c.sentence;
    EXPECT_EQ(r.error().message, c.sentence);
  }
}

TEST(TextEditRecords, pin_their_schemas) {
  // Same, Removed and Added have no entry of their own here; they are the kinds of Line.
  json::Value all = json::Value::object();
  all["Edit"] = json::schema_for<Edit>();
  all["Edited"] = json::schema_for<Edited>();
  all["Hunk"] = json::schema_for<Hunk>();
  all["Line"] = json::schema_for<Line>();
  quorvel::testing::expect_golden("packages/core/golden/edits.schemas.json", all.dump(2) + "\n");
}

TEST(TextEditRecords, read_edits_strictly_and_write_lines_kind_first) {
  // The members come in reverse order and `all` is left out, which must read as false.
  auto edit = json::read<Edit>(R"({"new": "b", "old": "a"})");
  ASSERT_TRUE(edit) << edit.error().message;
  EXPECT_FALSE(edit->all);
  // Both required members are good, so the extra one alone causes the refusal.
  EXPECT_EQ(json::read<Edit>(R"({"old": "a", "new": "b", "every": true})").error().message,
            "unknown field `every`, expected one of `old`, `new`, `all`");
  EXPECT_EQ(json::read<Edit>(R"({"old": "a"})").error().message, "missing field `new`");

  auto applied = hunks("one\ntwo", {{"two", "2"}});
  ASSERT_TRUE(applied);
  EXPECT_EQ(json::write_text(Edited{applied->hunks}),
            R"({"hunks":[{"line":1,"lines":[{"kind":"same","text":"one"},{"kind":"removed","text":"two"},)"
            R"({"kind":"added","text":"2"}]}]})");
  // What was written must read back to the same hunks, with each kind choosing its own alternative
  // again.
  auto back = json::read<Edited>(json::write_text(Edited{applied->hunks}));
  ASSERT_TRUE(back);
  EXPECT_EQ(shown(back->hunks), "@1 =one -two +2");
  // A kind outside the three is refused, and the sentence names them in the order Line describes
  // them.
  EXPECT_EQ(json::read<Line>(R"({"kind": "kept", "text": "a"})").error().message,
            "unknown variant `kept`, expected one of `same`, `removed`, `added`");
}

}  // namespace
