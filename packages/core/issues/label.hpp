#pragma once
// The organisation's issue labels, its names for kinds of issues, apart from the leads' tags and
// the content tags.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::issues::label {

struct IssueLabel {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<IssueLabel>(
        "One of the org's issue labels, apart from the leads' tags and the content tags:\n"
        R"(`{ "id": "…", "name": "Writing", "createdAt": 1792000000000 }`.)",
        json::field<&IssueLabel::id>("id"),
        json::field<&IssueLabel::name>("name", "Unique in its org whatever its case, 1 to 40 characters."),
        json::field<&IssueLabel::created_at>("createdAt"));
  }
};
QV_JSON(IssueLabel);

// The server's answer to the label list, in its order.
struct Labels {
  std::vector<IssueLabel> labels;

  static constexpr auto describe() {
    return json::record<Labels>("The org's issue labels.", json::field<&Labels::labels>("labels"));
  }
};
QV_JSON(Labels);

}  // namespace quorvel::core::issues::label
