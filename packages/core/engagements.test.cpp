/*
 * Pins the JSON contract of the engagement records: the schemas against a golden file, and the
 * exact text each record reads, writes or refuses. Most tests are tables whose rows run through
 * json::read and json::write_text, so member order, written nulls and the wording of errors are
 * part of what is checked. A holder defined here shows how a flattened Content behaves outside
 * Engagement. The tidy test works on values built in place as well as on parsed ones.
 */
#include "core/engagements.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace engagement_fixture {

namespace json = quorvel::core::json;
using namespace quorvel::core::engagements;

// A holder like the stored engagement: the content's members beside its own, a reaction elsewhere.
struct Done {
  std::string id;
  Content content;
  std::optional<Reaction> suggested;
  static constexpr auto describe() {
    // flatten puts the part and its members directly in the holder's object, at the place where
    // content is listed, so they are written between id and suggested.
    return json::record<Done>("", json::field<&Done::id>("id"), json::field<&Done::content>("content").flatten(),
                              json::field<&Done::suggested>("suggested"));
  }
};
QV_JSON(Done);
QV_JSON_DEFINE(Done)

}  // namespace engagement_fixture

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::engagements;
using engagement_fixture::Done;

TEST(EngagementRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Reaction"] = json::schema_for<Reaction>();
  all["Content"] = json::schema_for<Content>();
  all["Source"] = json::schema_for<Source>();
  all["Engagement"] = json::schema_for<Engagement>();
  all["ByHand"] = json::schema_for<ByHand>();
  // One document holds all five schemas, so a change to the members or words of any of them shows
  // as a difference from the golden text.
  quorvel::testing::expect_golden("packages/core/golden/engagements.schemas.json", all.dump(2) + "\n");
}

TEST(EngagementRecords, read_and_write_the_three_forms) {
  struct Row {
    const char* text;
  };
  // Each text serves as both input and expected output, so it is spelt as the writer spells it: no
  // spaces between tokens, part first.
  for (auto [text] : {Row{R"({"part":"reaction","reaction":"like"})"}, Row{R"({"part":"repost"})"},
                      Row{R"({"part":"comment","text":"Well said!"})"}}) {
    auto content = json::read<Content>(std::string_view(text));
    ASSERT_TRUE(content) << text;
    EXPECT_EQ(json::write_text(*content), text);
  }
  EXPECT_EQ(json::read<Content>(R"({"part": "reaction"})").error().message, "missing field `reaction`");
  EXPECT_EQ(json::read<Content>(R"({"part": "comment"})").error().message, "missing field `text`");
  // A null reaction counts as present but of the wrong type, so its message differs from that of
  // an absent one.
  EXPECT_EQ(json::read<Content>(R"({"part": "reaction", "reaction": null})").error().message,
            "invalid type: null, expected a string");
}

TEST(EngagementRecords, take_reaction_words_exactly) {
  // A different case, a longer word that starts with a valid one, and no word at all: no near
  // match is accepted, and the message quotes the word as received.
  for (const char* word : {"Like", "celebrated", "LIKE", ""}) {
    auto r = json::read<Content>(std::string(R"({"part": "reaction", "reaction": ")") + word + "\"}");
    ASSERT_FALSE(r) << word;
    EXPECT_EQ(r.error().message, "unknown variant `" + std::string(word) +
                                     "`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`");
  }
  EXPECT_EQ(json::to_word(Reaction::insightful), "insightful");
}

TEST(EngagementRecords, stand_flat_in_their_holder_with_one_reaction_definition) {
  Done done{"e1", Content{Commented{"Nice"}}, Reaction::celebrate};
  EXPECT_EQ(json::write_text(done), R"({"id":"e1","part":"comment","text":"Nice","suggested":"celebrate"})");
  auto schema = json::schema_for<Done>();
  // Reaction is reached twice, through the flattened content and through suggested, yet it must be
  // defined only once.
  ASSERT_EQ(schema["$defs"].size(), 1u);
  EXPECT_TRUE(schema["$defs"].contains("quorvel_core::engagements::Reaction"));
  // The content's alternatives move up into the holder's schema, but its description does not:
  // Done's own is empty, so none may appear.
  EXPECT_EQ(schema["oneOf"], json::schema_for<Content>()["oneOf"]);
  EXPECT_FALSE(schema.contains("description"));
}

