/*
 * Builds the system prompt and the question from the records of one write. Each text is a list of
 * sections, rendered and joined by prompt::join_sections. The section classes defined here keep
 * only references and spans into the caller's records, so records and sections have to live until
 * the join returns. Past and recent activity goes through activity_line, which shortens texts,
 * while the activity being answered is printed whole. A missing text becomes "(no text)" and an
 * empty list a placeholder line, so a section keeps its shape.
 */
#include "writer/prompt.hpp"

#include <array>
#include <chrono>
#include <vector>

#include <date/date.h>

#include "writer/prompt_texts.hpp"
#include "writer/strategy_text.hpp"

namespace quorvel::prompt {

namespace {

using core::activities::Activity;

// The most pictures a question carries; the media line announces no more than these.
constexpr std::size_t pictures_attached = 6;

constexpr std::string_view nothing_yet = "(nothing yet)";
constexpr std::string_view no_text = "(no text)";
constexpr std::string_view someone = "someone";

// A text of "Answer this": whole, "(no text)" when missing or empty.
std::string_view whole_or_none(const std::optional<std::string>& text) {
  return text && !text->empty() ? std::string_view(*text) : no_text;
}

// The target's author of "Answer this", "someone" when missing or empty.
std::string_view author_of(const Activity& activity) {
  if (activity.target && activity.target->author && !activity.target->author->empty()) return *activity.target->author;
  return someone;
}

// Quotes inside the text are left as they are; the two extra bytes reserved are for the outer
// pair.
std::string in_quotes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.append("\"").append(text).append("\"");
  return out;
}

// The line callback writes an item without its line end, which is added here. A text that ends in
// a newline of its own therefore leaves an empty line behind it.
template <class Item, class Line>
void lines_or(std::string& body, std::span<const Item> items, std::string_view none, Line line) {
  if (items.empty()) {
    body.append(none).push_back('\n');
    return;
  }
  for (const auto& item : items) {
    line(body, item);
    body.push_back('\n');
  }
}

// Singular words that follow a count, so media_line can make the plural with a bare "s". Without a
// default case, a compiler can warn when a new kind is not handled.
std::string_view picture_word(core::media::ImageKind kind) {
  using enum core::media::ImageKind;
  switch (kind) {
    case photo: return "photo";
    case video: return "video cover";
    case page: return "document page";
  }
  return "";
}

std::string_view card_phrase(core::media::CardKind kind) {
  using enum core::media::CardKind;
  switch (kind) {
    case article: return "a link to an article";
    case job: return "a job";
    case document: return "a document";
  }
  return "";
}

// Starts with a space because it follows the full stop of media_line.
std::string_view attached_sentence(const core::media::Media& media) {
  // The card's picture counts along with the images: six pages and a card with a picture make 7,
  // more than pictures_attached, so the last wording is chosen.
  std::size_t count = media.images.size() + (media.card && media.card->image ? 1 : 0);
  if (count == 0) return "";
  if (count == 1 && media.images.size() == 1) return " It is attached as an image after this question: look at it.";
  if (count == 1) return " Its picture is attached as an image after this question: look at it.";
  if (count <= pictures_attached) return " They are attached as images after this question: look at them.";
  // The 6 is spelled out in the text, so it has to change together with pictures_attached.
  return " The first 6 images are attached after this question: look at them.";
}

void proposed(std::string& out, const core::past::Past& entry) {
  using core::proposals::Action;
  using core::proposals::Status;
  if (!entry.proposal) {
    out.append("You proposed nothing for it.");
    return;
  }
  const auto& proposal = *entry.proposal;
  // Tested before the content, so a cancelled proposal shows neither its suggestion nor its pick,
  // even when it holds them.
  if (proposal.status != Status::written) {
    out.append("Your proposal for it was never written.");
    return;
  }
  // The kind chooses the words only when there is no suggestion; with one, the reaction and action
  // are enough.
  if (!proposal.suggestion) {
    out.append(proposal.kind == core::proposals::Kind::reply ? "You suggested a reply." : "You suggested a comment.");
  } else {
    out.append("You suggested: react with ").append(core::json::to_word(proposal.suggestion->reaction));
    switch (proposal.suggestion->action) {
      case Action::none: out.append("."); break;
      case Action::repost: out.append(" and repost."); break;
      case Action::comment: out.append(" and comment."); break;
    }
  }
  // Only the first pick is shown: with First unpicked and Second and Third picked, the line names
  // Second. Without a pick nothing is added.
  for (const auto& choice : proposal.choices) {
    if (!choice.pick) continue;
    out.append(" Your pick: ").append(in_quotes(shorten(choice.text)));
    break;
  }
}

// Visitor that puts one engagement into words. It needs the engagement beside its content because
// undone_at sits there, and only a reaction reports it. An alternative without an overload here
// would stop std::visit from compiling.
struct DoneWords {
  std::string& out;
  const core::engagements::Engagement& engagement;
  void operator()(const core::engagements::Reacted& reacted) const {
    out.append("reacted with ").append(core::json::to_word(reacted.reaction));
    if (engagement.undone_at) out.append(", then took it back");
  }
  void operator()(const core::engagements::Reposted&) const { out.append("reposted"); }
  void operator()(const core::engagements::Commented& commented) const {
    out.append("commented: ").append(in_quotes(shorten(commented.text)));
  }
};

void done(std::string& out, const core::past::Past& entry) {
  out.append("Done: ");
  if (entry.engagements.empty()) {
    out.append("nothing, the user let it pass");
    return;
  }
  for (std::size_t i = 0; i < entry.engagements.size(); ++i) {
    // Engagements share one line, in the order given, such as: reacted with support, then took it
    // back; reposted.
    if (i > 0) out.append("; ");
    const auto& engagement = entry.engagements[i];
    std::visit(DoneWords{out, engagement}, static_cast<const core::engagements::Content::variant&>(engagement.content));
  }
}

}  // namespace

