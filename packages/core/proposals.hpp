#pragma once
// What a proposal's suggestion does beyond the reaction it always holds.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::proposals {

// A reply to a comment has no suggestion: it is only ever answered.
enum class Action : std::uint8_t { none, repost, comment };
constexpr auto describe(Action) {
  using enum Action;
  return json::enumeration<Action>("", json::word(none, "none"), json::word(repost, "repost"),
                                   json::word(comment, "comment"));
}
QV_JSON(Action);

}  // namespace quorvel::core::proposals