TEST(EngagementRecords, read_a_stored_engagement_and_write_its_content_after_the_activity) {
  struct Row {
    const char* text;
    // Null when the text should come back exactly as it was read.
    const char* written;
  };
  for (auto [text, written] : {
           // Members out of order, one unknown and both optionals absent: the reader takes it and
           // drops `later`, and the writer restores the declared order with nulls for linkedinUrn
           // and undoneAt.
           Row{R"({"createdAt":9,"madeAt":8,"source":"extension","reaction":"like","part":"reaction",)"
               R"("activityId":"a","id":"e","later":true})",
               R"({"id":"e","activityId":"a","part":"reaction","reaction":"like","linkedinUrn":null,)"
               R"("source":"extension","madeAt":8,"undoneAt":null,"createdAt":9})"},
           Row{R"({"id":"e","activityId":"a","part":"repost","linkedinUrn":"urn:li:share:1","source":"schedule",)"
               R"("madeAt":8,"undoneAt":null,"createdAt":9})",
               nullptr},
           Row{R"({"id":"e","activityId":"a","part":"comment","text":"Well said!","linkedinUrn":null,"source":"manual",)"
               R"("madeAt":8,"undoneAt":null,"createdAt":9})",
               nullptr},
           Row{R"({"id":"e","activityId":"a","part":"reaction","reaction":"funny","linkedinUrn":null,"source":"claude",)"
               R"("madeAt":8,"undoneAt":10,"createdAt":9})",
               nullptr},
       }) {
    auto engagement = json::read<Engagement>(std::string_view(text));
    ASSERT_TRUE(engagement) << text << ": " << engagement.error().message;
    EXPECT_EQ(json::write_text(*engagement), written ? written : text);
  }
  // Holds all that an engagement requires except its content and source, so each row below breaks
  // just the rule its reason names.
  const std::string head = R"({"id":"e","activityId":"a","madeAt":8,"createdAt":9,)";
  struct Refused {
    std::string text;
    const char* reason;
  };
  for (const auto& [text, reason] : {
           Refused{head + R"("part":"reaction","reaction":null,"source":"manual"})", "invalid type: null, expected a string"},
           Refused{head + R"("part":"comment","source":"manual"})", "missing field `text`"},
           Refused{head + R"("part":"reply","text":"t","source":"manual"})",
                   "unknown variant `reply`, expected one of `reaction`, `repost`, `comment`"},
           Refused{head + R"("part":"repost","source":"zezarir"})",
                   "unknown variant `zezarir`, expected one of `schedule`, `extension`, `claude`, `manual`"},
           Refused{head + R"("part":"repost"})", "missing field `source`"},
           Refused{head + R"("source":"manual"})", "missing field `part`"},
       }) {
    auto r = json::read<Engagement>(std::string_view(text));
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message, reason) << text;
  }
}

TEST(EngagementRecords, read_what_was_made_by_hand_strictly_but_an_unreaction) {
  struct Row {
    const char* text;
    const char* written;  // null: refused
    // Compared only when written is null; accepted rows leave it empty.
    const char* reason;
  };
  // The unreaction row carries a leftover reaction and a note, which are dropped on reading; the
  // same stray `reaction` makes a comment fail, and the message lists the names a comment takes.
  for (auto [text, written, reason] : {
           Row{R"({"reaction": "celebrate", "part": "reaction"})", R"({"part":"reaction","reaction":"celebrate"})", ""},
           Row{R"({"part": "repost"})", R"({"part":"repost","urn":null})", ""},
           Row{R"({"part": "repost", "urn": "urn:li:share:7350000000000000000"})",
               R"({"part":"repost","urn":"urn:li:share:7350000000000000000"})", ""},
           Row{R"({"urn": null, "text": "Well said!", "part": "comment"})", R"({"part":"comment","text":"Well said!","urn":null})",
               ""},
           Row{R"({"part": "unreaction", "reaction": "like", "note": 1})", R"({"part":"unreaction"})", ""},
           Row{R"({"part": "repost", "url": "x"})", nullptr, "unknown field `url`, expected `urn`"},
           Row{R"({"part": "comment", "text": "t", "reaction": "like"})", nullptr,
               "unknown field `reaction`, expected `text` or `urn`"},
           Row{R"({"part": "reaction", "reaction": null})", nullptr, "invalid type: null, expected a string"},
           Row{R"({"part": "reaction"})", nullptr, "missing field `reaction`"},
           Row{R"({"part": "comment", "urn": null})", nullptr, "missing field `text`"},
           Row{R"({"reaction": "like"})", nullptr, "missing field `part`"},
           Row{R"({"part": "share"})", nullptr,
               "unknown variant `share`, expected one of `reaction`, `unreaction`, `repost`, `comment`"},
       }) {
    auto made = json::read<ByHand>(std::string_view(text));
    if (!written) {
      ASSERT_FALSE(made) << text;
      EXPECT_EQ(made.error().message, reason) << text;
      continue;
    }
    ASSERT_TRUE(made) << text << ": " << made.error().message;
    EXPECT_EQ(json::write_text(*made), written);
  }
}

TEST(EngagementRecords, tidy_a_comment_made_by_hand_before_it_is_sent) {
  struct Row {
    const char* text;
    const char* tidied;  // null: refused
  };
  // Only the ends are trimmed: the double space inside stays. The no-break, ideographic and em
  // spaces count as white space, as does the paragraph separator, so a text of such characters
  // alone is refused like an empty one.
  for (auto [text, tidied] : {
           Row{"  Well said!\n", "Well said!"},
           Row{"\u00a0\u3000Well said!\u2029", "Well said!"},
           Row{"Well  said!", "Well  said!"},
           Row{" \t\r\n ", nullptr},
           Row{"\u3000\u00a0\u2003", nullptr},
           Row{"", nullptr},
       }) {
    auto ready = ByHand{by_hand::Commented{text, "urn:li:comment:1"}}.tidy();
    if (!tidied) {
      ASSERT_FALSE(ready) << text;
      EXPECT_EQ(ready.error().message, "the comment is empty");
      continue;
    }
    ASSERT_TRUE(ready) << text;
    // The urn is checked along with the text, since tidy builds a new comment and has to carry it
    // over.
    EXPECT_EQ(json::write_text(*ready), std::string(R"({"part":"comment","text":")") + tidied + R"(","urn":"urn:li:comment:1"})");
  }
  // Other parts pass unchanged, a repost's urn untouched.
  for (const char* text : {R"({"part":"repost","urn":" urn "})", R"({"part":"unreaction"})",
                           R"({"part":"reaction","reaction":"love"})"})
    EXPECT_EQ(json::write_text(json::read<ByHand>(std::string_view(text)).value().tidy().value()), text);
  // Here made is an ordinary member, not flattened, so the part sits in an object of its own and
  // source stays beside that object.
  Recording body{ByHand{by_hand::Commented{"Well said!", std::nullopt}}, Source::manual};
  EXPECT_EQ(json::write_text(body), R"({"made":{"part":"comment","text":"Well said!","urn":null},"source":"manual"})");
}

}  // namespace
