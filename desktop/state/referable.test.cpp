#include "state/referable.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"

namespace quorvel::state::referable {
namespace {

using json = nlohmann::ordered_json;

TEST(Referable, plain_line_drops_library_links_one_marker_and_bold_marks) {
  struct Case {
    std::string line;
    std::string plain;
  };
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
  EXPECT_EQ(strategy_title("pillars.designSystem"), "Pillars › Design system");
  EXPECT_EQ(own_strategy_title("strategy"), "My strategy");
  EXPECT_EQ(own_strategy_title("voice.tone"), "My strategy › Voice › Tone");
}

TEST(Referable, strategy_entries_follow_the_document_one_level_down) {
  auto document = json::parse(R"({"voice": {"tone": ["warm"], "avoid": {"deep": 1}}, "pillars": [1, 2],
                                  "oneLiner": "We build", "facts": null})");
  std::vector<StrategyEntry> expected{{"strategy", "The strategy"},   {"voice", "Voice"},
                                      {"voice.tone", "Voice › Tone"}, {"voice.avoid", "Voice › Avoid"},
                                      {"pillars", "Pillars"},         {"oneLiner", "One liner"},
                                      {"facts", "Facts"}};
  EXPECT_EQ(strategy_entries(document), expected);
  for (const auto& not_an_object : {json::array({1}), json("text"), json()})
    EXPECT_EQ(strategy_entries(not_an_object), (std::vector<StrategyEntry>{{"strategy", "The strategy"}}));
}

TEST(Referable, strategy_ids_of_the_own_document_and_of_members) {
  EXPECT_EQ(own_strategy_id("strategy"), "mine");
  EXPECT_EQ(own_strategy_id("voice"), "mine/voice");
  EXPECT_EQ(own_strategy_id("voice.tone"), "mine/voice.tone");
  EXPECT_EQ(member_strategy_id("u2"), "member:u2");
}

TEST(Referable, holds_every_word_lowers_both_sides_and_matches_inside_words) {
  struct Case {
    std::string text;
    std::string query;
    bool holds;
  };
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
  EXPECT_EQ(setting_label("Engine"), std::nullopt);
  EXPECT_EQ(setting_label("model"), std::nullopt);
}

template <class T>
T read(const std::string& text) {
  auto read = core::json::read<T>(text);
  EXPECT_TRUE(read.ok()) << text;
  return std::move(read).value();
}

TEST(Referable, each_kind_makes_its_candidate_from_the_record) {
  using K = core::messages::AttachmentKind;
  struct Case {
    Found made;
    Found expected;
  };
  const Case cases[] = {
      {from_idea(read<core::ideas::Idea>(
           R"({"id":"i1","groupId":"g","position":0,"body":"# Why **we** hire","createdBy":"u","refIds":[],"issues":[],)"
           R"("tags":[{"id":"t1","name":"Hiring","createdAt":1},{"id":"t2","name":"Culture","createdAt":1}],)"
           R"("createdAt":1,"updatedAt":2})")),
       {K::idea, "i1", "Why we hire", "Hiring, Culture"}},
      {from_idea(read<core::ideas::Idea>(R"({"id":"i2","groupId":"g","position":0,"body":"x","createdBy":"u",)"
                                         R"("tags":[],"refIds":[],"issues":[],"createdAt":1,"updatedAt":2})")),
       {K::idea, "i2", "x", std::nullopt}},
      {from_listed(read<core::publications::Listed>(
           R"({"id":"p1","status":"partially-published","content":"**Bold** start\nmore","channels":[],)"
           R"("media":0,"createdAt":1,"updatedAt":2,"tags":[]})")),
       {K::publication, "p1", "**Bold** start", "Partly published"}},
      {from_listed(read<core::publications::Listed>(R"({"id":"p2","status":"processing","content":"  ","channels":[],)"
                                                    R"("media":0,"createdAt":1,"updatedAt":2,"tags":[]})")),
       {K::publication, "p2", "Untitled post", "Going out"}},
      {from_lead(read<core::leads::Lead>(
           R"({"id":"l1","ownerId":"u","linkedinUrl":"https://www.linkedin.com/in/ana","createdAt":1})")),
       {K::lead, "l1", "https://www.linkedin.com/in/ana", std::nullopt}},
      {from_lead(read<core::leads::Lead>(R"({"id":"l2","ownerId":"u","linkedinUrl":"https://www.linkedin.com/in/bo",)"
                                         R"("name":"Bo","headline":"CTO","createdAt":1})")),
       {K::lead, "l2", "Bo", "CTO"}},
      {from_member(read<core::account::Member>(
           R"({"userId":"u2","email":"ann@x.io","name":"Ann","role":"admin","createdAt":1})")),
       {K::member, "u2", "ann@x.io", "admin"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::json::write(c.made), core::json::write(c.expected));
  }
}

TEST(Referable, a_channel_is_titled_by_its_display_name_even_empty_then_username_then_id) {
  auto channels = read<core::channels::Channels>(
      R"({"channels":[{"platform":"bluesky","platformId":"bluesky-1","displayName":"","username":"u1"},)"
      R"({"platform":"twitter","platformId":"twitter-2","username":"veskand"},)"
      R"({"platform":"telegram","platformId":"telegram-3"}]})");
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& found : from_channels(channels.channels, ""))
    got.emplace_back(found.title, found.detail.value_or("(none)"));
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"", "bluesky"}, {"veskand", "twitter"}, {"telegram-3", "telegram"}}));
  // The title and the platform id are matched together.
  auto twitter = from_channels(channels.channels, "VESKAND twitter-2");
  ASSERT_EQ(twitter.size(), 1u);
  EXPECT_EQ(twitter[0].id, "twitter-2");
}

}  // namespace
}  // namespace quorvel::state::referable
