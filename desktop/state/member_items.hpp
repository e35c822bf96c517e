#pragma once
// The items of a member's own strategy that the assistant sets or removes one at a time: an item by
// its kind and value (`MemberItem`), and a list to remove one from (`MemberList`). Read from tool
// arguments only, never stored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "core/strategy/examples.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/pillars.hpp"

namespace quorvel::state::drafting {

namespace json = quorvel::core::json;

// Which list of the member's strategy, in the order the schema lists them.
enum class MemberList : std::uint8_t { expertise, facts, goals, org_pillars, pillars, examples };
constexpr auto describe(MemberList) {
  using enum MemberList;
  return json::enumeration<MemberList>("A list of a member's own strategy's items, to remove one from.",
                                       json::word(expertise, "expertise"), json::word(facts, "facts"),
                                       json::word(goals, "goals"), json::word(org_pillars, "org-pillars"),
                                       json::word(pillars, "pillars"), json::word(examples, "examples"))
      .named("MemberList");
}
QV_JSON(MemberList);

// How the refusals speak of one item of the list: "There is no org pillar at 3: …".
std::string_view label_of(MemberList list);

// One item to set, by its kind: the two texts first, then an item of each list, in the lists' order.
// JSON: `{ "kind": "org-pillar", "value": { "id": "fear", "share": 50 } }`, the two keys in either
// order, other keys passed over.
enum class MemberKind : std::uint8_t { role, instructions, expertise, fact, goal, org_pillar, pillar, example };

using MemberValue =
    std::variant<std::string, std::string, std::string, core::strategy::member::Fact, core::strategy::member::Aim,
                 core::strategy::member::Pick, core::strategy::pillars::Pillar, core::strategy::examples::Example>;

struct MemberItem : MemberValue {
  using MemberValue::MemberValue;
  MemberKind kind() const { return static_cast<MemberKind>(index()); }
};
const json::Ops& json_ops(const MemberItem*);

// Sets the item in the member's strategy: a text trimmed (cleared when nothing is left, `at` not
// read), or a list's item at `at`, else in place of the one it matches (an area of expertise, trimmed,
// or a goal by itself; an org pillar or pillar by its id; a fact or example never), else at the end.
// A place past the list's end is refused (drafting::no_such_place) and the strategy left as it was.
core::Result<void> apply(core::strategy::member::MemberStrategy& strategy, MemberItem item,
                         std::optional<std::size_t> at);
// Removes the item at `at` from the named list, or refuses.
core::Result<void> remove(core::strategy::member::MemberStrategy& strategy, MemberList list, std::size_t at);

}  // namespace quorvel::state::drafting
