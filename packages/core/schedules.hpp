/*
 * Describes each type to the JSON layer through a describe function: a free one for the enum, a
 * static member for the structs. The order of fields there is the order in which they are written.
 * QV_JSON follows each type here, and schedules.cpp holds the matching QV_JSON_DEFINE. Schedule
 * skips members it does not know, while Engage is closed and refuses them.
 */
#pragma once
// What the member approved to be sent to LinkedIn through the publishing service: each part of an
// engagement waits in one paced queue as a schedule of its own.

#include <cstdint>
#include <optional>
#include <string>

#include "core/engagements.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::schedules {

enum class Status : std::uint8_t { scheduled, sending, done, failed, cancelled };
// The parameter is unnamed because only its type matters: it picks this overload. The words are
// the exact JSON spelling, so "canceled" with one l is refused.
constexpr auto describe(Status) {
  using enum Status;
  return json::enumeration<Status>("", json::word(scheduled, "scheduled"), json::word(sending, "sending"),
                                   json::word(done, "done"), json::word(failed, "failed"),
                                   json::word(cancelled, "cancelled"));
}
QV_JSON(Status);

struct Schedule {
  std::string id;
  std::string proposal_id;
  // Flattened below: its keys, such as "part" and "text", share one object with the schedule's own
  // and must not clash with them.
  engagements::Content content;
  // The 0 serves only a Schedule built in code; JSON without "dueAt" is refused.
  std::int64_t due_at = 0;
  Status status{};
  // May be missing or null when read; written as null while empty. The same holds for error.
  std::optional<std::string> engagement_id;
  std::optional<std::string> error;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const Schedule&) const = default;
  static constexpr auto describe() {
    return json::record<Schedule>(
        "One part of an approved proposal, to send through Zezarir. In JSON, its content's fields sit\n"
        "beside the others:\n"
        "\n"
        "```json\n"
        R"({ "id": "…", "proposalId": "…", "part": "comment", "text": "Well said!",)"
        "\n"
        R"(  "dueAt": 1791000000000, "status": "scheduled", "engagementId": null, "error": null,)"
        "\n"
        R"(  "createdAt": 1790999000000, "updatedAt": 1790999000000 })"
        "\n"
        "```",
        json::field<&Schedule::id>("id"), json::field<&Schedule::proposal_id>("proposalId"),
        json::field<&Schedule::content>("content").flatten(),
        json::field<&Schedule::due_at>("dueAt", "When it is to be sent, in milliseconds."),
        json::field<&Schedule::status>("status"),
        json::field<&Schedule::engagement_id>("engagementId", "What sending it did on LinkedIn, once done."),
        json::field<&Schedule::error>("error", "Why sending it failed, e.g. \"Zezarir refused the key\"."),
        json::field<&Schedule::created_at>("createdAt"), json::field<&Schedule::updated_at>("updatedAt"));
  }
};
QV_JSON(Schedule);

// The engagement the member chose for one activity; the server makes a schedule of each part chosen.
// The comment goes out exactly as given: the server alone refuses an empty one.
struct Engage {
  std::optional<engagements::Reaction> reaction;
  // Must be present in the JSON: the false here does not stand in for a missing key.
  bool repost = false;
  // Null and an empty string stay distinct: the first means no comment, the second is passed on as
  // given.
  std::optional<std::string> comment;

  bool operator==(const Engage&) const = default;
  static constexpr auto describe() {
    return json::record<Engage>(
               "What to send for an activity: a reaction, a repost and a comment (or the reply to a lead's\n"
               "comment), any of them; each part chosen becomes a schedule of its own.",
               json::field<&Engage::reaction>("reaction",
                                              "The reaction to give the lead's post; null for none, and always for a "
                                              "reply."),
               json::field<&Engage::repost>("repost",
                                            "Whether to repost the lead's post, with no text of its own; false for a "
                                            "reply."),
               json::field<&Engage::comment>("comment",
                                             "The comment on the post, or the reply to the comment, as it is to be "
                                             "written; null for none."))
        .closed();
  }
};
QV_JSON(Engage);

}  // namespace quorvel::core::schedules