// Reply wins whatever the target. Otherwise a target means the post is another's and the activity
// a repost. The activity's own kind is not looked at.
Answering answering(core::proposals::Kind kind, const Activity& activity) {
  if (kind == core::proposals::Kind::reply) return Answering::reply;
  return activity.target ? Answering::repost : Answering::post;
}

std::string day(std::optional<std::int64_t> at) {
  // Years 0000 to 9999, the ones "%Y" writes in four digits.
  constexpr std::int64_t first = -62167219200000;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t last = 253402300799999;   // 9999-12-31T23:59:59.999Z
  // Both bounds are inclusive: 253402300799999 still gives 9999-12-31, one millisecond more gives
  // an unknown date.
  if (!at || *at < first || *at > last) return "an unknown date";
  const date::sys_time<std::chrono::milliseconds> instant{std::chrono::milliseconds(*at)};
  // Floor rounds towards the past, which matters before 1970: -1 falls on 1969-12-31, where
  // truncation would say 1970-01-01.
  return date::format("%Y-%m-%d", date::floor<date::days>(instant));
}

std::string activity_line(const Activity& activity) {
  using core::activities::Kind;
  // Only a missing author becomes someone here. An empty one stays empty, unlike in author_of.
  std::string_view who = activity.target && activity.target->author ? std::string_view(*activity.target->author) : someone;
  std::string out = "- ";
  // Without a time the date is left out altogether; a time outside day's range still prints "an
  // unknown date".
  if (activity.occurred_at) out.append(day(activity.occurred_at)).append(", ");
  // Points at the text to show: the activity's own, unless a case below moves it to the target's.
  // It is never null, since missing stands in for the text of an absent target.
  const std::optional<std::string>* text = &activity.text;
  static const std::optional<std::string> missing;
  switch (activity.kind) {
    case Kind::post:
      if (activity.target) {
        out.append("reposted ").append(who).append("'s post");
        text = &activity.target->text;
      } else {
        out.append("posted");
      }
      break;
    case Kind::comment: out.append("commented on ").append(who).append("'s post"); break;
    case Kind::reaction:
      out.append("reacted to ").append(who).append("'s post");
      text = activity.target ? &activity.target->text : &missing;
      break;
  }
  out.append(": ");
  // An empty text counts as present and leaves nothing after the colon, where whole_or_none would
  // write the placeholder.
  if (*text) {
    out.append(shorten(**text));
  } else {
    out.append(no_text);
  }
  return out;
}

