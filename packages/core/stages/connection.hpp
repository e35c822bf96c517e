#pragma once
// How a lead stands to a member's LinkedIn account, and the readings of it that the extension, the
// member or Claude hand to the API server.

#include <cstdint>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::stages::connection {

enum class ConnectionState : std::uint8_t { connected, invited, not_connected };
constexpr auto describe(ConnectionState) {
  using enum ConnectionState;
  return json::enumeration<ConnectionState>("", json::word(connected, "connected"), json::word(invited, "invited"),
                                            json::word(not_connected, "not-connected"));
}
QV_JSON(ConnectionState);

enum class ConnectionSource : std::uint8_t { page, manual, claude };
constexpr auto describe(ConnectionSource) {
  using enum ConnectionSource;
  return json::enumeration<ConnectionSource>("", json::word(page, "page"), json::word(manual, "manual"),
                                             json::word(claude, "claude"));
}
QV_JSON(ConnectionSource);

// One reading as it goes to the server; the profile is the server's to match, so it is sent as given.
struct ConnectionReading {
  std::string lead_url;
  ConnectionState state{};
  ConnectionSource source{};
  std::int64_t seen_at = 0;

  static constexpr auto describe() {
    return json::record<ConnectionReading>(
               "A reading of how a lead stands to the user's LinkedIn account, as the extension read it from\n"
               "the lead's profile, the user set it, or Claude recorded it when the user said so.\n"
               "\n"
               "```json\n"
               R"({ "leadUrl": "https://www.linkedin.com/in/ada-moreau", "state": "invited", "source": "page", "seenAt": 1795348800000 })"
               "\n"
               "```",
               json::field<&ConnectionReading::lead_url>("leadUrl", "The lead's LinkedIn profile, in any form."),
               json::field<&ConnectionReading::state>(
                   "state", "`connected` (1st degree), `invited` (the user's invitation pending) or `not-connected`."),
               json::field<&ConnectionReading::source>(
                   "source",
                   "`page` (read from the lead's profile), `manual` (the user set it) or `claude` (the user\n"
                   "told Claude)."),
               json::field<&ConnectionReading::seen_at>("seenAt", "When it was read, in milliseconds since 1970."))
        .closed();
  }
};
QV_JSON(ConnectionReading);

// How many readings were of the organisation's leads: the server's answer to one batch, and the
// total of a whole call.
struct RecordedReadings {
  json::usize recorded = 0;

  static constexpr auto describe() {
    return json::record<RecordedReadings>(
        "", json::field<&RecordedReadings::recorded>(
                "recorded", "How many readings were of the org's leads, as record_connections returns it."));
  }
};
QV_JSON(RecordedReadings);

}  // namespace quorvel::core::stages::connection
