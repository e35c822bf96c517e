#pragma once
// Subject tags: the tags of leads and of companies.

#include <cstdint>
#include <string_view>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::tagging {

enum class Subject : std::uint8_t { lead, company };
constexpr auto describe(Subject) {
  using enum Subject;
  return json::enumeration<Subject>("", json::word(lead, "lead"), json::word(company, "company"));
}
QV_JSON(Subject);

// A subject tag: a name, and a description of what a lead or a company must be to get it.
Result<void> check_tag(Subject subject, std::string_view name, std::string_view description);

}  // namespace quorvel::core::tagging
