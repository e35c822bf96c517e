/*
 * Tests how build layers a member's strategy over the org's for each kind of task, and how merge
 * joins two styles. Most tests start from sample_org and sample_member, whose values clash on
 * purpose, so that an expected value shows which side it came from. The helpers ids and texts
 * reduce pillars and examples to plain strings, which keeps the order checks short. The last test
 * pins the JSON schemas and two written briefs against golden files, so a change to the written
 * form shows up there.
 */
#include "core/strategy/brief.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
namespace strategy = quorvel::core::strategy;
namespace style = strategy::style;
using strategy::brief::Brief;
using strategy::brief::build;
using strategy::brief::Task;
using strategy::examples::Example;
using strategy::examples::Verdict;
using strategy::member::MemberStrategy;
using strategy::org::Strategy;
using strategy::pillars::Pillar;

Pillar pillar(std::string id, std::optional<std::uint8_t> share) {
  Pillar p;
  p.id = std::move(id);
  // Reads p.id and not id, which the line above has moved from.
  p.name = "Pillar " + p.id;
  p.share = share;
  return p;
}

Example example(std::string text, std::optional<std::string> pillar_id = std::nullopt) {
  // Positional, so it follows the member order of Example: ref id, text, verdict, pillar id, why.
  // Reordering those members would break this line or change its meaning.
  return {std::nullopt, std::move(text), Verdict::good, std::move(pillar_id), "why"};
}

std::vector<std::string> ids(const std::vector<Pillar>& pillars) {
  std::vector<std::string> out;
  for (const auto& p : pillars) out.push_back(p.id);
  return out;
}

std::vector<std::string> texts(const std::vector<Example>& examples) {
  std::vector<std::string> out;
  // An example without a text becomes an empty string instead of being skipped, so positions and
  // counts still match the input.
  for (const auto& e : examples) out.push_back(e.text.value_or(""));
  return out;
}

Strategy sample_org() {
  Strategy o;
  o.positioning.one_liner = "Payroll for teams of 5\u2013200.";
  o.audiences = {{"hr", "HR leads", {"Head of HR"}, {}, {}, {}}};
  o.messaging.value_proposition = "Payroll that closes in a day.";
  o.pillars = {pillar("A", 30), pillar("B", 20)};
  o.voice.traits = {{"plain", "blunt", std::nullopt}};
  o.voice.situations = {{"a lead is upset", "slower, warmer"}};
  // Four different numbers, so a test can tell which axis a value came from.
  o.voice.tone = {1, 2, 3, 4};
  o.style.avoid = {"Delve"};
  o.style.prefer = {{"customers", {"users"}}};
  // This and the in-post links below are the settings a comment or reply is expected not to keep.
  o.style.hashtags = 3;
  o.style.links = style::Links::in_post;
  // No pillar of this org has the id X, so the second example should not reach a brief built from
  // these samples.
  o.examples = {example("org one"), example("org on X", "X")};
  o.goals = {{"Be known for payroll", std::nullopt}};
  o.channels = {{"linkedin", "weekly", std::nullopt}};
  o.design_system = {"asset-1"};
  return o;
}

MemberStrategy sample_member() {
  MemberStrategy m;
  m.role = "Head of Payroll Compliance";
  m.expertise = {"labour law"};
  // The reverse of the org's order and with other shares (B has 70 here, 20 in the org), so both
  // order and share can be traced to the pick.
  m.org_pillars = {{"B", 70}, {"A", std::nullopt}};
  m.pillars = {pillar("C", 10)};
  m.voice.traits = {{"warm", std::nullopt, std::nullopt}};
  m.voice.tone.serious = -2;
  // "delve" differs from the org's "Delve" in case only and should vanish in the merge; "synergy"
  // is new and should stay.
  m.style.avoid = {"delve", "synergy"};
  m.style.prefer = {{"Customers", {"clients"}}};
  m.style.emoji = style::Emoji::free;
  m.examples = {example("member one")};
  m.instructions = "No jargon.";
  return m;
}

