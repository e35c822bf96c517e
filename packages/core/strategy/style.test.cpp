/*
 * Checks how styles and writing tasks are read from JSON and written back. Tables of cases pair an
 * input with the one text that must result, either the value written again or the refusal message,
 * and expect_reads runs a table for a single type. Two fixtures serve several checks: sample() is
 * a style with every setting filled, and nothing_set is the text of a style with none, which also
 * shows that posts have no defaults. The later tests cover the task words, the two ways tasks are
 * grouped and the default style of each.
 */
#include "core/strategy/style.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "core/strategy/reads.test.hpp"
#include "core/strategy/tasks.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::strategy;
using reads::Case;
using reads::expect_reads;
using reads::read_both;

// Unset shows in three ways: `[]` for a list, `null` for an optional, and for `length` an object
// with both limits null. The comparison is on exact text, so key order counts too.
constexpr std::string_view nothing_set =
    R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":null,"ownHashtags":[],"links":null,)"
    R"("mentions":null,"length":{"comment":null,"post":null},"spelling":null,"formatting":null})";

// Fills all eleven fields, so a setting lost in writing or reading shows up. A field added to
// Style needs a value here to be covered as well.
style::Style sample() {
  style::Style s;
  // One language without notes and one with them, so both states of the optional are written.
  s.languages = {{"en", std::nullopt}, {"ar-eg", "Modern Standard, with the Egyptian names of payroll items."}};
  s.prefer = {{"customers", {"users", "clients"}}};
  s.avoid = {"game-changer", "delve"};
  s.emoji = style::Emoji::sparing;
  s.hashtags = 3;
  s.own_hashtags = {"NilebooksPayroll"};
  s.links = style::Links::first_comment;
  s.mentions = true;
  // Filled by position: 400 for a comment, 1300 for a post.
  s.length = {400, 1300};
  s.spelling = style::Spelling::uk;
  s.formatting = "Short paragraphs; lists for steps; no Unicode bold.";
  return s;
}

TEST(StyleRecords, pin_their_schemas_and_a_style_with_every_setting) {
  json::Value schemas = {{"Style", json::schema_for<style::Style>()}, {"Task", json::schema_for<brief::Task>()}};
  reads::expect_pinned("style", schemas, {{"Style", json::write(sample())}});
  // Only Style is passed: Task is an enum and has no fields that could take a default.
  reads::expect_defaults_everywhere(schemas["Style"]);
  // Compares texts, not values: write, read and write again must end where the first writing did.
  EXPECT_EQ(read_both<style::Style>(json::write_text(sample())), json::write_text(sample()));
}

TEST(StyleRecords, read_an_empty_object_or_array_as_nothing_set_and_write_every_key) {
  EXPECT_EQ(json::write_text(style::Style{}), nothing_set);
  EXPECT_EQ(read_both<style::Style>("{}"), nothing_set);
  // An empty array is the array form with every value missing, so each field falls back to its
  // default.
  EXPECT_EQ(read_both<style::Style>("[]"), nothing_set);
}

