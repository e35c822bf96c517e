#pragma once
// Whose a channel is, and so in whose voice its posts are written: the organisation's own page
// ("we"), or one member's own account ("I").

#include <string>
#include <variant>

#include "core/json/record.hpp"

namespace quorvel::core::channels {

// The organisation's own channel. Other members beside the tag are skipped when read, though the
// published schema promises none.
struct OrgOwned {
  static constexpr auto describe() { return json::record<OrgOwned>("").closed_in_schema_only(); }
};

// One member's own account.
struct MemberOwned {
  std::string member_id;
  static constexpr auto describe() {
    return json::record<MemberOwned>(
               "", json::field<&MemberOwned::member_id>("memberId", "The member's user id, from the org's members."))
        .closed();
  }
};

struct Owner : std::variant<OrgOwned, MemberOwned> {
  using variant::variant;
  static constexpr auto describe() {
    return json::tagged<Owner>(
        "kind",
        "Whose a channel is, and so in whose voice its posts are written: the org's own (its page,\n"
        "written as \"we\"), or one member's (their own account, written as \"I\": employee advocacy).\n\n"
        "```json\n"
        R"({ "kind": "org" })"
        "\n"
        R"({ "kind": "member", "memberId": "<user>" })"
        "\n```",
        json::kind<OrgOwned>("org"), json::kind<MemberOwned>("member"));
  }
};
QV_JSON(Owner);

}  // namespace quorvel::core::channels
