#pragma once
// How far a set of issues is: an issue's own sub-issues, or a project's issues.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::issues::issue {

// Canceled issues count in neither number.
struct Progress {
  std::int64_t done = 0;
  std::int64_t total = 0;

  static constexpr auto describe() {
    return json::record<Progress>(
        "How far a set of issues is: how many are done, of all but the canceled, which are not\n"
        "counted at all. Shown as done of total, `1/3`; a set with no issues is 0 of 0.\n\n```json\n"
        R"({ "done": 1, "total": 3 })"
        "\n```",
        json::field<&Progress::done>("done"), json::field<&Progress::total>("total"));
  }
};
QV_JSON(Progress);

}  // namespace quorvel::core::issues::issue
