// The importance and tag judgement of an answer: their schema members and their checks.

#include <array>
#include <map>
#include <utility>

#include "core/json/codec.hpp"
#include "writer/engagement.hpp"

namespace quorvel::writer::engagement {

using quorvel::core::fail;

namespace {

// The member names must match those check_schema writes: evidence, then the verdict name passed to
// it, here "fits". The record is closed, so an answer with any other member is refused.
struct Fits {
  std::string evidence;
  bool fits = false;
  static constexpr auto describe() {
    return json::record<Fits>("", json::field<&Fits::evidence>("evidence"), json::field<&Fits::fits>("fits")).closed();
  }
};
QV_JSON(Fits);

struct Applies {
  std::string evidence;
  bool applies = false;
  static constexpr auto describe() {
    return json::record<Applies>("", json::field<&Applies::evidence>("evidence"),
                                 json::field<&Applies::applies>("applies"))
        .closed();
  }
};
QV_JSON(Applies);

// The three checks are optional so that a missing one still reads; judge_importance then compares
// them with the levels the user described and can name the level at fault.
struct ImportanceAnswer {
  std::optional<Fits> high;
  std::optional<Fits> medium;
  std::optional<Fits> low;
  Importance level{};
  static constexpr auto describe() {
    return json::record<ImportanceAnswer>("", json::field<&ImportanceAnswer::high>("high"),
                                          json::field<&ImportanceAnswer::medium>("medium"),
                                          json::field<&ImportanceAnswer::low>("low"),
                                          json::field<&ImportanceAnswer::level>("level"))
        .closed();
  }
};
QV_JSON(ImportanceAnswer);

QV_JSON_DEFINE(Fits)
QV_JSON_DEFINE(Applies)
QV_JSON_DEFINE(ImportanceAnswer)

constexpr std::string_view importance_text =
    "Before writing anything, rank the activity you answer by how much it matters to the user: the lead's post, the "
    "post they reposted, or their comment with the post it is on; never your proposal. Each level the user "
    "described is a check: first its `evidence`, then whether it `fits`, reading the user's description literally, "
    "as a test: the activity fits when it is what the description says, not when it merely touches the same "
    "subject. Last, the `level`: one whose check fits, the one that fits best when several do, or medium when "
    "neither high nor low fits.";
constexpr std::string_view tags_text =
    "Then tag the activity you answer, judged as for its importance. Each of the user's tags is a check: first its "
    "`evidence`, then whether it `applies`, reading the tag's description literally, as a test: it applies when "
    "the activity is what the description says, not when it merely touches the same subject. Any number of tags "
    "may apply, or none.";

// A level, its description when described, and its check in an answer; always high, medium, low.
struct Level {
  // A Level owns nothing but its word: the other two members refer into the levels and the answer,
  // which must both outlive it.
  Importance word;
  const std::optional<std::string>& description;
  const std::optional<Fits>& check;
};

// The order is a rule, not a habit: judge_importance indexes this array with the value of
// Importance and takes 0 and 2 as high and low. A reordered enum or array would judge the wrong
// level.
std::array<Level, 3> levels_of(const ImportanceLevels& levels, const ImportanceAnswer& answer) {
  return {Level{Importance::high, levels.high, answer.high}, Level{Importance::medium, levels.medium, answer.medium},
          Level{Importance::low, levels.low, answer.low}};
}

// One described level is enough for importance to be asked for, and the schema and the judging
// both use this test, so they agree on when the member belongs in an answer.
bool described(const ImportanceLevels& levels) { return levels.high || levels.medium || levels.low; }

std::string word(Importance level) { return std::string(json::to_word(level)); }

// Takes the member out of the object; none when it was not there.
std::optional<json::Value> take(json::Value& object, std::string_view name) {
  auto it = object.find(name);
  if (it == object.end()) return std::nullopt;
  // The value is moved out before the erase, which would otherwise destroy it. Taking the member
  // out leaves an answer that can be read without knowing of the judgement.
  json::Value taken = std::move(*it);
  object.erase(it);
  return taken;
}

}  // namespace

// Evidence is put first so that the model states what it sees before it gives a verdict.
json::Value check_schema(std::string_view question, std::string_view verdict) {
  json::Value properties = json::Value::object();
  properties["evidence"] = {
      {"type", "string"},
      {"minLength", 1},
      {"description", "First, in a sentence: what in the activity speaks for or against it, quoted or pointed to."}};
  properties[std::string(verdict)] = {{"type", "boolean"}};
  return closed_object_schema(std::move(properties), question);
}

std::optional<json::Value> importance_schema(const ImportanceLevels& levels) {
  if (!described(levels)) return std::nullopt;
  json::Value properties = json::Value::object();
  json::Value offered = json::Value::array();
  // levels_of needs an answer to refer to, though only words and descriptions are used here. It is
  // a named object so that those references last through the loop.
  const ImportanceAnswer unanswered;
  for (const auto& level : levels_of(levels, unanswered)) {
    if (level.description)
      properties[word(level.word)] = check_schema(
          "Does the activity fit what the user calls " + word(level.word) + " importance: " + *level.description + "?",
          "fits");
    // Medium is always offered: what fits neither high nor low is medium.
    if (level.description || level.word == Importance::medium) offered.push_back(word(level.word));
  }
  // The level comes after the checks, so it is chosen with their verdicts already written. With
  // only high described, the choices are high and medium.
  properties["level"] = {{"enum", std::move(offered)}};
  return closed_object_schema(std::move(properties), importance_text);
}

std::optional<json::Value> tags_schema(const std::vector<Tag>& tags) {
  if (tags.empty()) return std::nullopt;
  json::Value properties = json::Value::object();
  // Tags are named by position from 1, not by id, so judge_tags must get the same list in the same
  // order to map the names back.
  for (std::size_t i = 0; i < tags.size(); ++i)
    properties["tag" + std::to_string(i + 1)] =
        check_schema("Does the user's tag " + tags[i].name + " apply: " + tags[i].description + "?", "applies");
  return closed_object_schema(std::move(properties), tags_text);
}

// Gives no importance when none was asked for and none was given; a member on one side only is a
// failure.
Result<std::optional<Importance>> judge_importance(json::Value& answer, const ImportanceLevels& levels) {
  auto given = take(answer, "importance");
  if (!given) {
    if (described(levels)) return fail("the activity has no importance");
    return std::optional<Importance>{};
  }
  // Being there is what counts, so even a null importance is refused when no level was described.
  if (!described(levels)) return fail("importance was not asked for");
  auto read = json::read<ImportanceAnswer>(*given);
  if (!read) return fail("importance: " + read.error().message);
  const auto& checked = *read;
  auto all = levels_of(levels, checked);
  // Checks and descriptions must match one to one before the level itself is weighed.
  for (const auto& level : all) {
    if (level.description && !level.check) return fail("importance did not check " + word(level.word));
    if (!level.description && level.check) return fail("importance checked " + word(level.word) + ", never described");
  }
  auto fits = [](const Level& level) { return level.check && level.check->fits; };
  const auto& chosen = all[static_cast<std::size_t>(checked.level)];
  // Medium holds in two ways: its own check fits, or neither high nor low fits. If high and medium
  // both fit, medium is accepted; if only high fits, it is refused.
  if (checked.level == Importance::medium) {
    if (fits(chosen)) return std::optional<Importance>{checked.level};
    for (const auto& other : {all[0], all[2]})
      if (fits(other)) return fail("importance is medium, but " + word(other.word) + " fits");
    return std::optional<Importance>{checked.level};
  }
  // High and low need a check that fits. A level never described has no check by now, so it cannot
  // be chosen either.
  if (!fits(chosen))
    return fail("importance is " + word(checked.level) + ", but its own check says " + word(checked.level) +
                " does not fit");
  return std::optional<Importance>{checked.level};
}

Result<std::vector<std::string>> judge_tags(json::Value& answer, const std::vector<Tag>& tags) {
  auto given = take(answer, "tags");
  if (!given) {
    if (!tags.empty()) return fail("the activity's tags were not checked");
    return std::vector<std::string>{};
  }
  if (tags.empty()) return fail("tags were not asked for");
  auto read = json::read_any<std::map<std::string, Applies>>(*given);
  if (!read) return fail("tags: " + read.error().message);
  // The size test and the search below together rule out unknown names. With two tags, an answer
  // with tag1 and tag9 passes the size test but fails because tag2 is missing.
  if (read->size() > tags.size())
    return fail("tags checked " + std::to_string(read->size()) + " tags, but there are " +
                std::to_string(tags.size()));
  std::vector<std::string> applying;
  // Walking the user's list, not the map, returns the ids in the user's order; by name, tag10
  // would come before tag2.
  for (std::size_t i = 0; i < tags.size(); ++i) {
    auto name = "tag" + std::to_string(i + 1);
    auto verdict = read->find(name);
    if (verdict == read->end()) return fail("tags did not check " + name + " (" + tags[i].name + ")");
    if (verdict->second.applies) applying.push_back(tags[i].id);
  }
  return applying;
}

}  // namespace quorvel::writer::engagement
