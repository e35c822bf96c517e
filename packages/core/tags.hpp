#pragma once
// Checks on a new or changed tag before it goes to the server. Neither check changes the texts.

#include <string_view>

#include "core/result.hpp"

namespace quorvel::core::tags {

inline constexpr std::size_t max_name_chars = 40;

// An activity tag: a name, and a description of what an activity must be about to get it.
Result<void> check_new(std::string_view name, std::string_view description);

// The name rules shared by every kind of tag.
Result<void> check_name(std::string_view name);

}  // namespace quorvel::core::tags