TEST(StyleRecords, keep_what_they_read_and_write_it_back) {
  // The first text is the input and the second the exact text written after reading it. A partial
  // input therefore comes back longer, with every key present: `{"length": {"post": 1300}}`
  // returns all eleven, and `comment` as null.
  const Case cases[] = {
      // 0 hashtags and mentions false are rules of their own, kept apart from unset.
      {R"({"hashtags": 0, "mentions": false})",
       R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":0,"ownHashtags":[],"links":null,)"
       R"("mentions":false,"length":{"comment":null,"post":null},"spelling":null,"formatting":null})"},
      {R"({"hashtags": null, "mentions": null, "emoji": null, "links": null, "spelling": null, "formatting": null})",
       nothing_set},
      {R"({"length": {"post": 1300}})",
       R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":null,"ownHashtags":[],"links":null,)"
       R"("mentions":null,"length":{"comment":null,"post":1300},"spelling":null,"formatting":null})"},
      {R"({"languages": [{"code": "ar", "notes": null}, {}], "prefer": [{}], "spelling": "uk"})",
       R"({"languages":[{"code":"ar","notes":null},{"code":"","notes":null}],"prefer":[{"term":"","insteadOf":[]}],)"
       R"("avoid":[],"emoji":null,"hashtags":null,"ownHashtags":[],"links":null,"mentions":null,)"
       R"("length":{"comment":null,"post":null},"spelling":"uk","formatting":null})"},
      {R"({"length": {"comment": 4294967295, "post": 0}, "hashtags": 255})",
       R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":255,"ownHashtags":[],"links":null,)"
       R"("mentions":null,"length":{"comment":4294967295,"post":0},"spelling":null,"formatting":null})"},
      // Duplicates, an own hashtag beyond the allowance and an empty term are kept as they came.
      {R"({"avoid": ["delve", "delve"], "ownHashtags": ["a", "b"], "hashtags": 1, "prefer": [{"term": "", "insteadOf": ["x", "x"]}]})",
       R"({"languages":[],"prefer":[{"term":"","insteadOf":["x","x"]}],"avoid":["delve","delve"],"emoji":null,)"
       R"("hashtags":1,"ownHashtags":["a","b"],"links":null,"mentions":null,"length":{"comment":null,"post":null},)"
       R"("spelling":null,"formatting":null})"},
      // The array form: values in field order, the missing ones at the end taking their defaults.
      {R"([[["en"]], [["customers", ["users"]]], ["delve"], "never", 2])",
       R"({"languages":[{"code":"en","notes":null}],"prefer":[{"term":"customers","insteadOf":["users"]}],)"
       R"("avoid":["delve"],"emoji":"never","hashtags":2,"ownHashtags":[],"links":null,"mentions":null,)"
       R"("length":{"comment":null,"post":null},"spelling":null,"formatting":null})"},
      {R"({"length": [null, 280]})",
       R"({"languages":[],"prefer":[],"avoid":[],"emoji":null,"hashtags":null,"ownHashtags":[],"links":null,)"
       R"("mentions":null,"length":{"comment":null,"post":280},"spelling":null,"formatting":null})"},
  };
  expect_reads<style::Style>(cases);
  // Past the limits the descriptions state, nothing is refused or cut.
  style::Style many;
  // Each count is one past its description's limit: 6 languages for 5, 31 preferences for 30, 51
  // phrases for 50.
  many.languages.assign(6, {"en", std::nullopt});
  many.prefer.assign(31, {"customers", {"users"}});
  many.avoid.assign(51, "delve");
  auto written = json::write_text(many);
  // Equal texts prove that no element was dropped, since a shortened list would be written
  // shorter.
  EXPECT_EQ(read_both<style::Style>(written), written);
}

TEST(StyleRecords, refuse_the_whole_style_for_one_fault_anywhere) {
  // The second text is now the exact refusal, so renaming or reordering a field or a word in a
  // `describe` changes what is expected here. The numbers sit just outside their types: 256 for
  // eight bits, 4294967296 for thirty-two. A number written with a fraction or an exponent counts
  // as floating point even when whole, which is why `3e0` is refused though it equals 3.
  const Case cases[] = {
      {R"({"length": null})", "invalid type: null, expected struct Length"},
      {R"({"avoid": null})", "invalid type: null, expected a sequence"},
      {R"({"avoid": ["delve", null]})", "invalid type: null, expected a string"},
      {R"({"languages": [{"code": null}]})", "invalid type: null, expected a string"},
      {R"({"prefer": [{"term": null}]})", "invalid type: null, expected a string"},
      {R"({"languages": [null]})", "invalid type: null, expected struct Language"},
      {R"({"emoji": "Never"})", "unknown variant `Never`, expected one of `never`, `mirror`, `sparing`, `free`"},
      {R"({"emoji": ""})", "unknown variant ``, expected one of `never`, `mirror`, `sparing`, `free`"},
      {R"({"links": "comment"})", "unknown variant `comment`, expected one of `in-post`, `first-comment`, `never`"},
      {R"({"spelling": "US"})", "unknown variant `US`, expected `us` or `uk`"},
      {R"({"hashtags": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"hashtags": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"hashtags": 2.5})", "invalid type: floating point `2.5`, expected u8"},
      {R"({"hashtags": 3e0})", "invalid type: floating point `3.0`, expected u8"},
      {R"({"hashtags": "3"})", "invalid type: string \"3\", expected u8"},
      {R"({"length": {"comment": 4294967296}})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"length": {"post": -1}})", "invalid value: integer `-1`, expected u32"},
      {R"({"mentions": "no"})", "invalid type: string \"no\", expected a boolean"},
      {R"({"tone": {}})",
       "unknown field `tone`, expected one of `languages`, `prefer`, `avoid`, `emoji`, `hashtags`, `ownHashtags`, "
       "`links`, `mentions`, `length`, `spelling`, `formatting`"},
      {R"({"languages": [{"code": "en", "name": "English"}]})", "unknown field `name`, expected `code` or `notes`"},
      {R"({"prefer": [{"term": "a", "instead_of": []}]})", "unknown field `instead_of`, expected `term` or `insteadOf`"},
      {R"({"length": {"post": 1, "article": 2}})", "unknown field `article`, expected `comment` or `post`"},
      {R"({"emoji": "never", "emoji": "free"})", "duplicate field `emoji`"},
      {R"({"length": {"post": 1, "post": 2}})", "duplicate field `post`"},
      {R"([[], [], [], null, null, [], null, null, {}, null, null, null])",
       "invalid length 12, expected fewer elements in array"},
      {R"({"languages": [["en", null, "x"]]})", "invalid length 3, expected fewer elements in array"},
      {R"("plain")", "invalid type: string \"plain\", expected struct Style"},
  };
  // The type read is Style in every row, even where the message names an inner one: a null in
  // `languages` reports "expected struct Language" and still refuses the whole style.
  expect_reads<style::Style>(cases);
}

