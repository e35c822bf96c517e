/*
 * Pins down the text checker from its parts up to the whole. The first tests cover fold and the
 * finders that work over code points: phrases, marker tokens, links and emoji clusters. Next come
 * the JSON form of a Finding and then check, which takes a UTF-8 text and a brief and returns
 * findings. Spans are half-open and count code points, not bytes, so an Arabic letter or an emoji
 * moves them by one. Most tests loop over a table of cases, and the exact wording of each message
 * is part of what they hold fixed.
 */
#include "core/strategy/lint.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "core/strategy/brief.hpp"
#include "support/golden.hpp"

namespace {

using namespace quorvel::core::strategy::lint;
namespace json = quorvel::core::json;

// Lets the tables write spans as number pairs. Each pair is from and one past the end: {3, 8} over
// "We Delve" covers the five characters of "Delve".
std::vector<Span> spans(std::initializer_list<std::pair<std::size_t, std::size_t>> list) {
  std::vector<Span> out;
  for (auto [from, to] : list) out.push_back({from, to});
  return out;
}

TEST(LintFold, drops_arabic_marks_unites_alefs_and_lower_cases_in_full) {
  auto folded = fold(code_points("A\u0623\u0640\u064Eb\u0130\u0624\u0671"));
  EXPECT_EQ(folded.chars, U"a\u0627bi\u0307\u0624\u0627");
  // Each folded character keeps the index it came from, which is how a match in folded text can be
  // turned back into a span of the original. The jump from 1 to 4 is the two dropped marks, and
  // the double 5 is the letter that became two.
  EXPECT_EQ(folded.from, (std::vector<std::size_t>{0, 1, 4, 5, 5, 6, 7}));
  // Below U+00C0 only A to Z change.
  EXPECT_EQ(fold(U"\u00B5Z[").chars, U"\u00B5z[");
}

// Both text and phrase are folded, yet the span covers the text as written: four letters match
// across six code points when two vowel marks stand between them. A hyphen ends a word, while a
// letter, digit or underscore next to the match rules it out, so "delved", "delve_x" and "delve1"
// give nothing. Overlapping matches are all reported, as "aa aa" at 0 and at 3. A phrase that is
// empty, or is empty once folded, matches nowhere.
TEST(LintFindPhrase, matches_whole_words_folded_and_spans_the_text) {
  struct Case {
    std::string_view text;
    std::string_view phrase;
    std::vector<Span> found;
  };
  // "كتاب" (book) as the text writes it: vowel marks, tatweel, a hamza on its alef.
  for (const auto& c : std::vector<Case>{
           {"We Delve deeper; delved.", "delve", spans({{3, 8}})},
           {"DELVE-delve. delve_x delve1", "delve", spans({{0, 5}, {6, 11}})},
           {"A Game-Changer!", "game-changer", spans({{2, 14}})},
           {"\u0643\u0650\u062A\u064E\u0627\u0628", "\u0643\u062A\u0627\u0628", spans({{0, 6}})},
           {"\u0643\u062A\u0640\u0627\u0628", "\u0643\u062A\u0627\u0628", spans({{0, 5}})},
           {"\u0623\u0645\u0644", "\u0627\u0645\u0644", spans({{0, 3}})},
           {"\u0627\u0645\u0644", "\u0625\u0645\u0644", spans({{0, 3}})},
           // Marks dropped at a match's edges stay outside it.
           {"\u064E\u0643\u062A\u0627\u0628\u064F x", "\u0643\u062A\u0627\u0628", spans({{1, 5}})},
           {"aa aa aa", "aa aa", spans({{0, 5}, {3, 8}})},
           {"delve", "", {}},
           {"delve", "\u064E\u0640", {}},
           {"de", "delve", {}},
           {"\u00C9t\u00C9 \u00E9t\u00E9", "\u00E9t\u00E9", spans({{0, 3}, {4, 7}})}}) {
    // The text and phrase are printed because a failure inside a loop would not otherwise tell
    // which case broke.
    EXPECT_EQ(find_phrase(code_points(c.text), code_points(c.phrase)), c.found) << c.text << " / " << c.phrase;
  }
}

// A marker counts when no word character stands before it and at least one follows. In "##twice"
// the first marker has no word after it, so the token starts at the second, at 16. The "#" of a
// URL fragment follows a slash and therefore counts as a hashtag, while the "@" of a mail address
// is glued to "ann" and does not.
TEST(LintFindTokens, starts_at_a_marker_not_glued_to_a_word) {
  struct Case {
    std::string_view text;
    char32_t marker;
    std::vector<Span> found;
  };
  for (const auto& c : std::vector<Case>{
           {"#one two #2026 ##twice", '#', spans({{0, 4}, {9, 14}, {16, 22}})},
           {"a# # end#", '#', {}},
           {"see https://x.io/#frag", '#', spans({{17, 22}})},
           {"mail ann@example.com or @bo_b!", '@', spans({{24, 29}})},
           {"#\u0645\u0631\u062D\u0628\u0627", '#', spans({{0, 6}})}}) {
    EXPECT_EQ(find_tokens(code_points(c.text), c.marker), c.found) << c.text;
  }
}

TEST(LintFindLinks, run_from_a_word_start_to_white_space) {
  struct Case {
    std::string_view text;
    std::vector<Span> found;
  };
  for (const auto& c : std::vector<Case>{
           {"Read HTTPS://X.IO/a, then www.y.org", spans({{5, 20}, {26, 35}})},
           {"xhttp://glued.io", {}},
           {"(http://x.io)\u00A0next", spans({{1, 13}})},
           {"http:/nope www.", spans({{11, 15}})},
           {"\u00E9 http://x.io\u3000", spans({{2, 13}})}}) {
    EXPECT_EQ(find_links(code_points(c.text)), c.found) << c.text;
  }
}

// Spans here are what the emoji allowance counts, so a family of three joined by U+200D is one
// emoji of five code points. Regional indicators pair up from the left, making two flags out of
// four, and one without a neighbour stands alone. Selectors and skin tones with no emoji before
// them give nothing.
TEST(LintEmojiClusters, count_joined_toned_selected_and_flag_emoji_once) {
  struct Case {
    std::u32string_view text;
    std::vector<Span> found;
  };
  for (const auto& c : std::vector<Case>{
           {U"\U0001F468\u200D\U0001F469\u200D\U0001F467 x", spans({{0, 5}})},
           {U"\U0001F44D\U0001F3FD", spans({{0, 2}})},
           {U"\u2764\uFE0F!", spans({{0, 2}})},
           {U"\U0001F1EF\U0001F1F4\U0001F1F8\U0001F1E6", spans({{0, 2}, {2, 4}})},
           {U"\U0001F1EFa\U0001F1F4", spans({{0, 1}, {2, 3}})},
           // A keycap's parts extend the emoji before it, wherever that stands.
           {U"\u2B50 1\uFE0F\u20E3", spans({{0, 5}})},
           {U"1\uFE0F\u20E3 \u2B50", spans({{4, 5}})},
           {U"\U0001F44D\uFE0F\u20E3", spans({{0, 3}})},
           {U"\uFE0F\U0001F3FB plain", {}},
           {U"\u231A\u23E9\u2B1C\U0001F3F4\U000E0067\U000E007F", spans({{0, 1}, {1, 2}, {2, 3}, {3, 6}})}}) {
    EXPECT_EQ(emoji_clusters(c.text), c.found);
  }
}

TEST(LintRecords, pin_the_findings_schema) {
  quorvel::testing::expect_golden("packages/core/golden/strategy.lint.schemas.json",
                                  json::schema_for<Finding>().dump(2) + "\n");
}

TEST(LintRecords, write_a_finding_with_every_key) {
  EXPECT_EQ(json::write_text(Finding{Kind::avoided_word, "\"delve\" is avoided", Span{3, 8}}),
            R"({"kind":"avoided-word","says":"\"delve\" is avoided","span":{"from":3,"to":8}})");
  // A length finding is about the whole text and has no place in it, so its span is written as
  // null and the key stays.
  EXPECT_EQ(json::write_text(Finding{Kind::too_long, "a post is at most 3 characters; this is 4", std::nullopt}),
            R"({"kind":"too-long","says":"a post is at most 3 characters; this is 4","span":null})");
  std::vector<std::string_view> words;
  for (const auto& w : describe(Kind{}).words) words.push_back(w.text);
  // The words are compared in declared order, so adding, renaming or moving a Kind means changing
  // this list too.
  EXPECT_EQ(words, (std::vector<std::string_view>{"avoided-word", "preferred-term", "too-long", "too-many-hashtags",
                                                  "emoji", "link", "mention"}));
}

