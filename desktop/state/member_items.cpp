/*
 * Reads and writes one strategy item as a JSON object of a kind and a value, and sets or removes
 * such items in a member's strategy. The variant index ties it together: the words, descriptions
 * and readers tables, the MemberKind values and the std::get numbers in apply all follow the order
 * of MemberValue's alternatives. json_ops gathers the four JSON functions for the codec. Changes
 * to the strategy go through apply and remove, which choose the list and leave placing and
 * refusing to the shared list helpers.
 */
#include "state/member_items.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "state/drafting.hpp"

namespace quorvel::state::drafting {

QV_JSON_DEFINE(MemberList)

std::string_view label_of(MemberList list) {
  // These are words for sentences, singular and with spaces, and differ from the JSON words: "org
  // pillar" here, "org-pillars" there. The empty label after the switch is reached only by a value
  // outside the enumerators.
  switch (list) {
    case MemberList::expertise: return "area of expertise";
    case MemberList::facts: return "fact";
    case MemberList::goals: return "goal";
    case MemberList::org_pillars: return "org pillar";
    case MemberList::pillars: return "pillar";
    case MemberList::examples: return "example";
  }
  return {};
}

namespace {

using json::Value;
using Alternatives = MemberValue;
// Sizes the tables below. A surplus entry in them fails to compile, but a missing one would be
// left as an empty string, so a new alternative needs its word and description added by hand.
constexpr std::size_t kinds = std::variant_size_v<Alternatives>;

constexpr std::string_view tag = "kind";
constexpr std::string_view content = "value";

// Position is meaning: index 5 is "org-pillar" and stands for the Pick alternative. Swapping two
// words would read a value as the wrong type.
constexpr std::array<std::string_view, kinds> words{"role",       "instructions", "expertise", "fact",
                                                     "goal",       "org-pillar",   "pillar",    "example"};

// In the same order as words. Two entries span two literals each, joined because no comma stands
// between them; a comma added there would shift every later description.
constexpr std::array<std::string_view, kinds> descriptions{
    "Their role, as they would put it under their name. Empty clears it.",
    "Anything else to keep in mind writing for them. Empty clears it.",
    "One thing they know best; one already there stays where it is.",
    "A fact about them that may be stated, and where it comes from.",
    "Why they post: \"thought-leadership\", \"hiring\", \"sales\" or \"community\"; one already there\n"
    "stays where it is.",
    "One of the org's pillars they speak to, by its id, with their share of it; one with the id\n"
    "of one there replaces it.",
    "A pillar of their own; one with the id of one there replaces it.",
    "A post of theirs that gets it right, or wrong, and why.",
};

constexpr std::string_view description =
    "One item of a member's own strategy to set, by its kind. In JSON, its kind and its value:\n"
    "\n"
    "```json\n"
    "{ \"kind\": \"role\", \"value\": \"Head of Payroll Compliance\" }\n"
    "{ \"kind\": \"expertise\", \"value\": \"payroll law in the Gulf\" }\n"
    "{ \"kind\": \"org-pillar\", \"value\": { \"id\": \"fear\", \"share\": 50 } }\n"
    "```";

// Alternatives are chosen by index because the first three are all std::string, which makes a
// choice by type ambiguous.
template <std::size_t I>
using AltAt = std::variant_alternative_t<I, Alternatives>;

template <std::size_t I>
bool read_value(const Value& in, MemberItem& out, std::string& why) {
  return json::Codec<AltAt<I>>::read(in, out.template emplace<I>(), why);
}

// Bridges an index known only at run time to a template needing it at compile time: readers[5] is
// read_value<5>, which reads a Pick.
constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<bool (*)(const Value&, MemberItem&, std::string&), kinds>{&read_value<I>...};
}(std::make_index_sequence<kinds>{});

// The value is read only once the kind is known, whichever of the two keys came first.
bool read(const Value& in, void* out, std::string& why) {
  // The comma operator sets the reason and then returns false, here and in the refusals below.
  if (!in.is_object()) return why = json::reason::invalid_type(in, "adjacently tagged enum MemberItem"), false;
  auto kind = in.find(tag);
  if (kind == in.end()) return why = json::reason::missing_field(tag), false;
  if (!kind->is_string()) return why = json::reason::invalid_type(*kind, "variant identifier"), false;
  // A missing value isn't reported yet: an object with just an unknown kind is refused for the
  // kind, and one with just "goal" for the missing value.
  auto value = in.find(content);
  const auto& word = kind->get_ref<const std::string&>();
  for (std::size_t i = 0; i < kinds; ++i) {
    // The match is exact, so "Goal" is not "goal" and ends as an unknown variant.
    if (words[i] != word) continue;
    if (value == in.end()) return why = json::reason::missing_field(content), false;
    return readers[i](*value, *static_cast<MemberItem*>(out), why);
  }
  why = json::reason::unknown_variant(word, words.data(), kinds);
  return false;
}

void write(const void* in, Value& out) {
  const auto& item = *static_cast<const MemberItem*>(in);
  out = Value::object();
  out[std::string(tag)] = words[item.index()];
  // The cast hands std::visit the variant base itself rather than the type derived from it.
  std::visit([&](const auto& v) { json::Codec<std::remove_cvref_t<decltype(v)>>::write(v, out[std::string(content)]); },
             static_cast<const Alternatives&>(item));
}

void text(const void* in, json::TextWriter& out) {
  const auto& item = *static_cast<const MemberItem*>(in);
  // Gives the same shape as write without building a Value first, so a change to the keys of one
  // has to be made in the other.
  out.begin_object();
  out.key(tag);
  out.string(words[item.index()]);
  out.key(content);
  std::visit([&](const auto& v) { json::Codec<std::remove_cvref_t<decltype(v)>>::text(v, out); },
             static_cast<const Alternatives&>(item));
  out.end_object();
}

// One alternative per kind; none closes its object, as the reader passes other keys over.
void schema(json::SchemaContext& context, Value& out) {
  Value alternatives = Value::array();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (alternatives.push_back(Value{
         {"type", "object"},
         {"properties",
          {{std::string(tag), {{"type", "string"}, {"const", words[I]}}},
           {std::string(content), json::Codec<AltAt<I>>::schema(context, false)}}},
         {"required", {tag, content}},
         {"description", descriptions[I]},
     }),
     ...);
  }(std::make_index_sequence<kinds>{});
  out = Value{{"oneOf", std::move(alternatives)}, {"description", description}};
}

