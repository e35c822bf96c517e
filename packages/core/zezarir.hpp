#pragma once
// The accounts connected to the publishing service, under the service's own member names.

#include <optional>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::zezarir {

struct Connection {
  std::string platform_id;
  std::optional<std::string> display_name;
  std::optional<std::string> username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_url;
  std::optional<std::string> connection_status;

  static constexpr auto describe() {
    return json::record<Connection>(
        "A LinkedIn account connected to Zezarir, to choose which one comments.",
        json::field<&Connection::platform_id>(
            "platformId", "Its id at Zezarir, which comments are published with: \"linkedin-a1b2c3\"."),
        json::field<&Connection::display_name>("displayName"), json::field<&Connection::username>("username"),
        json::field<&Connection::profile_image_url>("profileImageUrl"),
        json::field<&Connection::profile_url>("profileUrl"),
        json::field<&Connection::connection_status>(
            "connectionStatus",
            "\"active\", or \"reconnect_required\" when the user must connect it again at Zezarir: Zezarir's\n"
            "own value, passed on as it gives it."));
  }
};
QV_JSON(Connection);

}  // namespace quorvel::core::zezarir