using quorvel::core::strategy::brief::Brief;
using quorvel::core::strategy::brief::Task;
namespace style = quorvel::core::strategy::style;

// Sets just the two parts these tests vary. The style is taken by value and then moved, so a
// caller can pass the same one again on every turn of a loop.
Brief briefed(Task task, style::Style s) {
  Brief brief;
  brief.task = task;
  brief.style = std::move(s);
  return brief;
}

// std::string's count constructor repeats a single char, but "é" is two bytes in UTF-8 and has to
// be repeated as a string.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(LintCheck, an_empty_text_passes_any_brief) {
  // Every rule is set as tight as it goes, including a limit of 0 characters and an avoided word
  // that is empty. Zero characters are not over a limit of zero, and the empty word matches
  // nothing.
  style::Style strict;
  strict.avoid = {"delve", ""};
  strict.prefer = {{"customers", {"users"}}};
  strict.hashtags = 0;
  strict.emoji = style::Emoji::never;
  strict.links = style::Links::never;
  strict.mentions = false;
  strict.length.comment = 0;
  EXPECT_TRUE(check("", briefed(Task::comment, strict)).empty());
  // The reverse case: a default brief sets no rules, so a hashtag, a mention, a link and an emoji
  // all pass.
  EXPECT_TRUE(check("anything #at all @x http://y.z \U0001F600", Brief{}).empty());
}