TEST(WritingTasks, read_exactly_their_four_words) {
  // Accepted words come back with their JSON quotes. Case matters, so "reply" is read and "Reply"
  // refused.
  const Case cases[] = {
      {R"("org-post")", R"("org-post")"},
      {R"("member-post")", R"("member-post")"},
      {R"("comment")", R"("comment")"},
      {R"("reply")", R"("reply")"},
      {R"("Reply")", "unknown variant `Reply`, expected one of `org-post`, `member-post`, `comment`, `reply`"},
      {R"("")", "unknown variant ``, expected one of `org-post`, `member-post`, `comment`, `reply`"},
      {R"("post")", "unknown variant `post`, expected one of `org-post`, `member-post`, `comment`, `reply`"},
      {"3", "invalid type: integer `3`, expected a string"},
  };
  expect_reads<brief::Task>(cases);
  // Takes the bare word, without the quotes that the JSON cases above need.
  EXPECT_EQ(json::from_word<brief::Task>("reply"), brief::Task::reply);
}

TEST(WritingTasks, group_posts_before_the_texts_that_answer_a_lead) {
  using enum brief::Task;
  // `is_post` compares positions in the enum, so a task placed before `member_post` would count as
  // a post.
  EXPECT_TRUE(brief::is_post(org_post));
  EXPECT_TRUE(brief::is_post(member_post));
  EXPECT_FALSE(brief::is_post(comment));
  EXPECT_FALSE(brief::is_post(reply));
  EXPECT_FALSE(brief::written_for_member(org_post));
  // A member's post is in both groups, so neither test can stand in for the negation of the other.
  EXPECT_TRUE(brief::written_for_member(member_post));
  EXPECT_TRUE(brief::written_for_member(reply));
}

TEST(WritingTasks, default_comments_and_replies_alike_and_posts_not_at_all) {
  using enum brief::Task;
  EXPECT_EQ(json::write_text(brief::defaults(org_post)), nothing_set);
  EXPECT_EQ(json::write_text(brief::defaults(member_post)), nothing_set);
  // Here 0 and false are written as set values, where the posts above have null. Only the comment
  // limit is given, so `post` stays null even for these tasks.
  EXPECT_EQ(json::write_text(brief::defaults(comment)),
            R"({"languages":[],"prefer":[],"avoid":[],"emoji":"mirror","hashtags":0,"ownHashtags":[],)"
            R"("links":"never","mentions":false,"length":{"comment":400,"post":null},"spelling":null,)"
            R"("formatting":null})");
  // Compares the values themselves, so the whole text above holds for replies too.
  EXPECT_EQ(brief::defaults(reply), brief::defaults(comment));
}

}  // namespace
