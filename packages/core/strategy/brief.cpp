/*
 * Combines the organisation's strategy with a member's into the single brief for one task. The
 * helpers each settle one part, and build() calls them in an order that matters, as the examples
 * are chosen by the pillars already picked. Precedence differs by part: in style the organisation
 * overrides the member, and in voice the member overrides the organisation. The task decides
 * whether the member counts at all and which sections are filled.
 */
#include "core/strategy/brief.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::strategy::brief {

QV_JSON_DEFINE(Author)
QV_JSON_DEFINE(Brief)

namespace {

// These overloads say what makes two list items the same. They must stay above merge_list: for a
// plain std::string, the template finds only a key_of declared before it.
const std::string& key_of(const style::Language& language) { return language.code; }
const std::string& key_of(const style::Preference& preference) { return preference.term; }
const std::string& key_of(const std::string& text) { return text; }

// The upper list whole, then the lower's items whose key the upper does not hold; duplicates within
// either list stay.
template <class T>
std::vector<T> merge_list(const std::vector<T>& upper, const std::vector<T>& lower) {
  std::unordered_set<std::string> taken;
  // Lowered keys make the comparison ignore case: with "Client" in the upper list, a lower
  // "client" is dropped.
  for (const auto& item : upper) taken.insert(lowered(key_of(item)));
  std::vector<T> out = upper;
  for (const auto& item : lower)
    if (!taken.contains(lowered(key_of(item)))) out.push_back(item);
  return out;
}

// A value that is set wins whatever it is, so an upper 0 still beats a lower 3.
template <class T>
std::optional<T> either(const std::optional<T>& upper, const std::optional<T>& lower) {
  return upper ? upper : lower;
}

// The member's picks of the organisation's pillars come first, in the order picked, then the
// member's own. With neither, a post gets all of the organisation's pillars with their own shares.
std::vector<pillars::Pillar> pillars_for(const org::Strategy& org, const member::MemberStrategy& member, Task task) {
  std::vector<pillars::Pillar> out;
  if (!is_post(task)) return out;
  for (const auto& pick : member.org_pillars) {
    auto found = std::find_if(org.pillars.begin(), org.pillars.end(),
                              [&](const pillars::Pillar& pillar) { return pillar.id == pick.id; });
    // A pick whose id the organisation's list does not hold is skipped.
    if (found == org.pillars.end()) continue;
    // Works on a copy, so the member's share replaces the organisation's in this brief only.
    auto& picked = out.emplace_back(*found);
    picked.share = pick.share;
  }
  out.insert(out.end(), member.pillars.begin(), member.pillars.end());
  if (out.empty()) out = org.pillars;
  return out;
}

std::vector<examples::Example> examples_for(const org::Strategy& org, const member::MemberStrategy& member,
                                            const std::vector<pillars::Pillar>& pillars) {
  std::vector<examples::Example> out;
  auto take = [&](const std::vector<examples::Example>& candidates) {
    for (const auto& example : candidates) {
      if (out.size() == MAX_EXAMPLES) return;
      // An example tied to a pillar is taken only if that pillar is in the brief. Tasks other than
      // posts have no pillars, so they get only examples tied to none.
      bool fits = !example.pillar_id || std::any_of(pillars.begin(), pillars.end(), [&](const pillars::Pillar& p) {
        return p.id == *example.pillar_id;
      });
      if (fits) out.push_back(example);
    }
  };
  // The member's examples go first because both lists share one limit; the organisation's fill
  // what room is left.
  take(member.examples);
  take(org.examples);
  return out;
}

// Traits and situations are taken as whole lists from one side, never mixed, while each tone scale
// falls back on its own.
voice::Voice voice_for(const voice::Voice& org, const voice::Voice& member) {
  voice::Voice out;
  out.traits = member.traits.empty() ? org.traits : member.traits;
  out.situations = member.situations.empty() ? org.situations : member.situations;
  out.tone.serious = either(member.tone.serious, org.tone.serious);
  out.tone.formal = either(member.tone.formal, org.tone.formal);
  out.tone.respectful = either(member.tone.respectful, org.tone.respectful);
  out.tone.matter_of_fact = either(member.tone.matter_of_fact, org.tone.matter_of_fact);
  return out;
}

}  // namespace

// Single settings come from `upper` when set there; lists keep all of `upper` and gain what is new
// in `lower`.
style::Style merge(const style::Style& upper, const style::Style& lower) {
  style::Style out;
  out.languages = merge_list(upper.languages, lower.languages);
  out.prefer = merge_list(upper.prefer, lower.prefer);
  out.avoid = merge_list(upper.avoid, lower.avoid);
  out.emoji = either(upper.emoji, lower.emoji);
  out.hashtags = either(upper.hashtags, lower.hashtags);
  out.own_hashtags = merge_list(upper.own_hashtags, lower.own_hashtags);
  out.links = either(upper.links, lower.links);
  out.mentions = either(upper.mentions, lower.mentions);
  out.length.comment = either(upper.length.comment, lower.length.comment);
  out.length.post = either(upper.length.post, lower.length.post);
  out.spelling = either(upper.spelling, lower.spelling);
  out.formatting = either(upper.formatting, lower.formatting);
  return out;
}

Brief build(const org::Strategy& org, const member::MemberStrategy& given, Task task) {
  static const member::MemberStrategy nobody;
  // For a task not written for a member, an empty strategy stands in for the given one, so the
  // helpers need no separate case and fall back to the organisation's parts.
  const auto& member = written_for_member(task) ? given : nobody;

  Brief brief;
  brief.task = task;
  brief.positioning = org.positioning;
  brief.audiences = org.audiences;
  brief.messaging = org.messaging;
  brief.pillars = pillars_for(org, member, task);
  brief.voice = voice_for(org.voice, member.voice);
  // Three layers, strongest first: the organisation, the member, the task's defaults.
  brief.style = merge(merge(org.style, member.style), defaults(task));
  // Set after the merge so that it overrides all three layers: an organisation's 3 hashtags become
  // 0 for a comment. The `own_hashtags` list is left as merged.
  if (!is_post(task)) {
    brief.style.hashtags = 0;
    brief.style.links = style::Links::never;
  }
  brief.examples = examples_for(org, member, brief.pillars);
  if (is_post(task)) {
    brief.goals = org.goals;
    brief.channels = org.channels;
    brief.design_system = org.design_system;
  }
  // For other tasks `author` is left as the new Brief had it.
  if (written_for_member(task))
    brief.author = Author{member.role, member.expertise, member.facts, member.goals, member.instructions};
  return brief;
}

}  // namespace quorvel::core::strategy::brief
