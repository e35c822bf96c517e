#pragma once
// The organisation's content tags, which mark ideas, publications, refs and assets.

#include <cstdint>
#include <string>

#include "core/json/record.hpp"

namespace quorvel_core::ideas {

struct ContentTag {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<ContentTag>(
        "One of the org's content tags, apart from the activity tags.\n\n```json\n"
        R"({ "id": "…", "name": "Hiring", "createdAt": 1791000000000 })"
        "\n```",
        json::field<&ContentTag::id>("id", "Its id."),
        json::field<&ContentTag::name>("name", "Unique in its org whatever its case, 1 to 40 characters."),
        json::field<&ContentTag::created_at>("createdAt", "When it was made, in milliseconds."));
  }
};
QV_JSON(ContentTag);

}  // namespace quorvel_core::ideas