TEST(Brief, an_org_post_reads_nothing_of_the_member) {
  auto org = sample_org();
  auto with_member = build(org, sample_member(), Task::org_post);
  // Equality with the brief of an empty member covers all compared fields at once, so a member
  // value leaking into any of them fails here.
  EXPECT_EQ(with_member, build(org, MemberStrategy{}, Task::org_post));
  EXPECT_EQ(with_member.author, std::nullopt);
  EXPECT_EQ(with_member.pillars, org.pillars);
  EXPECT_EQ(with_member.voice, org.voice);
  EXPECT_EQ(with_member.style, org.style);
  EXPECT_EQ(texts(with_member.examples), (std::vector<std::string>{"org one"}));
  EXPECT_EQ(with_member.design_system, org.design_system);
  auto written = json::write_text(with_member);
  // Only the end of the JSON is compared: author is the last field, and an absent one is written
  // as null, not left out.
  EXPECT_TRUE(written.ends_with(R"("designSystem":["asset-1"],"author":null})")) << written;
}

TEST(Brief, a_member_post_takes_the_picks_with_their_shares_then_own_pillars) {
  auto brief = build(sample_org(), sample_member(), Task::member_post);
  // ASSERT rather than EXPECT, because the lines below index into the list and must not run on a
  // shorter one.
  ASSERT_EQ(ids(brief.pillars), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(brief.pillars[0].share, 70);
  EXPECT_EQ(brief.pillars[1].share, std::nullopt);  // the pick gave none, whatever the org gave A
  EXPECT_EQ(brief.pillars[1].name, "Pillar A");
  EXPECT_EQ(brief.pillars[2].share, 10);
  EXPECT_EQ(brief.goals, sample_org().goals);
  EXPECT_EQ(brief.author->role, "Head of Payroll Compliance");
  EXPECT_EQ(brief.author->instructions, "No jargon.");

  auto member = sample_member();
  // A pick that names no org pillar is dropped, while a pillar picked twice stays twice.
  member.org_pillars = {{"gone", 50}, {"B", 5}, {"B", 6}};
  member.pillars.clear();
  EXPECT_EQ(ids(build(sample_org(), member, Task::member_post).pillars), (std::vector<std::string>{"B", "B"}));
  member.org_pillars = {{"gone", 50}, {"b", 5}};  // ids compare byte for byte
  // Neither pick matches and the member has no pillars of their own, so the org's list comes back
  // whole, with the org's shares.
  EXPECT_EQ(build(sample_org(), member, Task::member_post).pillars, sample_org().pillars);
  // One pillar of the member's own is enough to keep the org's list out, even though no pick
  // matches.
  member.pillars = {pillar("C", std::nullopt)};
  EXPECT_EQ(ids(build(sample_org(), member, Task::member_post).pillars), (std::vector<std::string>{"C"}));
}

TEST(Brief, comments_and_replies_follow_the_lead_not_the_plan) {
  for (auto task : {Task::comment, Task::reply}) {
    auto brief = build(sample_org(), sample_member(), task);
    EXPECT_TRUE(brief.pillars.empty());
    EXPECT_TRUE(brief.goals.empty());
    EXPECT_TRUE(brief.channels.empty());
    EXPECT_TRUE(brief.design_system.empty());
    ASSERT_TRUE(brief.author);
    EXPECT_EQ(brief.style.hashtags, 0);  // the org said 3
    EXPECT_EQ(brief.style.links, style::Links::never);  // the org said in-post
    EXPECT_EQ(brief.style.emoji, style::Emoji::free);  // the member's, over the default
    EXPECT_EQ(brief.style.mentions, false);
    EXPECT_EQ(brief.style.length.comment, 400u);
  }
  // With both strategies empty, what the style holds can only come from the task's defaults.
  auto plain = build(Strategy{}, MemberStrategy{}, Task::reply);
  EXPECT_EQ(plain.style.emoji, style::Emoji::mirror);
  EXPECT_EQ(plain.author, (strategy::brief::Author{}));

  auto org = sample_org();
  org.style.length.comment = 600;
  EXPECT_EQ(build(org, MemberStrategy{}, Task::comment).style.length.comment, 600u);
  // The org's 3 hashtags hold for a member post; it is comments and replies that set them to 0.
  EXPECT_EQ(build(org, MemberStrategy{}, Task::member_post).style.hashtags, 3);
}

TEST(Brief, examples_are_the_members_first_and_fit_the_briefs_pillars) {
  struct Case {
    std::vector<Example> member;
    std::vector<Example> org;
    Task task;
    std::vector<std::string> taken;
  };
  // In the first case the cap of three leaves no room for the org's. In the second the brief holds
  // B, A and C, so examples on X fall out on both sides and the one on B stays. In the third a
  // comment has no pillars, so "m on B" is dropped. In the fourth an org-post passes over the
  // member's example.
  for (const auto& c : std::vector<Case>{
           {{example("m1"), example("m2"), example("m3"), example("m4"), example("m5")},
            {example("o1"), example("o2"), example("o3")},
            Task::member_post,
            {"m1", "m2", "m3"}},
           {{example("m on X", "X")}, {example("o on X", "X"), example("o on B", "B"), example("o1")},
            Task::member_post, {"o on B", "o1"}},
           {{example("m on B", "B"), example("m1")}, {example("o1")}, Task::comment, {"m1", "o1"}},
           {{example("m1")}, {example("o on A", "A")}, Task::org_post, {"o on A"}}}) {
    auto org = sample_org();
    org.examples = c.org;
    auto member = sample_member();
    member.examples = c.member;
    EXPECT_EQ(texts(build(org, member, c.task).examples), c.taken);
  }
}

TEST(Brief, style_lists_add_up_without_the_lower_layers_repeats) {
  auto brief = build(sample_org(), sample_member(), Task::member_post);
  EXPECT_EQ(brief.style.avoid, (std::vector<std::string>{"Delve", "synergy"}));
  ASSERT_EQ(brief.style.prefer.size(), 1u);
  // The term is the key, so the member's "Customers" is dropped as a whole and its "clients" is
  // not added to the org's replaced words.
  EXPECT_EQ(brief.style.prefer[0], (style::Preference{"customers", {"users"}}));

  style::Style upper;
  // The repeated "x" here and the repeated "y" below both survive: items are compared across the
  // two lists, not within one.
  upper.avoid = {"STRASSE", "x", "x"};
  upper.languages = {{"EN", std::nullopt}};
  upper.formatting = "";
  upper.own_hashtags = {"\u0130stanbul"};
  style::Style lower;
  lower.avoid = {"strasse", "Stra\u00DFe", "y", "y"};
  // "en" is dropped along with its "British" note; the upper "EN" is not completed from it.
  lower.languages = {{"en", "British"}, {"ar", std::nullopt}};
  lower.formatting = "Short paragraphs.";
  lower.mentions = false;
  lower.own_hashtags = {"i\u0307stanbul", "istanbul"};
  auto merged = strategy::brief::merge(upper, lower);
  // Full lower-casing: "ß" stays "ß" (it does not become "ss"), "İ" becomes "i̇".
  EXPECT_EQ(merged.avoid, (std::vector<std::string>{"STRASSE", "x", "x", "Stra\u00DFe", "y", "y"}));
  EXPECT_EQ(merged.languages, (std::vector<style::Language>{{"EN", std::nullopt}, {"ar", std::nullopt}}));
  EXPECT_EQ(merged.own_hashtags, (std::vector<std::string>{"\u0130stanbul", "istanbul"}));
  EXPECT_EQ(merged.formatting, "");  // set, though empty
  EXPECT_EQ(merged.mentions, false);
}

TEST(Brief, the_voice_takes_the_members_parts_where_set) {
  auto brief = build(sample_org(), sample_member(), Task::member_post);
  // Traits are replaced as a list, so the org's "plain" is gone, and situations stay the org's
  // because the member has none. Tone is layered axis by axis: serious is the member's -2, formal
  // the org's 2.
  EXPECT_EQ(brief.voice.traits, sample_member().voice.traits);
  EXPECT_EQ(brief.voice.situations, sample_org().voice.situations);
  EXPECT_EQ(brief.voice.tone.serious, -2);
  EXPECT_EQ(brief.voice.tone.formal, 2);
  EXPECT_EQ(brief.voice.tone.matter_of_fact, 4);
}

TEST(Brief, pins_its_schema_and_written_form) {
  json::Value schemas = json::Value::object();
  schemas["Brief"] = json::schema_for<Brief>();
  schemas["Author"] = json::schema_for<strategy::brief::Author>();
  quorvel::testing::expect_golden("packages/core/golden/strategy.brief.schemas.json", schemas.dump(2) + "\n");
  json::Value records = json::Value::object();
  records["org-post"] = json::write(build(sample_org(), sample_member(), Task::org_post));
  // Built from empty strategies, so this record shows a reply's defaults alone.
  records["reply"] = json::write(build(Strategy{}, MemberStrategy{}, Task::reply));
  quorvel::testing::expect_golden("packages/core/golden/strategy.brief.records.json", records.dump(2) + "\n");
}

}  // namespace
