#pragma once
// How urgent an issue or a project is. Lists ranked by priority put urgent first and none last;
// the words keep their own order, none first.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::issues::priority {

enum class Priority : std::uint8_t { none, urgent, high, medium, low };
constexpr auto describe(Priority) {
  using enum Priority;
  return json::enumeration<Priority>("", json::word(none, "none"), json::word(urgent, "urgent"),
                                     json::word(high, "high"), json::word(medium, "medium"), json::word(low, "low"));
}
QV_JSON(Priority);

}  // namespace quorvel::core::issues::priority