TEST(LintCheck, words_and_terms_are_quoted_as_the_text_writes_them) {
  style::Style s;
  s.avoid = {"delve", "game-changer", "\u0643\u062A\u0627\u0628"};
  s.prefer = {{"customers", {"users", "clients"}}, {"team", {"team"}}};
  auto findings = check("We Delve deeper; delved. A Game-Changer! \u0643\u0650\u062A\u0640\u0627\u0628 "
                        "Users and clients, team.",
                        briefed(Task::member_post, s));
  // Messages quote the slice of text under the span, not the entry from the style, hence "Delve"
  // with its capital and the Arabic word with its marks. One preferred term can give several
  // findings, here for "Users" and "clients", and a term listed against itself is still reported.
  std::vector<Finding> expected{
      {Kind::avoided_word, "\"Delve\" is avoided", Span{3, 8}},
      {Kind::avoided_word, "\"Game-Changer\" is avoided", Span{27, 39}},
      {Kind::avoided_word, "\"\u0643\u0650\u062A\u0640\u0627\u0628\" is avoided", Span{41, 47}},
      {Kind::preferred_term, "say \"customers\", not \"Users\"", Span{48, 53}},
      {Kind::preferred_term, "say \"customers\", not \"clients\"", Span{58, 65}},
      {Kind::preferred_term, "say \"team\", not \"team\"", Span{67, 71}}};
  EXPECT_EQ(findings, expected);
}

TEST(LintCheck, length_counts_characters_against_the_tasks_limit) {
  style::Style s;
  // Only the comment limit is set, which covers both comments and replies, and a reply's message
  // says "a comment" too. The 5000-character post passes because no post limit exists yet. White
  // space counts: a space, 399 letters and a newline make 401.
  s.length.comment = 400;
  struct Case {
    Task task;
    std::string text;
    std::optional<std::string> says;
  };
  for (const auto& c : std::vector<Case>{
           {Task::comment, std::string(401, 'x'), "a comment is at most 400 characters; this is 401"},
           {Task::reply, " " + std::string(399, 'x') + "\n", "a comment is at most 400 characters; this is 401"},
           {Task::comment, std::string(400, 'x'), std::nullopt},
           {Task::comment, repeat("\u00e9", 400), std::nullopt},
           {Task::member_post, std::string(5000, 'x'), std::nullopt}}) {
    auto findings = check(c.text, briefed(c.task, s));
    if (!c.says) {
      // Prints the size, since some of these texts are thousands of characters long.
      EXPECT_TRUE(findings.empty()) << c.text.size();
      continue;
    }
    // ASSERT rather than EXPECT, because the next line reads findings[0] and must not run on an
    // empty list.
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0], (Finding{Kind::too_long, *c.says, std::nullopt}));
  }
  s.length.post = 10;
  EXPECT_EQ(check(std::string(11, 'x'), briefed(Task::org_post, s)).at(0).says,
            "a post is at most 10 characters; this is 11");
}