std::string media_line(const core::media::Media& media) {
  using enum core::media::ImageKind;
  std::vector<std::string> items;
  // Groups by kind in this fixed order, whatever the order of the images: a video cover followed
  // by two photos reads "2 photos; 1 video cover".
  for (auto kind : {photo, video, page}) {
    std::size_t count = 0;
    for (const auto& image : media.images) count += image.kind == kind ? 1 : 0;
    if (count == 0) continue;
    auto item = std::to_string(count).append(" ").append(picture_word(kind));
    if (count != 1) item.push_back('s');
    items.push_back(std::move(item));
  }
  if (media.card) {
    auto item = std::string(card_phrase(media.card->kind)).append(": ").append(in_quotes(media.card->title));
    if (media.card->subtitle) item.append(" (").append(*media.card->subtitle).append(")");
    items.push_back(std::move(item));
  }
  if (items.empty()) return "It shows nothing besides its text.";
  std::string out = "It shows ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.append("; ");
    out.append(items[i]);
  }
  out.append(".").append(attached_sentence(media));
  return out;
}

// For a known stage the sentence opens with the stage's own word and completes the line TheLead
// starts. The views point at literals, so they stay valid after the call.
std::string_view stage_sentence(std::optional<core::stages::stage::Stage> stage) {
  using enum core::stages::stage::Stage;
  if (!stage) return "not decided yet; write as to a lead you haven't engaged.";
  switch (*stage) {
    case new_:
      return "new. You haven't engaged them yet, or they haven't answered. Make a first impression on this post "
             "alone: specific to what they wrote, with no familiarity you haven't earned.";
    case warming:
      return "warming. They have started to answer you. Build on it, warmer than to a stranger, but refer to an "
             "exchange only if it shows in what follows; never invent one.";
    case warm:
      return "warm. They answered you lately, more than once. Be more personal and conversational: it is the moment "
             "to get to know them. The user connects with them themselves: never ask to connect.";
    case invited:
      return "invited. The user sent them an invitation to connect, still pending. Engage lightly and genuinely, on "
             "the post alone. Never mention or pitch the invitation.";
    case connected:
      return "connected. You are contacts on LinkedIn now. Write as to a contact; anything private, or a first "
             "message, belongs in LinkedIn's messages, never in a comment.";
    case messaged:
      return "messaged. The user has written to them in private. Keep the comment about the post; never refer to the "
             "private conversation.";
    case converted:
      return "converted: a customer. Support them as a valued customer would be: warm, on their side, never selling.";
    case cold:
      return "cold. Many of the user's comments went unanswered. Keep it short and genuine; never push, and never "
             "remark on their silence.";
    case abandoned: return "abandoned: the user put them aside. Keep it short and genuine, as to a stranger.";
  }
  return "";
}

std::string TheLead::render() const {
  std::string_view name;
  if (activity_.lead_name) {
    name = *activity_.lead_name;
  } else {
    name = activity_.lead_url;
    // Falls back to the last part of the URL: one ending in /in/ada-l gives ada-l, and one without
    // a slash is used whole. An empty name is not a missing one, so it never gets here.
    if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  }
  std::string body;
  body.append(name).append(", ").append(activity_.lead_url).append("\n");
  body.append("Where they stand: ").append(stage_sentence(activity_.lead_stage)).append("\n");
  return titled_data("The lead", body);
}

std::string Taught::render() const {
  std::string body;
  lines_or(body, notes_, nothing_yet,
           [](std::string& out, const core::notes::Note& note) { out.append("- ").append(note.text); });
  return titled_data("What the user taught you about this lead", body);
}

std::string EarlierProposals::render() const {
  std::string body =
      "Newest first: their earlier posts and comments that the user is done with, what you\n"
      "proposed for each, and what was actually done on LinkedIn.\n";
  // Three lines per entry: the activity, then what was proposed and what was done, both indented
  // by two spaces to stay under their activity.
  lines_or(body, past_, nothing_yet, [](std::string& out, const core::past::Past& entry) {
    out.append(activity_line(entry.activity)).append("\n  ");
    proposed(out, entry);
    out.append("\n  ");
    done(out, entry);
  });
  return titled_data("What came of your earlier proposals to this lead", body);
}

std::string RecentActivity::render() const {
  // Nothing is filtered or sorted here, so the heading holds only if the caller left the answered
  // activity out and put the rest in order.
  std::string body = "Newest first, besides the one you answer:\n";
  lines_or(body, recent_, "(nothing else yet)",
           [](std::string& out, const Activity& activity) { out.append(activity_line(activity)); });
  return titled_data("Their recent activity", body);
}

