/*
 * Pins the wording of the strategy sections at three depths: tone and style settings one at a time
 * against exact strings, whole briefs against a golden file, and a few lines of those briefs again
 * in the code. Most cases start from comment_brief, which yields no section, so what shows up
 * comes from the field the case sets. The helpers go through strategy_sections and render, so
 * headings, the order of parts and the dropping of empty ones are tested along with the words.
 */
#include "writer/strategy_text.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/golden.hpp"

namespace quorvel::prompt {
namespace {

namespace strategy = core::strategy;
using strategy::brief::Brief;
using strategy::brief::Task;

// The empty author matters: with no author at all the brief would count as the org's own and bring
// in "Who you write as" and the intro.
Brief comment_brief() { return {.task = Task::comment, .author = strategy::brief::Author{}}; }

std::string rendered(const Brief& brief) {
  auto sections = strategy_sections(brief);
  // Borrowed pointers for join_sections; `sections` owns the objects and has to stay alive until
  // the join is done.
  std::vector<const Section*> listed;
  for (const auto& section : sections) listed.push_back(section.get());
  return join_sections(listed);
}

// The body of the one section under `heading`, or "(absent)".
std::string section(const Brief& brief, std::string_view heading) {
  for (const auto& each : strategy_sections(brief)) {
    auto text = each->render();
    // The line break and blank line are part of the match, so a heading that merely begins with
    // the wanted one is not taken for it.
    auto head = "# " + std::string(heading) + "\n\n";
    if (text.starts_with(head)) return text.substr(head.size());
  }
  return "(absent)";
}

// The expected text spells out the intro in full, so a change to that prompt text has to be made
// here as well.
TEST(StrategySections, are_none_for_a_brief_of_nothing_but_its_task) {
  // An author who is present but empty adds no line, and without a part there is no intro either.
  EXPECT_TRUE(strategy_sections(comment_brief()).empty());
  // Without an author the brief is the org's own: who writes is said even when nothing else is.
  EXPECT_EQ(rendered(Brief{.task = Task::org_post}),
            "# The strategy\n\n"
            "Everything you write follows the strategy below: the org's, and the user's own on\n"
            "top of it, merged with the org's above. It ranks above the user's notes about a lead\n"
            "and any request: where one conflicts with it, follow the strategy.\n\n"
            "# Who you write as\n\nThe org itself, on its own channel: write as \"we\".");
}

TEST(StrategySections, word_each_tone_scale_from_very_one_to_very_the_other) {
  using Tone = strategy::voice::Tone;
  // The scales left unset between these two add no words, and the order follows the scales, not
  // the size of the values.
  EXPECT_EQ(tone_words(Tone{.serious = 2, .matter_of_fact = 0}),
            (std::vector<std::string>{"very serious", "neither matter-of-fact nor enthusiastic"}));
  // Takes in both single steps, -1 and 1, which go without "very", and 5, which is worded like 2.
  EXPECT_EQ(tone_words(Tone{.serious = -1, .formal = 1, .respectful = -2, .matter_of_fact = 5}),
            (std::vector<std::string>{"funny", "formal", "very irreverent", "very matter-of-fact"}));
  EXPECT_EQ(tone_words(Tone{.formal = 0, .respectful = 0}),
            (std::vector<std::string>{"neither formal nor casual", "neither respectful nor irreverent"}));
  EXPECT_TRUE(tone_words(Tone{}).empty());

  auto brief = comment_brief();
  brief.voice.tone.formal = -2;
  auto sections = strategy_sections(brief);
  // The intro is at index 0 and the voice at index 1; an assert, because the next line would read
  // past the end if there were fewer.
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[1]->render(), "# How it sounds\n\nTone: very casual");
}

// Each row changes the style alone and names the whole body expected under "Words and form".
TEST(StrategySections, word_each_style_setting) {
  using strategy::style::Emoji;
  using strategy::style::Links;
  using strategy::style::Spelling;
  struct Row {
    std::function<void(strategy::style::Style&)> set;
    const char* line;
  };
  // A row that should write nothing expects "(absent)", since a part without lines has no section:
  // mentions set to true, and own hashtags without a number. The row with 0 hashtags also sets a
  // tag, to hold that the ban wins.
  const std::vector<Row> rows = {
      {[](auto& s) { s.emoji = Emoji::never; }, "Emoji: none."},
      {[](auto& s) { s.emoji = Emoji::mirror; }, "Emoji: only if what you answer has some."},
      {[](auto& s) { s.emoji = Emoji::sparing; }, "Emoji: at most 2."},
      {[](auto& s) { s.emoji = Emoji::free; }, "Emoji: as you see fit."},
      {[](auto& s) { s.links = Links::in_post; }, "Links: in the post."},
      {[](auto& s) { s.links = Links::first_comment; }, "Links: in the first comment, never in the post."},
      {[](auto& s) { s.links = Links::never; }, "No links."},
      {[](auto& s) { s.mentions = false; }, "No @-mentions."},
      {[](auto& s) { s.mentions = true; }, "(absent)"},
      {[](auto& s) { s.spelling = Spelling::uk; }, "English spelling: uk."},
      {[](auto& s) { s.spelling = Spelling::us; }, "English spelling: us."},
      {[](auto& s) { s.hashtags = 0, s.own_hashtags = {"payroll"}; }, "No hashtags."},
      {[](auto& s) { s.hashtags = 3, s.own_hashtags = {"payroll", "hr"}; }, "Hashtags: at most 3, these first: #payroll #hr."},
      {[](auto& s) { s.hashtags = 3; }, "Hashtags: at most 3."},
      {[](auto& s) { s.own_hashtags = {"payroll"}; }, "(absent)"},
      {[](auto& s) { s.length.comment = 400; }, "A comment or reply: at most 400 characters."},
      {[](auto& s) { s.length.post = 1300; }, "A post: at most 1300 characters."},
      {[](auto& s) { s.prefer = {{.term = "teammates"}}; }, "Say \"teammates\", not ."},
      {[](auto& s) { s.prefer = {{.term = "teammates", .instead_of = {"resources", "headcount"}}}; },
       "Say \"teammates\", not \"resources\" or \"headcount\"."},
      {[](auto& s) { s.avoid = {"synergy", "leverage"}; }, "Never write: synergy, leverage"},
      {[](auto& s) { s.languages = {{.code = "en"}, {.code = "ar", .notes = "Egyptian, with English terms"}}; },
       "In en\nIn ar (Egyptian, with English terms)"},
      {[](auto& s) { s.formatting = "Short lines."; }, "Layout: Short lines."},
  };
  for (const auto& row : rows) {
    // A fresh brief for each row, so that one row's setting cannot show up in the next.
    auto brief = comment_brief();
    row.set(brief.style);
    // Equality on the whole body also catches a setting that writes a second, unexpected line.
    EXPECT_EQ(section(brief, "Words and form"), row.line);
  }
}

// Whole briefs, one part or a few at a time, pinned as one golden file.
TEST(StrategySections, render_a_table_of_briefs) {
  using strategy::examples::Verdict;
  using strategy::member::Aim;
  using strategy::pillars::Purpose;
  struct Row {
    const char* name;
    std::function<void(Brief&)> set;
  };
  // The checks after the golden file pick rows by index (3, 4, 6 and 9), so a row added or moved
  // before those must be matched there; new rows are easiest at the end.
  const std::vector<Row> rows = {
      {"the one-liner alone", [](Brief& b) { b.positioning.one_liner = "Payroll for small teams."; }},
      {"the category alone", [](Brief& b) { b.positioning.category = "payroll software"; }},
      {"the one-liner and the category",
       [](Brief& b) { b.positioning = {.one_liner = "Payroll for small teams.", .category = "payroll software"}; }},
      {"the org in full",
       [](Brief& b) {
         // Alternatives come with and without a reason, so both the bracketed and the bare form
         // are in the golden file.
         b.positioning = {.one_liner = "Payroll for small teams.",
                          .alternatives = {{.name = "Spreadsheets", .why = "they are free"}, {.name = "An accountant"}},
                          .differentiators = {{.attribute = "Closes in a day", .value = "no month-end crunch"},
                                              {.attribute = "Arabic payslips", .value = "staff read them"}}};
         // The proofs have a source alone, all three details, and none; the second message has no
         // proof and still gets its line.
         b.messaging = {.value_proposition = "Payroll that closes in a day.",
                        .messages = {{.text = "We close payroll in a day.",
                                      .proof = {{.claim = "200 teams", .source = "https://example.com/customers"},
                                                {.claim = "A day, not a week", .evidence = "median of 2024",
                                                 .source = "asset:a1", .as_of = "2024-12"},
                                                {.claim = "Bare claim"}}},
                                     {.text = "No proof yet."}}};
         // Founders has no lists and so no colon after ", first"; HR leads leaves out goals, so
         // the line must go from roles to pains with one separator.
         b.audiences = {{.name = "Founders", .primary = true},
                        {.name = "HR leads", .roles = {"Head of HR", "People Ops"}, .pains = {"Month-end"},
                         .objections = {"Switching is hard"}}};
       }},
      {"an author with a role, for a comment", [](Brief& b) { b.author->role = "Head of Payroll"; }},
      {"an author in full, for the member's own post",
       [](Brief& b) {
         // Changes the opening line to "on their own channel"; the other author rows keep the
         // comment task and read "on a lead's post".
         b.task = Task::member_post;
         // Replaces the empty author from comment_brief as a whole, and lists all four aims so
         // that each wording is pinned.
         b.author = strategy::brief::Author{
             .role = "Head of Payroll",
             .expertise = {"payroll law", "Gulf labour rules"},
             .facts = {{.text = "Ran payroll for 12 years"}, {.text = "Speaks at HR Summit", .source = "cv.pdf"}},
             .goals = {Aim::thought_leadership, Aim::hiring, Aim::sales, Aim::community},
             .instructions = "Sign nothing.\nKeep it short.\n"};
       }},
      {"an author with only instructions", [](Brief& b) { b.author->instructions = "Never use exclamation marks."; }},
      {"pillars, bare and in full",
       [](Brief& b) {
         // The bare pillar shows that no stray comma, colon or "Topics:" is left when everything
         // but the name is missing.
         b.pillars = {{.id = "p1", .name = "Payroll myths"},
                      {.id = "p2", .name = "Hiring", .about = "How we hire.", .goal = Purpose::hiring, .share = 30,
                       .topics = {"interviews", "onboarding"}}};
       }},
      {"the voice in full",
       [](Brief& b) {
         // Covers the three kinds of line in their order: traits, then one tone line, then
         // situations.
         b.voice = {.traits = {{.is = "plain"}, {.is = "warm", .is_not = "gushing", .example = "Glad this landed."}},
                    .tone = {.serious = 2, .matter_of_fact = 0},
                    .situations = {{.when = "bad news", .how = "say it first, then what we do"}}};
       }},
      {"examples of every form",
       [](Brief& b) {
         b.examples = {{.text = "We closed in a day.", .verdict = Verdict::good, .why = "Concrete."},
                       {.text = "Synergy!", .verdict = Verdict::bad, .pillar_id = "p1", .why = "Empty."},
                       {.ref_id = "r9", .verdict = Verdict::good, .why = "The hook."},
                       {.verdict = Verdict::bad, .why = "Neither text nor ref."}};
       }},
      {"goals and channels",
       [](Brief& b) {
         b.goals = {{.what = "Be known for payroll"}, {.what = "Hire two engineers", .measure = "by June"}};
         b.channels = {{.channel = "linkedin", .cadence = "3 a week", .notes = "No carousels"},
                       {.channel = "x", .notes = "Threads only"},
                       {.channel = "blog"}};
       }},
      {"a comment's brief built from both documents",
       [](Brief& b) {
         // The one row whose brief comes from build and not from fields set by hand; the
         // assignment replaces the starting brief entirely, its author included.
         strategy::org::Strategy org{.voice = {.traits = {{.is = "plain"}}}, .style = {.avoid = {"synergy"}}};
         strategy::member::MemberStrategy member{.role = "Head of Payroll", .instructions = "Be brief."};
         b = strategy::brief::build(org, member, Task::comment);
       }},
  };
  std::string all;
  for (const auto& row : rows) {
    // Starts over for each row, as the setters change only some fields and would otherwise pile
    // up.
    auto brief = comment_brief();
    row.set(brief);
    all.append("==== ").append(row.name).append(" ====\n\n").append(rendered(brief)).append("\n\n");
  }
  // All rows go into one text, so a change in wording, row name or row order changes the golden
  // file.
  testing::expect_golden("desktop/golden/writer.strategy_sections.md", all);

  // What the golden file shows of the worked examples, held here too.
  auto brief = comment_brief();
  rows[4].set(brief);
  EXPECT_EQ(section(brief, "Who you write as"), "The user, on a lead's post: write as \"I\".\nTheir role: Head of Payroll");
  brief = comment_brief();
  // Instructions alone do not make a "Who you write as" section, yet they do get their own, with
  // the lead-in before them.
  rows[6].set(brief);
  EXPECT_EQ(section(brief, "Who you write as"), "(absent)");
  EXPECT_EQ(section(brief, "The user's instructions"),
            "The user wrote these for everything written for them; follow them within the strategy above:\n\n"
            "Never use exclamation marks.");
  brief = comment_brief();
  rows[3].set(brief);
  auto org = section(brief, "The org");
  // The line breaks on both sides pin the complete line: anything added after "first" would make
  // the search fail.
  EXPECT_NE(org.find("\n- Founders, first\n"), std::string::npos);
  EXPECT_NE(org.find("\n  - 200 teams (https://example.com/customers)\n"), std::string::npos);
  EXPECT_NE(org.find("\n  - A day, not a week (as of 2024-12; median of 2024; asset:a1)\n"), std::string::npos);
  brief = comment_brief();
  rows[9].set(brief);
  // Only the first example is checked here, up to its line break; the other forms rest on the
  // golden file.
  EXPECT_TRUE(section(brief, "Examples").starts_with("- Done right: \"We closed in a day.\" Why: Concrete.\n"));
}

}  // namespace
}  // namespace quorvel::prompt
