#pragma once
// Where a lead stands in the cycle from the first comment to a customer, as the API server decides it.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::stages::stage {

enum class Stage : std::uint8_t { new_, warming, warm, invited, connected, messaged, converted, cold, abandoned };
constexpr auto describe(Stage) {
  using enum Stage;
  // "new" is a C++ keyword, so its value is named new_; the word is what the server sends.
  return json::enumeration<Stage>(
      "Where a lead stands, from the first comment to a customer.", json::word(new_, "new", "Just added."),
      json::word(warming, "warming", "Noticing the owner's comments."), json::word(warm, "warm", "Answering them."),
      json::word(invited, "invited", "Invited to connect."), json::word(connected, "connected", "Connected."),
      json::word(messaged, "messaged", "Written to."), json::word(converted, "converted", "A customer."),
      json::word(cold, "cold", "Gone quiet towards the owner."), json::word(abandoned, "abandoned", "Given up on."));
}
QV_JSON(Stage);

}  // namespace quorvel::core::stages::stage
