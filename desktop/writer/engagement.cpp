/*
 * Builds the JSON Schema for one proposal's answer, then decides whether an answer that comes back
 * is accepted. The list from self_checks ties the two halves together: its keys become required
 * members of every choice's self-check in answer_schema, and read_answer looks the verdicts up by
 * those same keys. An answer passes through the importance and tag judgements, a strict read into
 * the local record types, the self-check verdicts and check_answer, and the first failure ends it
 * with a sentence. lint_choices takes what read_answer accepted and tests the wording itself,
 * where the verdicts are only Claude's own word. No state is kept between calls, so the caller has
 * to carry the list from one step to the next.
 */
#include "writer/engagement.hpp"

#include <map>
#include <utility>

#include "core/json/codec.hpp"
#include "core/strategy/answers.hpp"
#include "core/strategy/lint.hpp"

namespace quorvel::writer::engagement {

namespace style = quorvel::core::strategy::style;
namespace answers = quorvel::core::strategy::answers;

// What Claude answers, read strictly: every record here refuses members it does not list.
namespace {

// The two words below are also spelled out as the enum in answer_schema, so a language added here
// has to be added there as well.
enum class Language : std::uint8_t { english, arabic };
constexpr auto describe(Language) {
  using enum Language;
  return json::enumeration<Language>("", json::word(english, "english"), json::word(arabic, "arabic"));
}
QV_JSON(Language);

// Both members are asked for by verdict_schema under the same names. The rationale ends up in the
// refusal sentence when the verdict is negative.
struct Verdict {
  bool is_satisfied = false;
  std::string rationale;
  static constexpr auto describe() {
    return json::record<Verdict>("", json::field<&Verdict::is_satisfied>("isSatisfied"),
                                 json::field<&Verdict::rationale>("rationale"))
        .closed();
  }
};
QV_JSON(Verdict);

// The member names match those choice_schema asks for. Of the four, approach is read but not
// passed on; text and reason go into the accepted answer, and self_check decides whether the
// choice stands.
struct AnswerChoice {
  std::string approach;
  std::string text;
  std::string reason;
  std::map<std::string, Verdict> self_check;  // any names; only the listed checks are looked at
  static constexpr auto describe() {
    return json::record<AnswerChoice>("", json::field<&AnswerChoice::approach>("approach"),
                                      json::field<&AnswerChoice::text>("text"),
                                      json::field<&AnswerChoice::reason>("reason"),
                                      json::field<&AnswerChoice::self_check>("selfCheck"))
        .closed();
  }
};
QV_JSON(AnswerChoice);

// Being closed, this record has no place for the importance and tags that answer_schema may also
// ask for, which is why read_answer judges those first. The recap, the language and the pick's
// rationale are read to hold the answer to its shape, and read_answer passes none of them on.
struct Answer {
  std::optional<std::string> summary;
  std::string lead_recap;
  Language language{};
  std::vector<AnswerChoice> choices;
  std::string pick_rationale;
  // Counts from 1, as the schema's range of 1 to 3 asks, so the chosen element of choices is at
  // pick - 1.
  json::usize pick = 0;
  std::optional<Suggestion> suggestion;
  static constexpr auto describe() {
    return json::record<Answer>("", json::field<&Answer::summary>("summary"),
                                json::field<&Answer::lead_recap>("leadRecap"),
                                json::field<&Answer::language>("language"), json::field<&Answer::choices>("choices"),
                                json::field<&Answer::pick_rationale>("pickRationale"),
                                json::field<&Answer::pick>("pick"), json::field<&Answer::suggestion>("suggestion"))
        .closed();
  }
};
QV_JSON(Answer);

QV_JSON_DEFINE(Language)
QV_JSON_DEFINE(Verdict)
QV_JSON_DEFINE(AnswerChoice)
QV_JSON_DEFINE(Answer)

}  // namespace

namespace {

constexpr std::string_view sounds_human =
    "It sounds like a person, not a brand: no empty praise such as \"Great post!\", \"Thanks for sharing\" or "
    "\"This resonates\".";
// Added to the checks for instructions and notes. Without it, a note such as "only like job posts"
// would make every written choice break its own check, though the suggestion is where such a note
// is followed.
constexpr std::string_view comment_at_all =
    "An instruction about whether to comment at all (only react to, or repost, some posts) is followed by the "
    "suggestion, not by this choice: it holds for this choice if what it says is written as the rest asks.";

constexpr std::string_view summary_text =
    "Before anything else, for the user to grasp the post at a glance: what it is about, in one or two short "
    "sentences of Modern Standard Arabic, whatever the post's language. Keep English terms the post uses, such as "
    "AI. For a repost, what the shared post is about.";
constexpr std::string_view lead_recap_text =
    "Before writing: in one or two sentences, what this lead cares about lately, from their activity, and what the "
    "user's notes ask of you for them.";
constexpr std::string_view language_text =
    "The language of what you answer, English or Arabic. Every choice is written in it, the way the user writes in "
    "it (see Language), whatever dialect the lead uses.";
constexpr std::string_view approach_text =
    "Before writing it: the angle this choice takes, in a few words, e.g. \"asks which roles are remote\".";
constexpr std::string_view pick_rationale_text =
    "Which choice is most likely to start a conversation with this lead, and why, in a sentence.";
// The reaction and action words quoted here are the enum values in suggestion_schema; the two have
// to change together.
constexpr std::string_view suggestion_text =
    "Last, what the user should do with this post, whatever you wrote above. Start with `reason`: why, in one short "
    "line of English, for the user. Then `reaction`, which every post gets: the one LinkedIn members would give it, "
    "\"like\" for a nod, \"celebrate\" for news of a job or a milestone, \"support\" for hard news or a cause, "
    "\"love\" for something heartfelt, \"insightful\" for a sharp idea, \"funny\" for humour. Then `action`, what it "
    "gets on top: \"comment\" when one of your choices can start a real conversation with this lead; \"repost\" "
    "when the post is worth showing to the user's own network, useful to their audience and in their field; "
    "\"none\" when the reaction is enough. Only with \"comment\" are your choices kept for the user; otherwise they "
    "are dropped. Where the user's instructions or notes say what to do with posts like this one (e.g. no comments "
    "on reposts, only a like on job posts), follow them here.";

std::string in_quotes(std::string_view term) { return "\"" + std::string(term) + "\""; }

// The separator goes in only once something has been written, so one part comes back as it is and
// an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

// A term "clients" that replaces "customers" and "users" reads: "clients", not "customers" or
// "users".
std::string preference(const style::Preference& item) {
  std::vector<std::string> replaced;
  for (const auto& term : item.instead_of) replaced.push_back(in_quotes(term));
  return in_quotes(item.term) + ", not " + joined(replaced, " or ");
}

// None means that self_checks adds no emoji check at all, both when the brief sets no rule and
// when its value is not one of the three named here.
std::optional<std::string> emoji_rule(std::optional<style::Emoji> emoji) {
  if (!emoji) return std::nullopt;
  switch (*emoji) {
    case style::Emoji::never: return "It has no emoji.";
    case style::Emoji::mirror: return "It has no emoji, unless the lead uses them in their activity.";
    case style::Emoji::sparing: return "It has at most 2 emoji.";
    default: return std::nullopt;
  }
}

json::Value string_schema(std::optional<std::string_view> description, bool non_empty = false) {
  json::Value s = json::Value::object();
  s["type"] = "string";
  if (non_empty) s["minLength"] = 1;
  if (description) s["description"] = *description;
  return s;
}

// The rule's sentence becomes the description of the verdict object, so Claude reads it right
// where it has to answer it.
json::Value verdict_schema(const SelfCheck& check) {
  json::Value properties = json::Value::object();
  properties["isSatisfied"] = {{"type", "boolean"}};
  properties["rationale"] = string_schema("Briefly, where the choice shows it holds or breaks.");
  return closed_object_schema(std::move(properties), check.description);
}

// Every check becomes a required member of selfCheck, since closed_object_schema requires all it
// is given. Keys have to be unique: a second check with the same key would overwrite the first
// one's schema here.
json::Value choice_schema(const std::vector<SelfCheck>& checks) {
  json::Value verdicts = json::Value::object();
  for (const auto& check : checks) verdicts[check.key] = verdict_schema(check);
  json::Value properties = json::Value::object();
  properties["approach"] = string_schema(approach_text);
  properties["text"] = string_schema("The comment or reply, ready to post.", true);
  properties["reason"] = string_schema("One line for the user: what this choice does.", true);
  properties["selfCheck"] = closed_object_schema(std::move(verdicts));
  return closed_object_schema(std::move(properties));
}

json::Value suggestion_schema() {
  json::Value properties = json::Value::object();
  properties["reason"] = {{"type", "string"}, {"minLength", 1}};
  properties["reaction"] = {{"enum", {"like", "celebrate", "support", "love", "insightful", "funny"}}};
  properties["action"] = {{"enum", {"none", "repost", "comment"}}};
  return closed_object_schema(std::move(properties), suggestion_text);
}

}  // namespace

// Only the fixed checks are always present; the others depend on what the brief and notes hold.
// Notes and traits get keys numbered from 1, so two notes give note1 and note2. The numbers follow
// the position in the input, so a list built from reordered notes gives the same key to another
// rule.
std::vector<SelfCheck> self_checks(const Brief& brief, const std::vector<quorvel::core::notes::Note>& notes) {
  std::vector<SelfCheck> checks{
      {"readyToPost", "It is ready to post as it is, in plain text, with nothing to fill in."},
      {"inTheirLanguage",
       "It is in the language of what it answers, English or Arabic, written the way the user writes in that "
       "language, not in the lead's dialect (see Language)."},
      {"soundsHuman", std::string(sounds_human)},
      {"noInventedFacts",
       "It states no fact about the user (their experience, employer, clients or results) that is not given here "
       "or found in their material; if an idea needs one, it is written without."},
      {"noPitch", "It does not sell, pitch, or ask for a call or a private message."},
      {"fitsTheMoment",
       "On loss, illness or other hard news, it is short, sincere support; on politics or religion, it stays brief "
       "and about the person, not the subject."},
      {"differsFromTheOthers",
       "Its approach differs from the other two choices', not just its wording: for example, one adds a point the "
       "lead did not make, one asks a question they would enjoy answering, one relates it briefly to the user's "
       "work."},
  };
  if (brief.author && brief.author->instructions)
    checks.push_back({"userInstructions", "It follows every one of the user's instructions. " + std::string(comment_at_all)});
  for (std::size_t i = 0; i < notes.size(); ++i)
    checks.push_back({"note" + std::to_string(i + 1),
                      "It follows the user's note: " + notes[i].text + ". " + std::string(comment_at_all)});
  // A trait "warm" with the opposite "formal" gives "It sounds warm, not formal."; with no
  // opposite the sentence ends after "warm".
  const auto& traits = brief.voice.traits;
  for (std::size_t i = 0; i < traits.size(); ++i)
    checks.push_back({"trait" + std::to_string(i + 1),
                      "It sounds " + traits[i].is + (traits[i].is_not ? ", not " + *traits[i].is_not : "") + "."});
  const auto& rules = brief.style;
  if (rules.length.comment)
    checks.push_back({"length", "It is at most " + std::to_string(*rules.length.comment) + " characters."});
  if (auto emoji = emoji_rule(rules.emoji)) checks.push_back({"emoji", std::move(*emoji)});
  // One sentence covers both bans, so it is added only when both hold; a brief that bars just one
  // of them gets no check from here.
  if (rules.hashtags == 0 && rules.links == style::Links::never)
    checks.push_back({"noHashtagsOrLinks", "It has no hashtags or links."});
  if (rules.mentions == false) checks.push_back({"noMentions", "It has no @-mentions."});
  if (!rules.avoid.empty()) checks.push_back({"avoidedWords", "It uses none of these: " + joined(rules.avoid, ", ") + "."});
  if (!rules.prefer.empty()) {
    std::vector<std::string> items;
    for (const auto& item : rules.prefer) items.push_back(preference(item));
    checks.push_back({"preferredTerms", "It says " + joined(items, "; ") + "."});
  }
  return checks;
}

json::Value answer_schema(const std::vector<SelfCheck>& checks, Kind kind, const std::optional<json::Value>& importance,
                          const std::optional<json::Value>& tags) {
  // Only a comment on a post has a summary and a suggestion; for any other kind both members are
  // left out, and the closed schema then refuses them.
  bool post = kind == Kind::comment;
  json::Value properties = json::Value::object();
  if (post) {
    // Made without a description, which is set after the length limit; the summary has to be 1 to
    // 300 characters long.
    auto summary = string_schema(std::nullopt, true);
    summary["maxLength"] = 300;
    summary["description"] = summary_text;
    properties["summary"] = std::move(summary);
  }
  // Left out when not given, so an answer is never required to judge a level or tag that does not
  // exist.
  if (importance) properties["importance"] = *importance;
  if (tags) properties["tags"] = *tags;
  properties["leadRecap"] = string_schema(lead_recap_text);
  properties["language"] = {{"type", "string"}, {"enum", {"english", "arabic"}}, {"description", language_text}};
  // Exactly three, which the differsFromTheOthers check counts on when it speaks of "the other two
  // choices".
  properties["choices"] = {{"type", "array"}, {"minItems", 3}, {"maxItems", 3}, {"items", choice_schema(checks)}};
  properties["pickRationale"] = string_schema(pick_rationale_text);
  properties["pick"] = {{"type", "integer"}, {"minimum", 1}, {"maximum", 3}};
  if (post) properties["suggestion"] = suggestion_schema();
  return closed_object_schema(std::move(properties));
}

json::Value closed_object_schema(json::Value properties, std::optional<std::string_view> description) {
  json::Value s = json::Value::object();
  s["type"] = "object";
  if (description) s["description"] = *description;
  json::Value required = json::Value::array();
  // The names have to be gathered before the properties are moved into the schema below.
  // Properties approach and text give a required list of those two names.
  for (const auto& [name, _] : properties.items()) required.push_back(name);
  s["properties"] = std::move(properties);
  s["required"] = std::move(required);
  s["additionalProperties"] = false;
  return s;
}

// The answer is taken by value because the two judgements remove their members from it.
Result<AcceptedAnswer> read_answer(json::Value answer, const std::vector<SelfCheck>& checks, Kind kind,
                                   const Judging& judging) {
  if (!answer.is_object()) return quorvel::core::fail("the answer is not an object");
  // Both judgements have to run before the strict read: an importance or tags member still in the
  // object would make the closed Answer record refuse it.
  QV_TRY(auto importance, judge_importance(answer, judging.levels));
  QV_TRY(auto tag_ids, judge_tags(answer, judging.tags));
  QV_TRY(auto read, json::read<Answer>(answer));

  // Self-checks come before the number of choices: a refusal names the rule Claude itself broke.
  for (std::size_t n = 1; n <= read.choices.size(); ++n) {
    const auto& verdicts = read.choices[n - 1].self_check;
    // The loop goes over the checks and not over the verdicts, so a verdict under an unknown name
    // is ignored, while a missing one refuses the answer.
    for (const auto& check : checks) {
      auto verdict = verdicts.find(check.key);
      if (verdict == verdicts.end())
        return quorvel::core::fail("choice " + std::to_string(n) + " did not check " + check.key);
      // A second choice that admits to a pitch gives "choice 2 breaks noPitch: " followed by its
      // own rationale.
      if (!verdict->second.is_satisfied)
        return quorvel::core::fail("choice " + std::to_string(n) + " breaks " + check.key + ": " +
                                   verdict->second.rationale);
    }
  }

  // Holds copies of the texts and reasons for check_answer to judge; they are moved into the
  // result only after it has passed them.
  std::vector<answers::Written> written;
  for (const auto& choice : read.choices) written.push_back({choice.text, choice.reason});
  QV_TRY(auto settled, answers::check_answer(kind, read.summary, read.suggestion, written, read.pick));

  AcceptedAnswer accepted;
  // Summary and suggestion are taken from what check_answer returned, not from the answer as read.
  accepted.summary = std::move(settled.summary);
  accepted.suggestion = std::move(settled.suggestion);
  for (auto& choice : written) accepted.choices.push_back({std::move(choice.text), std::move(choice.reason)});
  accepted.pick = static_cast<std::size_t>(read.pick);
  accepted.importance = importance;
  accepted.tag_ids = std::move(tag_ids);
  return accepted;
}

// Stops at the first choice with a finding: if choice 1 has none and choice 2 has two, the
// sentence names choice 2 and its first finding, and choice 3 is not looked at.
std::optional<std::string> lint_choices(const AcceptedAnswer& answer, const Brief& brief) {
  for (std::size_t n = 1; n <= answer.choices.size(); ++n) {
    auto findings = quorvel::core::strategy::lint::check(answer.choices[n - 1].text, brief);
    if (findings.empty()) continue;
    const auto& first = findings.front();
    return "choice " + std::to_string(n) + " breaks " + std::string(json::to_word(first.kind)) + ": " + first.says;
  }
  return std::nullopt;
}

}  // namespace quorvel::writer::engagement