std::string PostQuestion::render() const {
  std::string body = "Their post, from ";
  body.append(day(activity_.occurred_at)).append(":\n").append(whole_or_none(activity_.text)).append("\n\n");
  body.append(media_line(activity_.media)).append("\n\n");
  body.append("Propose three comments on it.\n");
  return titled_data("Answer this", body);
}

std::string RepostQuestion::render() const {
  auto author = author_of(activity_);
  static const std::optional<std::string> missing;
  // Both arms are const lvalues of the same type, so this binds to the record without a copy.
  const auto& text = activity_.target ? activity_.target->text : missing;
  std::string body = "They reposted ";
  body.append(author).append("'s post, on ").append(day(activity_.occurred_at)).append(":\n");
  body.append(whole_or_none(text)).append("\n\n");
  body.append(media_line(activity_.media)).append("\n\n");
  body.append("Propose three comments on it. The comment goes on ").append(author);
  body.append("'s post, where the lead's network sees it through their repost; it may speak to the post, and to why "
              "the lead shared it.\n");
  return titled_data("Answer this", body);
}

std::string ReplyQuestion::render() const {
  static const std::optional<std::string> missing;
  const auto& target_text = activity_.target ? activity_.target->text : missing;
  std::string body = "Their comment, from ";
  body.append(day(activity_.occurred_at)).append(":\n").append(whole_or_none(activity_.text)).append("\n\n");
  body.append("On ").append(author_of(activity_)).append("'s post:\n").append(whole_or_none(target_text)).append("\n\n");
  body.append(media_line(activity_.media)).append("\n\n");
  body.append("Propose three replies to their comment.\n");
  return titled_data("Answer this", body);
}

}  // namespace quorvel::prompt

namespace quorvel::writer {

std::string system_prompt(const core::strategy::brief::Brief& brief, const assistant::KnowledgeView& knowledge,
                          const skills::RunSkills& skills) {
  // The intro has no title, so the prompt opens with its text.
  const std::array<prompt::Fixed, 6> fixed = {
      prompt::Fixed(texts::intro),
      prompt::Fixed("Your answer", texts::your_answer),
      prompt::Fixed("Language", texts::language),
      prompt::Fixed("Your pick", texts::your_pick),
      prompt::Fixed("The user's notes", texts::user_notes),
      prompt::Fixed("What was done is the truth", texts::done_is_truth),
  };
  // Owns the strategy's sections, while the list below borrows raw pointers, so it has to outlive
  // the join.
  auto strategy = prompt::strategy_sections(brief);
  std::vector<const prompt::Section*> sections;
  sections.reserve(fixed.size() + strategy.size() + 2);
  for (const auto& section : fixed) sections.push_back(&section);
  for (const auto& section : strategy) sections.push_back(section.get());

  // Declared outside the ifs so that a section built in one is still alive when join_sections
  // reads it. emplace returns a reference to the section inside the optional, and its address goes
  // on the list.
  std::optional<prompt::Knowledge> known;
  std::optional<prompt::Skills> offered;
  if (!knowledge.empty()) sections.push_back(&known.emplace(knowledge));
  // The list of skills decides, not the folder: a folder without skills adds no section.
  if (!skills.skills.empty()) sections.push_back(&offered.emplace(skills));
  return prompt::join_sections(sections);
}

std::string question(const QuestionInputs& inputs) {
  const prompt::TheLead lead(inputs.activity);
  const prompt::Taught taught(inputs.notes);
  const prompt::EarlierProposals earlier(inputs.past);
  const prompt::RecentActivity recent(inputs.recent);
  // All three answer forms are built, since each constructor stores just a reference; only the
  // chosen one is put on the list.
  const prompt::PostQuestion post(inputs.activity);
  const prompt::RepostQuestion repost(inputs.activity);
  const prompt::ReplyQuestion reply(inputs.activity);
  const prompt::Section* answer = &post;
  if (inputs.answering == prompt::Answering::reply) answer = &reply;
  if (inputs.answering == prompt::Answering::repost) answer = &repost;
  return prompt::join_sections({&lead, &taught, &earlier, &recent, answer});
}

}  // namespace quorvel::writer
