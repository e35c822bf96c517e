/*
 * Builds briefs, notes and model answers by hand, and compares what the checks, the schema, the
 * reader and the lint make of them with exact expected values. The list from self_checks ties the
 * parts together: it shapes the answer schema, good_answer confirms each check in it, and
 * read_answer is then given the same list. The refusal cases start from that good answer and
 * change it, so the message they expect comes from the change. Most expected texts are whole
 * sentences, so rewording one in the writer means changing it here as well.
 */
#include "writer/engagement.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/golden.hpp"

namespace quorvel::writer::engagement {
namespace {

using Json = nlohmann::ordered_json;
namespace style = quorvel::core::strategy::style;
namespace brief = quorvel::core::strategy::brief;
using quorvel::core::notes::Note;
using quorvel::core::proposals::Action;
using quorvel::core::engagements::Reaction;

// Keeps the order of the checks and any duplicates, so a comparison of keys fails on a moved or
// repeated check as well as on a missing one.
std::vector<std::string> keys_of(const std::vector<SelfCheck>& checks) {
  std::vector<std::string> keys;
  for (const auto& check : checks) keys.push_back(check.key);
  return keys;
}

// The fixed keys take indices 0 to 6 and the added ones follow, so the first added check is
// checks[7]. The tests that read descriptions by index rely on this.
std::vector<std::string> with_fixed(std::vector<std::string> more) {
  std::vector<std::string> keys{"readyToPost",    "inTheirLanguage", "soundsHuman",         "noInventedFacts",
                                "noPitch",        "fitsTheMoment",   "differsFromTheOthers"};
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Notes made here differ in nothing but their text, so the keys note1 and note2 must come from a
// note's place in the list.
Note note(std::string text) { return Note{"n", "l", std::move(text), 0}; }

// Every setting that makes a check, and a voice of two traits.
Brief full_brief() {
  Brief b;
  b.task = brief::Task::comment;
  b.author = brief::Author{};
  b.author->instructions = "Never comment on reposts.";
  // One trait has a contrast and the other has none, which brings out both wordings: "It sounds
  // plain, not blunt." and "It sounds warm."
  b.voice.traits = {{"plain", "blunt", std::nullopt}, {"warm", std::nullopt, std::nullopt}};
  b.style.length.comment = 400;
  b.style.emoji = style::Emoji::sparing;
  // Zero hashtags makes a check only together with links set to never, so these two settings give
  // the single key noHashtagsOrLinks between them.
  b.style.hashtags = 0;
  b.style.links = style::Links::never;
  b.style.mentions = false;
  b.style.avoid = {"game-changer", "delve"};
  // A term with two replaced words and a term with one show both joins: "or" between the words of
  // one term, a semicolon between terms.
  b.style.prefer = {{"customers", {"users", "clients"}}, {"team", {"staff"}}};
  return b;
}

TEST(SelfChecks, an_empty_brief_and_no_notes_give_the_seven_fixed_checks) {
  // A default brief has no author, traits or style settings that ask for a check, so what is left
  // is the part of the list that does not depend on the user.
  auto checks = self_checks(Brief{}, {});
  EXPECT_EQ(keys_of(checks), with_fixed({}));
  EXPECT_EQ(checks[2].description,
            "It sounds like a person, not a brand: no empty praise such as \"Great post!\", \"Thanks for sharing\" or "
            "\"This resonates\".");
}

TEST(SelfChecks, add_instructions_notes_traits_and_style_in_their_order) {
  // With seven fixed keys first, the instructions are at 7, the notes at 8 and 9, the traits at 10
  // and 11, and the style checks at 12 to 17. A new check in the middle shifts each index used
  // below.
  auto checks = self_checks(full_brief(), {note("Ask about hiring"), note("Keep it short")});
  EXPECT_EQ(keys_of(checks), with_fixed({"userInstructions", "note1", "note2", "trait1", "trait2", "length", "emoji",
                                         "noHashtagsOrLinks", "noMentions", "avoidedWords", "preferredTerms"}));
  // Three choices are written even when the suggestion is not to comment, so an instruction such
  // as "Never comment on reposts." could never hold for them if it were read as a test of the
  // choice. This sentence is therefore expected after both the instructions and the notes.
  const std::string comment_at_all =
      "An instruction about whether to comment at all (only react to, or repost, some posts) is followed by the "
      "suggestion, not by this choice: it holds for this choice if what it says is written as the rest asks.";
  EXPECT_EQ(checks[7].description, "It follows every one of the user's instructions. " + comment_at_all);
  EXPECT_EQ(checks[9].description, "It follows the user's note: Keep it short. " + comment_at_all);
  EXPECT_EQ(checks[10].description, "It sounds plain, not blunt.");
  EXPECT_EQ(checks[11].description, "It sounds warm.");
  EXPECT_EQ(checks[12].description, "It is at most 400 characters.");
  // The sparing setting is turned into a number in the description, here 2, so the check can be
  // answered by counting.
  EXPECT_EQ(checks[13].description, "It has at most 2 emoji.");
  EXPECT_EQ(checks[16].description, "It uses none of these: game-changer, delve.");
  EXPECT_EQ(checks[17].description, "It says \"customers\", not \"users\" or \"clients\"; \"team\", not \"staff\".");
}

// Each case changes a default brief, so a key beyond the fixed seven can come only from the
// setting the case makes. Cases with an empty list show settings that must add nothing.
TEST(SelfChecks, take_each_style_check_only_under_its_condition) {
  struct Case {
    const char* name;
    std::function<void(Brief&)> set;
    std::vector<std::string> added;  // after the fixed checks
    std::string last;                // the last check's description, when one is added
  };
  const std::vector<Case> cases = {
      {"emoji never", [](Brief& b) { b.style.emoji = style::Emoji::never; }, {"emoji"}, "It has no emoji."},
      {"emoji mirror", [](Brief& b) { b.style.emoji = style::Emoji::mirror; }, {"emoji"},
       "It has no emoji, unless the lead uses them in their activity."},
      {"emoji free", [](Brief& b) { b.style.emoji = style::Emoji::free; }, {}, ""},
      {"hashtags 0, links in a first comment",
       [](Brief& b) {
         // Half of the hashtag and link condition: links are still allowed in a first comment, so
         // a rule against both would be wrong here.
         b.style.hashtags = 0;
         b.style.links = style::Links::first_comment;
       },
       {}, ""},
      {"hashtags 2, links never",
       [](Brief& b) {
         // The other half: links are barred, but two hashtags are allowed, so again no joint check
         // is added.
         b.style.hashtags = 2;
         b.style.links = style::Links::never;
       },
       {}, ""},
      {"hashtags 0, links never",
       [](Brief& b) {
         // Both halves hold at once, the one combination of the three that adds the check.
         b.style.hashtags = 0;
         b.style.links = style::Links::never;
       },
       {"noHashtagsOrLinks"}, "It has no hashtags or links."},
      {"mentions allowed", [](Brief& b) { b.style.mentions = true; }, {}, ""},
      {"an author without instructions", [](Brief& b) { b.author = brief::Author{}; }, {}, ""},
      {"a post length only", [](Brief& b) { b.style.length.post = 1200; }, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Brief b;
    c.set(b);
    auto checks = self_checks(b, {});
    EXPECT_EQ(keys_of(checks), with_fixed(c.added));
    // With nothing added, the last check is the fixed differsFromTheOthers, which the table gives
    // no text for, so the description is compared only when the case added a check.
    if (!c.added.empty()) {
      EXPECT_EQ(checks.back().description, c.last);
    }
  }
}

// The schemas of a table of proposals, pinned whole: every text, bound and member order.
TEST(AnswerSchema, is_pinned_for_a_table_of_briefs_levels_and_tags) {
  ImportanceLevels high_and_low{"A lead announcing a new role or funding", std::nullopt, "Job posts"};
  // Medium alone is described, so the schema has one level check and offers medium as the only
  // level: high and low are offered only when described.
  ImportanceLevels only_medium{std::nullopt, "", std::nullopt};
  // The quotation marks in the second description must come out escaped in the dumped JSON, which
  // is why the one-tag case uses this tag too.
  std::vector<Tag> three_tags = {{"t1", "Hiring", "A post about open roles.", std::nullopt, 0},
                                 {"t2", "Funding", "News of a \"round\" raised.", std::nullopt, 0},
                                 {"t3", "Events", "An event the lead runs or attends.", std::nullopt, 0}};
  struct Case {
    const char* name;
    Brief brief;
    std::vector<Note> notes;
    Kind kind;
    ImportanceLevels levels;
    std::vector<Tag> tags;
  };
  const std::vector<Case> cases = {
      {"reply, empty brief", Brief{}, {}, Kind::reply, {}, {}},
      {"post, empty brief", Brief{}, {}, Kind::comment, {}, {}},
      {"post, full brief, notes, high and low, three tags", full_brief(), {note("Ask about hiring")}, Kind::comment,
       high_and_low, three_tags},
      {"reply, full brief, only medium, one tag", full_brief(), {}, Kind::reply, only_medium, {three_tags[1]}},
  };
  // An ordered object keeps its members in the order they were added, so the dump shows the cases
  // in table order and a change of member order shows up as a change of text.
  Json all = Json::object();
  for (const auto& c : cases) {
    // Empty levels and an empty tag list give no schema at all, so the first two cases pin a
    // schema without the importance and tags members.
    auto schema = answer_schema(self_checks(c.brief, c.notes), c.kind, importance_schema(c.levels), tags_schema(c.tags));
    // The case name is the member name, so names must differ: a repeated one would overwrite the
    // earlier schema and leave it untested.
    all[c.name] = schema;
  }
  testing::expect_golden("desktop/golden/writer.answer_schemas.json", all.dump(2) + "\n");
}

TEST(AnswerSchema, orders_the_judgement_members_between_summary_and_recap) {
  ImportanceLevels levels{"High", std::nullopt, "Low"};
  std::vector<Tag> tags = {{"a", "A", "a", std::nullopt, 0}, {"b", "B", "b", std::nullopt, 0}, {"c", "C", "c", std::nullopt, 0}};
  auto post = answer_schema(self_checks(Brief{}, {}), Kind::comment, importance_schema(levels), tags_schema(tags));
  // The order matters because a model writes members as the schema lists them: it sums up and
  // judges the activity before it writes the choices, and gives its rationale before the pick.
  const Json nine = {"summary", "importance", "tags", "leadRecap", "language", "choices", "pickRationale", "pick",
                     "suggestion"};
  // The names are gathered into an array because arrays compare by position, which makes the order
  // part of the test.
  Json names = Json::array();
  for (const auto& [name, _] : post["properties"].items()) names.push_back(name);
  EXPECT_EQ(names, nine);
  EXPECT_EQ(post["required"], nine);

  // A reply loses summary and suggestion by its kind, and importance and tags because no schema is
  // passed for them, which leaves five of the nine members.
  auto reply = answer_schema(self_checks(Brief{}, {}), Kind::reply, std::nullopt, std::nullopt);
  EXPECT_EQ(reply["required"], Json({"leadRecap", "language", "choices", "pickRationale", "pick"}));
  // Each choice must answer every check it was given, here the seven fixed ones.
  EXPECT_EQ(reply["properties"]["choices"]["items"]["properties"]["selfCheck"]["required"].size(), 7u);
}

// A good answer, every self-check confirmed; the cases below break one thing each.
Json verdicts(const std::vector<SelfCheck>& checks) {
  Json out = Json::object();
  for (const auto& check : checks) out[check.key] = {{"isSatisfied", true}, {"rationale", "It does."}};
  return out;
}

Json choice(std::string text, const std::vector<SelfCheck>& checks) {
  // nlohmann reads a braced list as an object when each element is a pair that starts with a
  // string, so the pairs here become members, not nested arrays.
  return {{"approach", "asks a question"}, {"text", std::move(text)}, {"reason", "Starts a talk."},
          {"selfCheck", verdicts(checks)}};
}

// The kind decides the shape: a comment carries a summary and a suggestion, while a reply carries
// neither and is refused when it has a real one.
Json good_answer(Kind kind, const std::vector<SelfCheck>& checks) {
  Json a = Json::object();
  // The spaces around the summary are there to be trimmed; the test that accepts this answer
  // expects the bare text.
  if (kind == Kind::comment) a["summary"] = "  منشور عن التوظيف  ";
  a["leadRecap"] = "Hiring lately.";
  a["language"] = "english";
  // The line break and the trailing space in the first text must survive, since choices are kept
  // as written, unlike the summary and the suggestion's reason.
  a["choices"] = {choice("First\n  with a break ", checks), choice("Second", checks), choice("Third", checks)};
  a["pickRationale"] = "The question invites an answer.";
  // Picks count from 1, so 2 means the choice "Second". A pick of 0 is refused.
  a["pick"] = 2;
  if (kind == Kind::comment) a["suggestion"] = {{"reason", " A milestone. "}, {"reaction", "celebrate"}, {"action", "comment"}};
  return a;
}

TEST(ReadAnswer, accepts_a_good_post_keeping_choices_as_written) {
  auto checks = self_checks(Brief{}, {});
  // The empty judging means no levels and no tags were asked for, so the answer must hold neither
  // member, and the result has no importance and an empty tag list.
  auto accepted = read_answer(good_answer(Kind::comment, checks), checks, Kind::comment, {});
  ASSERT_TRUE(accepted) << accepted.error().message;
  EXPECT_EQ(accepted->summary, "منشور عن التوظيف");
  EXPECT_EQ(accepted->suggestion, (Suggestion{Reaction::celebrate, Action::comment, "A milestone."}));
  EXPECT_EQ(accepted->choices, (std::vector<WrittenChoice>{{"First\n  with a break ", "Starts a talk."},
                                                           {"Second", "Starts a talk."},
                                                           {"Third", "Starts a talk."}}));
  EXPECT_EQ(accepted->pick, 2u);
  EXPECT_EQ(accepted->importance, std::nullopt);
  EXPECT_TRUE(accepted->tag_ids.empty());
}

TEST(ReadAnswer, keeps_the_choices_of_a_post_not_to_comment_on) {
  auto checks = self_checks(Brief{}, {});
  // The suggested action does not decide whether choices are kept: with "none" or "repost" the
  // three stay available to a user who wants to comment anyway.
  for (const char* action : {"none", "repost"}) {
    auto answer = good_answer(Kind::comment, checks);
    answer["suggestion"]["action"] = action;
    auto accepted = read_answer(answer, checks, Kind::comment, {});
    ASSERT_TRUE(accepted) << accepted.error().message;
    EXPECT_EQ(accepted->choices.size(), 3u) << action;
  }
}

TEST(ReadAnswer, accepts_a_reply_without_summary_or_suggestion) {
  auto checks = self_checks(Brief{}, {});
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
  };
  // Empty, blank and null values count as absent here, including a blank made with the wide space
  // U+3000. An extra self-check is let through even when it is not satisfied, because only the
  // checks asked for are judged.
  const std::vector<Case> cases = {
      {"nothing more", [](Json&) {}},
      {"an empty summary", [](Json& a) { a["summary"] = ""; }},
      {"a blank summary", [](Json& a) { a["summary"] = " \u3000\n"; }},
      {"a null suggestion", [](Json& a) { a["suggestion"] = nullptr; }},
      {"a suggestion with a blank reason",
       [](Json& a) { a["suggestion"] = {{"reason", "  "}, {"reaction", "like"}, {"action", "none"}}; }},
      {"an extra self-check", [](Json& a) { a["choices"][0]["selfCheck"]["mine"] = {{"isSatisfied", false}, {"rationale", ""}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = good_answer(Kind::reply, checks);
    c.change(answer);
    auto accepted = read_answer(answer, checks, Kind::reply, {});
    ASSERT_TRUE(accepted) << accepted.error().message;
    // The result holds no value instead of an empty one, so later code has one way to see that a
    // reply has no summary or suggestion.
    EXPECT_EQ(accepted->summary, std::nullopt);
    EXPECT_EQ(accepted->suggestion, std::nullopt);
  }
}

TEST(ReadAnswer, refuses_with_the_first_fault_in_its_order) {
  auto checks = self_checks(Brief{}, {});
  // The Arabic letter takes two bytes in UTF-8, so this text is 300 characters but 600 bytes. A
  // limit that counted bytes would refuse it.
  const std::string arabic_300 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "ب";
    return s;
  }();
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(Json&)> change;
    std::string refusal;
  };
  // The changes index choices from 0 while the refusals count from 1, so a fault put in choices[1]
  // is reported as choice 2.
  const std::vector<Case> cases = {
      {"not an object", Kind::comment, [](Json& a) { a = Json::array(); }, "the answer is not an object"},
      {"importance not asked for", Kind::comment, [](Json& a) { a["importance"] = nullptr; },
       "importance was not asked for"},
      {"tags not asked for", Kind::comment, [](Json& a) { a["tags"] = Json::object(); }, "tags were not asked for"},
      {"an unknown member", Kind::comment, [](Json& a) { a["mood"] = "good"; },
       "unknown field `mood`, expected one of `summary`, `leadRecap`, `language`, `choices`, `pickRationale`, "
       "`pick`, `suggestion`"},
      {"a missing recap and pick", Kind::comment,
       [](Json& a) {
         // Two members are missing and the refusal names leadRecap, the earlier one in the member
         // order, whatever the order of the erasures.
         a.erase("pick");
         a.erase("leadRecap");
       },
       "missing field `leadRecap`"},
      {"a capital language", Kind::comment, [](Json& a) { a["language"] = "English"; },
       "unknown variant `English`, expected `english` or `arabic`"},
      {"a negative pick", Kind::comment, [](Json& a) { a["pick"] = -1; }, "invalid value: integer `-1`, expected usize"},
      {"a fractional pick", Kind::comment, [](Json& a) { a["pick"] = 1.5; },
       "invalid type: floating point `1.5`, expected usize"},
      {"an unknown member of a choice", Kind::comment, [](Json& a) { a["choices"][1]["tone"] = "x"; },
       "unknown field `tone`, expected one of `approach`, `text`, `reason`, `selfCheck`"},
      {"a verdict that is not one", Kind::comment, [](Json& a) { a["choices"][0]["selfCheck"]["mine"] = true; },
       "invalid type: boolean `true`, expected struct Verdict"},
      {"a suggestion's unknown reaction", Kind::comment, [](Json& a) { a["suggestion"]["reaction"] = "wow"; },
       "unknown variant `wow`, expected one of `like`, `celebrate`, `support`, `love`, `insightful`, `funny`"},
      {"a missing verdict before two choices", Kind::comment,
       [](Json& a) {
         // Two faults at once: only two choices are left, and the first lacks a verdict. The
         // missing verdict is the one reported, so verdicts are looked for before the choices are
         // counted.
         a["choices"].erase(2);
         a["choices"][0]["selfCheck"].erase("noPitch");
       },
       "choice 1 did not check noPitch"},
      {"two choices", Kind::comment, [](Json& a) { a["choices"].erase(2); }, "2 choices instead of 3"},
      {"a broken rule", Kind::comment,
       [](Json& a) { a["choices"][1]["selfCheck"]["noPitch"] = {{"isSatisfied", false}, {"rationale", "Asks for a call."}}; },
       "choice 2 breaks noPitch: Asks for a call."},
      {"a broken rule without rationale", Kind::comment,
       [](Json& a) { a["choices"][1]["selfCheck"]["noPitch"] = {{"isSatisfied", false}, {"rationale", ""}}; },
       "choice 2 breaks noPitch: "},
      {"a reply's summary", Kind::reply, [](Json& a) { a["summary"] = "x"; }, "a reply has no summary"},
      {"a post without summary", Kind::comment, [](Json& a) { a.erase("summary"); }, "the post has no summary"},
      {"a post's blank summary", Kind::comment, [](Json& a) { a["summary"] = "   "; }, "the post has no summary"},
      {"a summary of 301", Kind::comment, [&](Json& a) { a["summary"] = " " + arabic_300 + "ب "; },
       "the summary is 301 characters, over 300"},
      {"a pick of 0", Kind::comment, [](Json& a) { a["pick"] = 0; }, "pick 0 is not 1, 2 or 3"},
      {"a blank third choice", Kind::comment, [](Json& a) { a["choices"][2]["text"] = " \n "; },
       "choice 3 has no text"},
      {"a third choice of 1251", Kind::comment, [](Json& a) { a["choices"][2]["text"] = std::string(1251, 'x'); },
       "choice 3 is 1251 characters, over 1250"},
      {"a post's suggestion with a blank reason", Kind::comment, [](Json& a) { a["suggestion"]["reason"] = " "; },
       "the post has no suggestion"},
      {"a post's null suggestion", Kind::comment, [](Json& a) { a["suggestion"] = nullptr; },
       "the post has no suggestion"},
      {"a reply's suggestion", Kind::reply,
       [](Json& a) { a["suggestion"] = {{"reason", "Nice."}, {"reaction", "like"}, {"action", "none"}}; },
       "a reply has no suggestion"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh answer for each case keeps one case's change from reaching the next.
    auto answer = good_answer(c.kind, checks);
    c.change(answer);
    auto read = read_answer(answer, checks, c.kind, {});
    // The error exists only when the read failed, so this must stop the test before the next line
    // asks for it. It ends the whole loop, so later cases do not run after a failure here.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.refusal);
  }

  // The other side of the limit: 300 characters pass, while the 301 case above is refused after
  // its outer spaces are trimmed.
  auto exactly_300 = good_answer(Kind::comment, checks);
  exactly_300["summary"] = arabic_300;
  EXPECT_TRUE(read_answer(exactly_300, checks, Kind::comment, {}));
}

TEST(ReadAnswer, gives_the_judged_importance_and_tags) {
  auto checks = self_checks(Brief{}, {});
  // Only high is described, so the answer must check high and nothing else; a check of medium or
  // low would be refused as never described.
  Judging judging{{"Funding news", std::nullopt, std::nullopt},
                  {{"t1", "Hiring", "Open roles.", std::nullopt, 0}, {"t2", "Funding", "A round.", std::nullopt, 0}}};
  auto answer = good_answer(Kind::comment, checks);
  answer["importance"] = {{"high", {{"evidence", "A round."}, {"fits", true}}}, {"level", "high"}};
  // The tags are answered out of order on purpose. Names go by position in the user's list, so
  // tag2 is the second tag, and its id t2 is what comes back.
  answer["tags"] = {{"tag2", {{"evidence", "A round."}, {"applies", true}}},
                    {"tag1", {{"evidence", "No roles."}, {"applies", false}}}};
  auto accepted = read_answer(answer, checks, Kind::comment, judging);
  ASSERT_TRUE(accepted) << accepted.error().message;
  EXPECT_EQ(accepted->importance, Importance::high);
  EXPECT_EQ(accepted->tag_ids, std::vector<std::string>{"t2"});

  // The judgement runs first: a missing importance refuses the answer before its other faults.
  answer.erase("importance");
  answer["pick"] = 7;
  EXPECT_EQ(read_answer(answer, checks, Kind::comment, judging).error().message, "the activity has no importance");
}

TEST(LintChoices, names_the_first_choice_with_a_finding_and_its_first_finding) {
  Brief b;
  b.style.avoid = {"game-changer"};
  AcceptedAnswer answer;
  // The first choice has no finding and the other two have one, so the test can tell the first
  // choice with a finding from both the first choice and the last.
  answer.choices = {{"A fine note.", "r"}, {"What a game-changer, truly.", "r"}, {"Another game-changer.", "r"}};
  // The lint works from the text of the choices and the brief, with no verdicts from the model,
  // and its rule is named avoided-word, not avoidedWords as in the self-checks.
  EXPECT_EQ(lint_choices(answer, b), "choice 2 breaks avoided-word: \"game-changer\" is avoided");
  answer.choices[1].text = "All fine.";
  // With the second choice mended, the lint moves on to the third, so one call reports one choice
  // and the rest show up only on later calls.
  EXPECT_EQ(lint_choices(answer, b), "choice 3 breaks avoided-word: \"game-changer\" is avoided");
  answer.choices[2].text = "All fine too.";
  EXPECT_EQ(lint_choices(answer, b), std::nullopt);
}

}  // namespace
}  // namespace quorvel::writer::engagement
