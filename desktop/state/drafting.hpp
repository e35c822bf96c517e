#pragma once
// Drafting a strategy one item at a time: the items the assistant sets by their kind, the lists it
// removes from, and the two list rules every draft tool follows (an item put at a place, an item
// removed from one), with the sentences that refuse a place past a list's end.
//
// These records are read from tool arguments only; they are never stored or sent as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "core/strategy/examples.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/pillars.hpp"

namespace quorvel::state::drafting {

namespace json = quorvel::core::json;

// "There is no {label} at {at}: the draft has none." or "…: the draft has {n} (0 to {n - 1})."; the
// sentence says "the draft" also when the edit started from the published strategy.
std::string no_such_place(std::string_view label, std::size_t at, std::size_t length);

// Puts the item in place of the one at `at`, or at the end without `at`; refuses a place at or past
// the end, leaving the list as it was.
template <class T>
core::Result<void> set_at(std::vector<T>& list, T item, std::optional<std::size_t> at, std::string_view label) {
  if (!at) {
    list.push_back(std::move(item));
    return {};
  }
  if (*at >= list.size()) return core::fail(no_such_place(label, *at, list.size()));
  list[*at] = std::move(item);
  return {};
}

// Removes the item at `at` (those after it move up one place), or refuses as set_at does.
template <class T>
core::Result<void> remove_at(std::vector<T>& list, std::size_t at, std::string_view label) {
  if (at >= list.size()) return core::fail(no_such_place(label, at, list.size()));
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  return {};
}

// Without a place, an item whose id is already in the list takes the first such one's place; one
// with a new id is added at the end. With a place, set_at's rule holds whatever the id.
template <class T>
core::Result<void> set_by_id(std::vector<T>& list, T item, std::optional<std::size_t> at, std::string_view label) {
  if (!at) {
    for (auto& there : list)
      if (there.id == item.id) {
        there = std::move(item);
        return {};
      }
  }
  return set_at(list, std::move(item), at, label);
}

// The kinds of the organisation's items, in their declared order: three texts, then eight lists.
enum class OrgKind : std::uint8_t {
  one_liner,
  category,
  value_proposition,
  alternative,
  differentiator,
  audience,
  message,
  pillar,
  example,
  goal,
  channel,
};

// One item of the organisation's strategy: `{ "kind": …, "value": … }`. The value is a text for
// the three text kinds and the list's record for the others, held in the alternative of its kind's
// type (the three text kinds share the string).
struct OrgItem {
  using Value = std::variant<std::string, core::strategy::org::Alternative, core::strategy::org::Differentiator,
                             core::strategy::org::Audience, core::strategy::org::Message,
                             core::strategy::pillars::Pillar, core::strategy::examples::Example,
                             core::strategy::org::Goal, core::strategy::org::ChannelNote>;
  OrgKind kind = OrgKind::one_liner;
  Value value;
};
// Read by hand: the kind may come after the value, and other keys are passed over.
QV_JSON(OrgItem);

// The organisation's eight lists, in their declared order.
enum class OrgList : std::uint8_t {
  alternatives,
  differentiators,
  audiences,
  messages,
  pillars,
  examples,
  goals,
  channels,
};

constexpr auto describe(OrgList) {
  using enum OrgList;
  return json::enumeration<OrgList>("A list of the org's strategy's items, to remove one from.",
                                    json::word(alternatives, "alternatives"),
                                    json::word(differentiators, "differentiators"),
                                    json::word(audiences, "audiences"), json::word(messages, "messages"),
                                    json::word(pillars, "pillars"), json::word(examples, "examples"),
                                    json::word(goals, "goals"), json::word(channels, "channels"))
      .named("OrgList");
}
QV_JSON(OrgList);

// How refusals speak of one item of a list: "alternative" … "channel note".
std::string_view label_of(OrgList list);

// Sets the item in the strategy: a text trimmed (cleared when nothing is left, `at` not read), or a
// list's item by the list rules above. A refusal leaves the strategy as it was.
core::Result<void> apply(core::strategy::org::Strategy& strategy, OrgItem item, std::optional<std::size_t> at);
// Removes the item at `at` from the named list, or refuses.
core::Result<void> remove(core::strategy::org::Strategy& strategy, OrgList list, std::size_t at);

}  // namespace quorvel::state::drafting
