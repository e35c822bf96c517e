#pragma once
// The answers that several catalogues' tools share.

#include "core/json/record.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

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

}  // namespace quorvel::mcp