// The span marks the first item past the allowance while the message gives the total: with 3
// allowed out of five hashtags, it points at "#d", 9 to 11. Sparing allows two emoji, so the flag
// at 5 to 7 is the one marked. An allowance of zero has its own wording, and exactly reaching the
// allowance passes.
TEST(LintCheck, counted_rules_place_the_first_one_over_the_allowance) {
  struct Case {
    // No value means no rule, which differs from 0, where the first hashtag is already too many.
    std::optional<std::uint8_t> hashtags;
    std::optional<style::Emoji> emoji;
    std::string text;
    std::vector<Finding> found;
  };
  for (const auto& c : std::vector<Case>{
           {3, std::nullopt, "#a #b #c #d #e", {{Kind::too_many_hashtags, "at most 3 hashtags; this has 5", Span{9, 11}}}},
           {3, std::nullopt, "#a #a #a", {}},
           {0, std::nullopt, "fine #one", {{Kind::too_many_hashtags, "no hashtags here", Span{5, 9}}}},
           {std::nullopt, std::nullopt, "#a #b #c #d", {}},
           {std::nullopt, style::Emoji::sparing, "\U0001F600 \U0001F44D\U0001F3FD \U0001F1EF\U0001F1F4",
            {{Kind::emoji, "at most 2 emoji; this has 3", Span{5, 7}}}},
           {std::nullopt, style::Emoji::sparing, "\U0001F600\u200D\U0001F600 \U0001F600", {}},
           {std::nullopt, style::Emoji::never, "ok \u2764\uFE0F", {{Kind::emoji, "no emoji here", Span{3, 5}}}},
           {std::nullopt, style::Emoji::mirror, "\U0001F600\U0001F600\U0001F600\U0001F600", {}},
           {std::nullopt, style::Emoji::free, "\U0001F600\U0001F600\U0001F600", {}}}) {
    // A new style for each case, so that no rule carries over from the one before.
    style::Style s;
    s.hashtags = c.hashtags;
    s.emoji = c.emoji;
    EXPECT_EQ(check(c.text, briefed(Task::member_post, s)), c.found) << c.text;
  }
}

// However many there are, one finding is given, placed at the first: "@Bo" at 14 is quoted and
// "@Cy" is not mentioned. The two link rules differ only in their message. Mentions pass both when
// the rule is unset and when it is true.
TEST(LintCheck, links_and_mentions_give_one_finding_at_the_first) {
  struct Case {
    std::optional<style::Links> links;
    std::optional<bool> mentions;
    std::string text;
    std::vector<Finding> found;
  };
  for (const auto& c : std::vector<Case>{
           {style::Links::first_comment, std::nullopt, "See WWW.A.IO and https://b.io",
            {{Kind::link, "the link goes in the first comment", Span{4, 12}}}},
           {style::Links::never, std::nullopt, "(https://b.io/x) ok", {{Kind::link, "no links here", Span{1, 16}}}},
           {style::Links::never, std::nullopt, "nohttps://b.io", {}},
           {style::Links::in_post, std::nullopt, "https://b.io", {}},
           {std::nullopt, false, "ask ann@x.io, @Bo and @Cy",
            {{Kind::mention, "no @-mentions here; this has \"@Bo\"", Span{14, 17}}}},
           {std::nullopt, false, "mail ann@x.io", {}},
           {std::nullopt, true, "@Bo", {}}}) {
    style::Style s;
    s.links = c.links;
    s.mentions = c.mentions;
    EXPECT_EQ(check(c.text, briefed(Task::org_post, s)), c.found) << c.text;
  }
}

TEST(LintCheck, findings_come_in_the_order_of_their_kinds) {
  style::Style s;
  s.avoid = {"synergy"};
  s.prefer = {{"customers", {"users"}}};
  s.hashtags = 0;
  s.emoji = style::Emoji::never;
  s.links = style::Links::never;
  s.mentions = false;
  s.length.comment = 20;
  // The text has the mention first and the avoided word last, the opposite of the expected order,
  // so findings sorted by position would fail here. It is 32 characters long, over the limit of
  // 20, so all seven kinds appear.
  auto findings = check("@ann users #x \U0001F600 www.x.io synergy", briefed(Task::comment, s));
  std::vector<Kind> kinds;
  for (const auto& f : findings) kinds.push_back(f.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::avoided_word, Kind::preferred_term, Kind::too_long,
                                      Kind::too_many_hashtags, Kind::emoji, Kind::link, Kind::mention}));
}

}  // namespace