// An area of expertise or a goal already in its list is set again in its place.
template <class T>
core::Result<void> set_unless_there(std::vector<T>& list, T item, std::optional<std::size_t> at,
                                    std::string_view label) {
  // Only when no place is given is an equal item looked for. Setting "law" in a list of "tax" and
  // "law" gives place 1, so the list keeps its length; with no match, at stays empty and set_at
  // adds to the end.
  if (!at) {
    auto there = std::ranges::find(list, item);
    if (there != list.end()) at = static_cast<std::size_t>(there - list.begin());
  }
  return set_at(list, std::move(item), at, label);
}

}  // namespace

core::Result<void> apply(core::strategy::member::MemberStrategy& s, MemberItem item,
                         std::optional<std::size_t> at) {
  // Each std::get number must equal the position of its case's kind; a mismatch would throw
  // std::bad_variant_access at run time.
  switch (item.kind()) {
    case MemberKind::role:
      s.role = core::tidy_text(std::get<0>(std::move(item)));
      return {};
    case MemberKind::instructions:
      s.instructions = core::tidy_text(std::get<1>(std::move(item)));
      return {};
    case MemberKind::expertise:
      // Trimmed before the comparison, so " payroll law " finds a stored "payroll law" instead of
      // being added beside it.
      return set_unless_there(s.expertise, std::string(core::trim(std::get<2>(item))), at,
                              label_of(MemberList::expertise));
    // Facts, like examples, go straight to set_at without a search, so the same fact sent twice
    // without a place is stored twice.
    case MemberKind::fact: return set_at(s.facts, std::get<3>(std::move(item)), at, label_of(MemberList::facts));
    case MemberKind::goal: return set_unless_there(s.goals, std::get<4>(item), at, label_of(MemberList::goals));
    case MemberKind::org_pillar:
      // Matched by id and not by the whole value, so the same pillar with a new share replaces the
      // old entry.
      return set_by_id(s.org_pillars, std::get<5>(std::move(item)), at, label_of(MemberList::org_pillars));
    case MemberKind::pillar:
      return set_by_id(s.pillars, std::get<6>(std::move(item)), at, label_of(MemberList::pillars));
    case MemberKind::example:
      return set_at(s.examples, std::get<7>(std::move(item)), at, label_of(MemberList::examples));
  }
  return {};
}

core::Result<void> remove(core::strategy::member::MemberStrategy& s, MemberList list, std::size_t at) {
  const auto label = label_of(list);
  switch (list) {
    case MemberList::expertise: return remove_at(s.expertise, at, label);
    case MemberList::facts: return remove_at(s.facts, at, label);
    case MemberList::goals: return remove_at(s.goals, at, label);
    case MemberList::org_pillars: return remove_at(s.org_pillars, at, label);
    case MemberList::pillars: return remove_at(s.pillars, at, label);
    case MemberList::examples: return remove_at(s.examples, at, label);
  }
  return {};
}

// The pointer only selects this overload and is never read. The table is static, so the returned
// reference stays valid after the call.
const json::Ops& json_ops(const MemberItem*) {
  static constexpr json::Ops ops{"MemberItem", "MemberItem", &read, &write, &schema, &text};
  return ops;
}

}  // namespace quorvel::state::drafting
