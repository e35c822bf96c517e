/*
 * Holds the wording of the writer's prompts, from single lines to whole texts. Small builders make
 * activities, targets and proposals with fixed fields, so that a case names only what it varies.
 * The day, line and media functions are checked by tables of exact strings; the question's
 * sections and the fixed system prompt are compared with golden files through
 * testing::expect_golden. Searches beside the golden files pin single details again, such as the
 * blank lines between sections.
 */
#include "writer/prompt.hpp"

#include <gtest/gtest.h>

#include "support/golden.hpp"

namespace quorvel::prompt {
namespace {

using core::activities::Activity;
using core::activities::Kind;
using core::activities::Target;
using core::media::Card;
using core::media::CardKind;
using core::media::Image;
using core::media::ImageKind;
using core::media::Media;
using core::stages::stage::Stage;

// Half an hour before midnight UTC, so a formatter that used local time an hour or more east of
// UTC would print 2 March and fail.
constexpr std::int64_t march_first_late = 1740871800000;  // 2025-03-01T23:30:00Z

std::string repeated(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(piece);
  return out;
}

// The base the other activities start from: a post by the lead, dated unless a case passes
// std::nullopt. Fields not named keep their defaults, so there is no target, stage or media.
Activity post(std::optional<std::string> text, std::optional<std::int64_t> at = march_first_late) {
  return Activity{.id = "a1", .lead_id = "l1", .lead_name = "Ada Lovelace", .lead_url = "https://www.linkedin.com/in/ada",
                  .kind = Kind::post, .text = std::move(text), .occurred_at = at};
}

// Comes out dated, since post supplies its default time. A case that wants no date has to reset
// occurred_at itself, as the anonymous repost does.
Activity on_target(Kind kind, std::optional<std::string> text, std::optional<Target> target) {
  auto activity = post(std::move(text));
  activity.kind = kind;
  activity.target = std::move(target);
  return activity;
}

Target target(std::optional<std::string> author, std::optional<std::string> text) {
  return Target{.url = "https://www.linkedin.com/feed/update/urn:li:activity:9", .text = std::move(text),
                .author = std::move(author)};
}

Image image(ImageKind kind) { return Image{.kind = kind, .url = "https://media.licdn.com/x"}; }

TEST(ProposalPrompt, writes_days_in_utc_whatever_the_instant) {
  struct Row {
    std::optional<std::int64_t> at;
    const char* day;
  };
  // Each bound is tested on both sides: 253402300799999 is the last millisecond with a four-digit
  // year and the next one has no date, and the same holds at -62167219200000 in the other
  // direction. The row with -1 needs rounding down, as the instant lies one millisecond before
  // 1970. The extremes of the type go through the same range check.
  for (auto [at, text] : {
           Row{std::nullopt, "an unknown date"},
           Row{march_first_late, "2025-03-01"},
           Row{0, "1970-01-01"},
           Row{-1, "1969-12-31"},
           Row{253402300799999, "9999-12-31"},
           Row{253402300800000, "an unknown date"},
           Row{-62167219200000, "0000-01-01"},
           Row{-62167219200001, "an unknown date"},
           Row{std::numeric_limits<std::int64_t>::max(), "an unknown date"},
           Row{std::numeric_limits<std::int64_t>::min(), "an unknown date"},
       }) {
    EXPECT_EQ(day(at), text) << (at ? std::to_string(*at) : "none");
  }
}

TEST(ProposalPrompt, writes_one_line_per_activity_by_its_kind_with_its_text_shortened) {
  // Letters of two bytes each, to tell a limit in characters from one in bytes: at 600 bytes, a
  // byte limit of 300 would cut this in half.
  const std::string arabic_300 = repeated("ب", 300);
  struct Row {
    const char* name;
    Activity activity;
    std::string line;
  };
  // The rows keep apart whose text a line shows: a comment its own, a repost and a reaction the
  // target's. A reaction without a target reads "(no text)" even though it carries text itself. An
  // empty text or author prints as nothing, while a missing one gets its placeholder. At 301
  // characters the first 300 are kept and an ellipsis is added.
  const std::vector<Row> rows = {
      {"a dated post", post("Shipping day."), "- 2025-03-01, posted: Shipping day."},
      {"an undated post", post("Shipping day.", std::nullopt), "- posted: Shipping day."},
      {"a post without text", post(std::nullopt), "- 2025-03-01, posted: (no text)"},
      {"a post with an empty text", post(""), "- 2025-03-01, posted: "},
      {"a repost shows the reposted text",
       on_target(Kind::post, "My take", target("Grace", "Their post")), "- 2025-03-01, reposted Grace's post: Their post"},
      {"a comment shows its own text",
       on_target(Kind::comment, "Great point", target("Grace", "Their post")),
       "- 2025-03-01, commented on Grace's post: Great point"},
      {"a comment without target", on_target(Kind::comment, "Hi", std::nullopt),
       "- 2025-03-01, commented on someone's post: Hi"},
      {"a reaction shows the target's text",
       on_target(Kind::reaction, std::nullopt, target("Grace", "Their post")),
       "- 2025-03-01, reacted to Grace's post: Their post"},
      {"a reaction without target", on_target(Kind::reaction, "ignored", std::nullopt),
       "- 2025-03-01, reacted to someone's post: (no text)"},
      {"an empty author stays empty", on_target(Kind::comment, "Hi", target("", "x")),
       "- 2025-03-01, commented on 's post: Hi"},
      {"300 characters stay whole", post(repeated("a", 300)), "- 2025-03-01, posted: " + repeated("a", 300)},
      {"301 characters are cut", post(repeated("a", 301)), "- 2025-03-01, posted: " + repeated("a", 300) + "…"},
      {"300 Arabic letters stay whole", post(arabic_300), "- 2025-03-01, posted: " + arabic_300},
  };
  for (const auto& row : rows) EXPECT_EQ(activity_line(row.activity), row.line) << row.name;
}

TEST(ProposalPrompt, says_what_a_post_shows_and_which_pictures_follow) {
  auto card = [](CardKind kind, std::optional<std::string> subtitle, std::optional<std::string> picture) {
    return Card{.kind = kind, .title = "Why we hire slowly", .subtitle = std::move(subtitle), .image = std::move(picture)};
  };
  auto images = [](int n, ImageKind kind) { return std::vector<Image>(static_cast<std::size_t>(n), image(kind)); };
  struct Row {
    const char* name;
    Media media;
    const char* line;
  };
  // The counts walk along attached_sentence: one image, three images, the card's picture alone,
  // none, exactly 6, and 6 pages plus the card's picture for 7. Six still get the plain wording;
  // the seventh brings in "The first 6 images".
  const std::vector<Row> rows = {
      {"nothing", {}, "It shows nothing besides its text."},
      {"one photo", {.images = images(1, ImageKind::photo)},
       "It shows 1 photo. It is attached as an image after this question: look at it."},
      {"a video's cover before two photos",
       {.images = {image(ImageKind::video), image(ImageKind::photo), image(ImageKind::photo)}},
       "It shows 2 photos; 1 video cover. They are attached as images after this question: look at them."},
      {"the card's picture alone",
       {.card = card(CardKind::article, std::nullopt, "https://media.licdn.com/card")},
       "It shows a link to an article: \"Why we hire slowly\". Its picture is attached as an image after this "
       "question: look at it."},
      {"a card without picture", {.card = card(CardKind::job, "Cairo", std::nullopt)},
       "It shows a job: \"Why we hire slowly\" (Cairo)."},
      {"six pages", {.images = images(6, ImageKind::page)},
       "It shows 6 document pages. They are attached as images after this question: look at them."},
      {"six pages and a document card's picture",
       {.images = images(6, ImageKind::page), .card = card(CardKind::document, std::nullopt, "https://x")},
       "It shows 6 document pages; a document: \"Why we hire slowly\". The first 6 images are attached after this "
       "question: look at them."},
  };
  for (const auto& row : rows) EXPECT_EQ(media_line(row.media), row.line) << row.name;
}

TEST(ProposalPrompt, names_the_lead_and_where_they_stand) {
  auto lead = [](std::optional<std::string> name, std::string url, std::optional<Stage> stage) {
    auto activity = post("x");
    activity.lead_name = std::move(name);
    activity.lead_url = std::move(url);
    activity.lead_stage = stage;
    // Rendered before activity goes out of scope, because TheLead keeps a reference to it.
    return TheLead(activity).render();
  };
  // The whole section, without a newline at its end: titled_data takes off the one the body closes
  // with.
  EXPECT_EQ(lead("Ada", "https://www.linkedin.com/in/ada", std::nullopt),
            "# The lead\n\nAda, https://www.linkedin.com/in/ada\nWhere they stand: not decided yet; write as to a "
            "lead you haven't engaged.");
  EXPECT_TRUE(lead(std::nullopt, "https://www.linkedin.com/in/ada-l", Stage::warm)
                  .starts_with("# The lead\n\nada-l, https://www.linkedin.com/in/ada-l\nWhere they stand: warm. "));
  EXPECT_TRUE(lead(std::nullopt, "ada", Stage::cold).starts_with("# The lead\n\nada, ada\n"));
  // An empty name counts as given and is not replaced from the URL.
  EXPECT_TRUE(lead("", "https://www.linkedin.com/in/ada", Stage::new_).starts_with("# The lead\n\n, https://"));
  // Every stage has a sentence of its own.
  std::set<std::string_view> sentences;
  for (auto stage : {Stage::new_, Stage::warming, Stage::warm, Stage::invited, Stage::connected, Stage::messaged,
                     Stage::converted, Stage::cold, Stage::abandoned}) {
    auto sentence = stage_sentence(stage);
    // Ties the sentence to the stage's word, so one put under the wrong case fails. The set then
    // shows that no two stages share a sentence.
    EXPECT_TRUE(sentence.starts_with(core::json::to_word(stage))) << sentence;
    sentences.insert(sentence);
  }
  EXPECT_EQ(sentences.size(), 9u);
}

TEST(ProposalPrompt, chooses_the_form_of_the_answer_from_the_kind_and_the_target) {
  // The reply has a target too, which shows that the kind is asked first.
  EXPECT_EQ(answering(core::proposals::Kind::reply, on_target(Kind::comment, "x", target("G", "y"))),
            Answering::reply);
  EXPECT_EQ(answering(core::proposals::Kind::comment, post("x")), Answering::post);
  EXPECT_EQ(answering(core::proposals::Kind::comment, on_target(Kind::post, "x", target("G", "y"))),
            Answering::repost);
}

core::proposals::Proposal proposal(core::proposals::Kind kind, core::proposals::Status status,
                                   std::optional<core::proposals::Suggestion> suggestion,
                                   std::vector<core::proposals::Choice> choices = {}) {
  return {.id = "p", .activity_id = "a", .kind = kind, .status = status, .choices = std::move(choices),
          .suggestion = suggestion};
}

core::proposals::Choice choice(std::string text, bool pick) {
  return {.id = "c", .position = 1, .text = std::move(text), .reason = "r", .pick = pick};
}

// Only whether undone is set matters to the prompt, so a case may pass any number.
core::engagements::Engagement engaged(core::engagements::Content content, std::optional<std::int64_t> undone = {}) {
  return {.id = "e", .activity_id = "a", .content = std::move(content), .undone_at = undone};
}

// The question's sections for a table of leads, notes, pasts and activities, pinned as one golden file.
TEST(ProposalPrompt, renders_the_question_sections_for_a_table_of_leads) {
  using core::engagements::Commented;
  using core::engagements::Reacted;
  using core::engagements::Reaction;
  using core::engagements::Reposted;
  using core::proposals::Action;
  using core::proposals::Status;
  using core::proposals::Suggestion;
  namespace kinds = core::proposals;

  const Activity lead_post = post("Shipping day.\nThree years in the making.");
  // 2025-01-01T00:00:00Z, so past entries carry another date than the post being answered.
  const Activity earlier = post("Hiring two engineers.", 1735689600000);
  auto past = [&](std::optional<kinds::Proposal> proposed, std::vector<core::engagements::Engagement> done) {
    return core::past::Past{.activity = earlier, .proposal = std::move(proposed), .engagements = std::move(done)};
  };
  // Together these reach the branches of proposed and done. In order: no proposal; a cancelled
  // one, whose pick must not show; a reply without suggestion; a comment without a pick; then a
  // suggestion with each action. The fifth has two picks, of which the first counts, and three
  // engagements on one line: a reaction taken back, a repost and a comment of 301 characters that
  // is cut.
  const std::vector<core::past::Past> pasts = {
      past(std::nullopt, {}),
      past(proposal(kinds::Kind::comment, Status::cancelled, std::nullopt, {choice("Picked", true)}),
           {engaged(Reacted{Reaction::like})}),
      past(proposal(kinds::Kind::reply, Status::written, std::nullopt), {engaged(Commented{"Thanks!"})}),
      past(proposal(kinds::Kind::comment, Status::written, std::nullopt, {choice("Not this", false)}), {}),
      past(proposal(kinds::Kind::comment, Status::written, Suggestion{Reaction::celebrate, Action::none, "r"},
                    {choice("First", false), choice("Second", true), choice("Third", true)}),
           {engaged(Reacted{Reaction::support}, 5), engaged(Reposted{}), engaged(Commented{repeated("c", 301)})}),
      past(proposal(kinds::Kind::comment, Status::written, Suggestion{Reaction::insightful, Action::repost, "r"}), {}),
      past(proposal(kinds::Kind::comment, Status::written, Suggestion{Reaction::funny, Action::comment, "r"},
                    {choice("Ha \"quoted\"", true)}),
           {}),
  };
  // The second note ends in a newline, to show what that does to the gap before the next section.
  const std::vector<core::notes::Note> notes = {{.text = "Prefers questions"}, {.text = "Never mention pricing\n"}};
  const std::vector<Activity> recent = {
      post("Last week's post"),
      on_target(Kind::reaction, std::nullopt, target("Grace", "Grace's post")),
      on_target(Kind::comment, "Well said\n", target("Grace", "Grace's post")),
  };

  Activity repost = on_target(Kind::post, "My own words, not shown", target("Grace Hopper", "Compilers matter."));
  repost.media.images = {image(ImageKind::photo), image(ImageKind::photo)};
  // No author, no text and, after the reset below, no date: the section falls back to someone,
  // "(no text)" and "an unknown date".
  Activity repost_anonymous = on_target(Kind::post, "x", target(std::nullopt, std::nullopt));
  repost_anonymous.occurred_at.reset();
  Activity reply = on_target(Kind::comment, "Do you ship on Fridays?", target("Ada Lovelace", "Shipping day."));
  reply.media.card = Card{.kind = CardKind::article, .title = "Release notes", .image = "https://x"};
  // Empty rather than missing. "Answer this" treats both alike, so this shows someone and "(no
  // text)", where activity_line would print nothing.
  Activity reply_empty = on_target(Kind::comment, "", target("", ""));

  struct Row {
    const char* name;
    // Holds a reference and spans, so the records above have to stay alive and in place until the
    // last question is rendered.
    writer::QuestionInputs inputs;
  };
  const std::vector<Row> rows = {
      {"a post with nothing known yet", {lead_post, Answering::post, {}, {}, {}}},
      {"a post with notes, a past of every kind and recent activity",
       {lead_post, Answering::post, notes, pasts, recent}},
      {"a repost, two photos", {repost, Answering::repost, {}, {}, {}}},
      {"a repost of an unknown author, undated", {repost_anonymous, Answering::repost, {}, {}, {}}},
      {"a reply on a post with a card", {reply, Answering::reply, {}, {}, {}}},
      {"a reply with empty texts", {reply_empty, Answering::reply, {}, {}, {}}},
  };
  // The rows go into one text under their names, so a difference from the golden file points to
  // its row.
  std::string all;
  for (const auto& row : rows) all.append("==== ").append(row.name).append(" ====\n\n").append(writer::question(row.inputs)).append("\n\n");
  testing::expect_golden("desktop/golden/writer.question_sections.md", all);

  // The pieces the golden file shows, held where a change would slip by unnoticed.
  const auto full = writer::question(rows[1].inputs);
  EXPECT_NE(full.find("\n  Done: nothing, the user let it pass\n"), std::string::npos);
  // Three newlines remain of four: the note's own, the one lines_or adds and two between sections,
  // minus the one titled_data takes off the end.
  EXPECT_NE(full.find("- Never mention pricing\n\n\n# What came of"), std::string::npos);
  EXPECT_NE(full.find("commented on Grace's post: Well said\n\n\n# Answer this"), std::string::npos);
  EXPECT_NE(full.find("You suggested: react with celebrate. Your pick: \"Second\"\n"), std::string::npos);
  const auto empty = writer::question(rows[0].inputs);
  EXPECT_NE(empty.find("# What the user taught you about this lead\n\n(nothing yet)\n\n"), std::string::npos);
  EXPECT_NE(empty.find("besides the one you answer:\n(nothing else yet)\n\n"), std::string::npos);
}

// A comment's brief with nothing set: its author is there, with nothing said of them.
core::strategy::brief::Brief empty_brief() {
  return {.task = core::strategy::brief::Task::comment, .author = core::strategy::brief::Author{}};
}

TEST(ProposalPrompt, is_the_six_fixed_sections_for_an_empty_brief) {
  // Empty knowledge and skills add nothing, so the text ends with the last fixed section and has
  // no newline after it.
  const std::string prompt = writer::system_prompt(empty_brief(), {}, {});
  EXPECT_TRUE(prompt.starts_with("You decide how the person using Quorvel engages on LinkedIn with the people they\n"));
  EXPECT_TRUE(prompt.ends_with("with posts like this one, and never repeat a comment already made to this lead."));
  testing::expect_golden("desktop/golden/writer.system_prompt.md", prompt);
}

TEST(ProposalPrompt, adds_the_strategy_then_the_material_then_the_skills) {
  // Collects the titles of the sections. The four characters searched for are two newlines, a hash
  // and a space, so a title runs from at + 4 to the next newline. Headings with two hashes don't
  // match, and neither does a heading at the very start of the prompt, which has no blank line
  // before it.
  auto headings = [](const std::string& prompt) {
    std::vector<std::string> found;
    for (auto at = prompt.find("\n\n# "); at != std::string::npos; at = prompt.find("\n\n# ", at + 1)) {
      found.push_back(prompt.substr(at + 4, prompt.find('\n', at + 4) - at - 4));
    }
    return found;
  };
  // Five titles for six fixed sections, since the intro has none.
  const std::vector<std::string> fixed = {"Your answer", "Language", "Your pick", "The user's notes",
                                          "What was done is the truth"};
  auto brief = empty_brief();
  // Setting a single style value is enough to bring in "The strategy" and "Words and form"; 0
  // counts as set.
  brief.style.hashtags = 0;
  const assistant::KnowledgeView known{.files = {"cv.pdf"}};
  const skills::RunSkills offered{.skills = {{.name = "tone", .description = "Checks the tone.",
                                              .skill_md = "/data/skills/tone/SKILL.md"}},
                                  .folder = "/data/skills"};
  // Neither material nor skills adds a section, and a brief of nothing adds none either.
  EXPECT_EQ(headings(writer::system_prompt(empty_brief(), {}, {.folder = "/data/skills"})), fixed);

  auto with_all = fixed;
  with_all.insert(with_all.end(), {"The strategy", "Words and form", "What you know about the user", "Skills"});
  const auto prompt = writer::system_prompt(brief, known, offered);
  EXPECT_EQ(headings(prompt), with_all);
  // The prompt of an empty brief is an exact prefix: strategy, knowledge and skills are added
  // after it and change nothing in it.
  EXPECT_TRUE(prompt.starts_with(writer::system_prompt(empty_brief(), {}, {})));
  EXPECT_TRUE(prompt.ends_with(prompt::Skills(offered).render()));
  // The knowledge section comes whole, directly before the skills.
  EXPECT_NE(prompt.find("\n\n" + prompt::Knowledge(known).render() + "\n\n# Skills"), std::string::npos);

  auto material_only = fixed;
  material_only.push_back("What you know about the user");
  EXPECT_EQ(headings(writer::system_prompt(empty_brief(), known, {})), material_only);
}

}  // namespace
}  // namespace quorvel::prompt
