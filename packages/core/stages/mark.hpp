#pragma once
// What a member marks on a lead, something only the member can know.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::stages::mark {

enum class Mark : std::uint8_t { messaged, converted };
constexpr auto describe(Mark) {
  using enum Mark;
  return json::enumeration<Mark>("", json::word(messaged, "messaged"), json::word(converted, "converted"));
}
QV_JSON(Mark);

}  // namespace quorvel::core::stages::mark
