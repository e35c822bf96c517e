#pragma once
// The arguments of the tools on the views of the member's own LinkedIn profile: what the viewers'
// page shows, the leads among some profiles, and how far back to list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/profile_views.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Server;

namespace json = quorvel::core::json;

struct ViewersArgs {
  std::vector<quorvel::core::profile_views::Viewer> viewers;
  static constexpr auto describe() {
    return json::record<ViewersArgs>(
               "", json::field<&ViewersArgs::viewers>(
                       "viewers", "The viewers LinkedIn's \"Who's viewed your profile\" page shows, each with their "
                                  "profile, headline and about when, in the page's order."))
        .closed();
  }
};
QV_JSON(ViewersArgs);

struct ProfilesArgs {
  std::vector<std::string> profiles;
  static constexpr auto describe() {
    return json::record<ProfilesArgs>(
               "", json::field<&ProfilesArgs::profiles>(
                       "profiles", "LinkedIn profiles, in any form: \"https://www.linkedin.com/in/dana-hollis\"."))
        .closed();
  }
};
QV_JSON(ProfilesArgs);

struct ProfileViewsArgs {
  std::optional<std::uint32_t> days;  // none: 90
  static constexpr auto describe() {
    return json::record<ProfileViewsArgs>(
               "", json::field<&ProfileViewsArgs::days>(
                       "days", "How many days back to look; 90 when left out, as far as LinkedIn shows views."))
        .closed();
  }
};
QV_JSON(ProfileViewsArgs);

Task<quorvel::core::profile_views::Viewers> list_profile_views(Server& server, ProfileViewsArgs args);

}  // namespace quorvel::mcp
