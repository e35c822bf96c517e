#pragma once
// The answers that several catalogues' tools share.

#include <cstddef>
#include <string>

#include "core/chats.hpp"
#include "core/fixed_text.hpp"
#include "core/json/record.hpp"
#include "mcp/tool.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

// What a write tool answers: one sentence ("Saved." for the setting tools). The chat domain's
// record of the same shape, so that every tool lists one schema for it.
using Done = quorvel::core::chats::Done;

template <quorvel::core::FixedText S>
Done saying() {
  return Done{std::string(S.view())};
}

// What a bound tool answers once its method succeeded: said<"Saved."> (see tool.hpp).
template <quorvel::core::FixedText S>
inline constexpr Then<&saying<S>> said{};

// What a tool answers that may have found nothing to act on.
struct Changed {
  bool changed = false;
  static constexpr auto describe() {
    return json::record<Changed>(
        "", json::field<&Changed::changed>(
                "changed", "False when nothing matched: the proposal was not in a state that allows it, or the id\nis "
                           "unknown."));
  }
};
QV_JSON(Changed);

// What a removal answers.
struct Removed {
  bool removed = false;
  static constexpr auto describe() {
    return json::record<Removed>(
        "", json::field<&Removed::removed>(
                "removed", "False when nothing matched: no lead on the list, or no profile on the blocklist."));
  }
};
QV_JSON(Removed);

// What a removal answers once its method succeeded: then<&was_removed> (see tool.hpp).
inline Removed was_removed() { return Removed{true}; }

}  // namespace quorvel::mcp
