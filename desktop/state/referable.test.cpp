/*
 * Pins down how Markdown lines, idea bodies and field names become titles, which ids and entries a
 * strategy document yields, and how query words match. The cases are mostly tables of an input and
 * its exact output, spaces included, so a change in trimming shows up as a failure. They need no
 * server or shared state, because the functions under test work on their arguments and a constant
 * table alone.
 */
#include "state/referable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quorvel::state::referable {
namespace {

using json = nlohmann::ordered_json;

TEST(Referable, plain_line_drops_library_links_one_marker_and_bold_marks) {
  struct Case {
    std::string line;
    std::string plain;
  };
  // The spaces around a removed link stay, which is why two removals in one line leave a leading
  // space and a double one. Seven "#" are one too many for a heading, and "  plain words" keeps
  // its indent because the start is trimmed only along with a marker.
  const Case cases[] = {
      {"12. Hire slowly", "Hire slowly"},
      {"- **Bold** start", "Bold start"},
      {"> - quoted item", "- quoted item"},
      {"####### seven", "####### seven"},
      {"#word", "#word"},
      {"12) not a list", "12) not a list"},
      {"### Heading", "Heading"},
      {"  *   starred", "starred"},
      {"  plain words", "  plain words"},
      {"![logo](asset:a1) and [the deck](asset:a2) here", " and  here"},
      {"see [a](https://x.test) too", "see [a](https://x.test) too"},
      // No ")" after the second library link: it and all after it stay.
      {"[a](asset:1) [b](asset:2 [c](asset:3", " [b](asset:2 [c](asset:3"},
      // A link without its own ")" is removed up to the next ")" in the line.
      {"x [a](asset:1 y) z", "x  z"},
      {"no open bracket](asset:1) tail", "no open bracket](asset:1) tail"},
      {"- ![img](asset:1)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_line(c.line), c.plain) << c.line;
}

TEST(Referable, an_idea_is_titled_by_its_first_line_once_plain) {
  struct Case {
    std::string body;
    std::string title;
  };
  // The first body's image line is blank once plain, so the title comes from the next line that
  // has text. Two image lines leave nothing and fall back to the fixed title.
  const Case cases[] = {
      {"![cover](asset:a1)\n\n# Why we hire slowly\nmore", "Why we hire slowly"},
      {"![cover](asset:a1)\n![more](asset:a2)", "Untitled idea"},
      {"", "Untitled idea"},
      {"Ask @[Ana Lopez](member:u2) first\r\nthen", "Ask Ana Lopez first"},
      {"- **Bold** claim", "Bold claim"},
  };
  for (const auto& c : cases) EXPECT_EQ(idea_title(c.body), c.title) << c.body;
}

TEST(Referable, labels_and_titles_of_field_names) {
  struct Case {
    std::string name;
    std::string label;
  };
  // Hyphens and digits don't split a name; only a capital does, and a leading capital counts too.
  const Case cases[] = {
      {"designSystem", "Design system"},
      {"oneLiner", "One liner"},
      {"voice", "Voice"},
      {"valueProposition", "Value proposition"},
      {"do-not-2x", "Do-not-2x"},
      {"ßtraße", "SStraße"},         // the first character's full upper-case mapping
      {"caféÉclair", "Café éclair"},  // upper case from U+00C0 on counts
      {"xA", "X a"},
      {"Voice", " voice"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(label(c.name), c.label) << c.name;

  EXPECT_EQ(strategy_title("strategy"), "The strategy");
  EXPECT_EQ(strategy_title("voice.tone"), "Voice › Tone");
  // Each piece is labelled by itself, so the capital in "designSystem" splits words inside its own
  // piece only.
  EXPECT_EQ(strategy_title("pillars.designSystem"), "Pillars › Design system");
  EXPECT_EQ(own_strategy_title("strategy"), "My strategy");
  EXPECT_EQ(own_strategy_title("voice.tone"), "My strategy › Voice › Tone");
}

TEST(Referable, strategy_entries_follow_the_document_one_level_down) {
  // "voice" is an object, so its fields follow it, but "deep" lies one level too far. "pillars" is
  // a list and "facts" is null, so each appears as a section alone.
  auto document = json::parse(R"({"voice": {"tone": ["warm"], "avoid": {"deep": 1}}, "pillars": [1, 2],
                                  "oneLiner": "We build", "facts": null})");
  std::vector<StrategyEntry> expected{{"strategy", "The strategy"},   {"voice", "Voice"},
                                      {"voice.tone", "Voice › Tone"}, {"voice.avoid", "Voice › Avoid"},
                                      {"pillars", "Pillars"},         {"oneLiner", "One liner"},
                                      {"facts", "Facts"}};
  EXPECT_EQ(strategy_entries(document), expected);
  // A list, a text and null hold no sections, so only the entry for the whole remains.
  for (const auto& not_an_object : {json::array({1}), json("text"), json()})
    EXPECT_EQ(strategy_entries(not_an_object), (std::vector<StrategyEntry>{{"strategy", "The strategy"}}));
}

TEST(Referable, strategy_ids_of_the_own_document_and_of_members) {
  EXPECT_EQ(own_strategy_id("strategy"), "mine");
  EXPECT_EQ(own_strategy_id("voice"), "mine/voice");
  // Only the own prefix is set off by a slash; the dots inside the part's id stay.
  EXPECT_EQ(own_strategy_id("voice.tone"), "mine/voice.tone");
  EXPECT_EQ(member_strategy_id("u2"), "member:u2");
}

TEST(Referable, holds_every_word_lowers_both_sides_and_matches_inside_words) {
  struct Case {
    std::string text;
    std::string query;
    bool holds;
  };
  // Word order and repeated white space don't matter, and "ai" is found inside "Daily". One word
  // without a match, such as "motor", fails the whole query.
  const Case cases[] = {
      {"Time zone", "zone  TIME", true},
      {"Time zone", "tíme", false},  // accents are not folded
      {"AI engine", "ai", true},
      {"Daily limits and pace", "ai", true},
      {"Daily limits and pace", "", true},
      {"Daily limits and pace", " \t ", true},
      {"ÉCOLE", "école", true},
      {"Straße", "STRASSE", false},  // lower-casing both sides, not folding
      {"İstanbul", "i̇stanbul", true},  // the full mapping: I with a dot becomes i and a combining dot
      {"AI engine", "ai motor", false},
  };
  for (const auto& c : cases) EXPECT_EQ(holds_every_word(c.text, c.query), c.holds) << c.text << " / " << c.query;
}

TEST(Referable, settings_are_labelled_by_their_table) {
  EXPECT_EQ(setting_label("time-zone"), "Time zone");
  EXPECT_EQ(setting_label("engine"), "AI engine");
  // Ids are compared exactly, so a capital letter is enough to find nothing.
  EXPECT_EQ(setting_label("Engine"), std::nullopt);
  EXPECT_EQ(setting_label("model"), std::nullopt);
}

}  // namespace
}  // namespace quorvel::state::referable
