/*
 * Describes a lead's stage as nested records, with LeadStage at the top holding lists of
 * connections, marks and stage changes. Each describe() ties the members to their JSON keys, and
 * the ids and enums inside bring their own JSON forms from the included headers. The records only
 * carry data: the stage, its reason and its one-line text arrive ready-made, and nothing here
 * works one out from another.
 */
#pragma once
// One lead's stage as the API server explains it: why, since when, how it stands to each member's
// LinkedIn account, the marks on it and its moves between stages. Read from one answer, passed on
// unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/stages/connection.hpp"
#include "core/stages/ids.hpp"
#include "core/stages/mark.hpp"
#include "core/stages/reason.hpp"
#include "core/stages/stage.hpp"

namespace quorvel::core::stages {

struct MemberConnection {
  // Empty in a default-made record, and reading refuses an empty id, so it must be set before the
  // record is written for others to read.
  ids::UserId member_id;
  // The braces give the first enumerators, connected and page, so a record built in code claims a
  // connection read from a profile until both are set.
  connection::ConnectionState state{};
  connection::ConnectionSource source{};
  // Differs from seen_at when a state is read again unchanged: connected since 1000 and read once
  // more at 5000 gives since 1000 and seen_at 5000.
  std::int64_t since = 0;
  std::int64_t seen_at = 0;

  static constexpr auto describe() {
    return json::record<MemberConnection>(
        "A lead's connection with one member's LinkedIn account, as last read.",
        json::field<&MemberConnection::member_id>("memberId"), json::field<&MemberConnection::state>("state"),
        json::field<&MemberConnection::source>("source"),
        json::field<&MemberConnection::since>("since", "Since when it has been in this state, in milliseconds since 1970."),
        json::field<&MemberConnection::seen_at>("seenAt", "When it was last read, in milliseconds since 1970."));
  }
};
QV_JSON(MemberConnection);

struct LeadMark {
  // Starts as messaged, the first enumerator, so a default value cannot be told from a real mark.
  mark::Mark mark{};
  // An id is written as a bare string, so a mark reads {"mark": "converted", "memberId": "u1",
  // "createdAt": 1795348800000}.
  ids::UserId member_id;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<LeadMark>("A member's mark on a lead.", json::field<&LeadMark::mark>("mark"),
                                  json::field<&LeadMark::member_id>("memberId", "The member who set it."),
                                  json::field<&LeadMark::created_at>("createdAt", "When, in milliseconds since 1970."));
  }
};
QV_JSON(LeadMark);

// Code that reads a change must test from_stage before using it, while to_stage holds a value in
// each change.
struct StageChange {
  std::optional<stage::Stage> from_stage;  // none for the lead's first stage
  stage::Stage to_stage{};
  std::int64_t changed_at = 0;

  static constexpr auto describe() {
    return json::record<StageChange>(
        "One move of a lead from one stage to another.",
        json::field<&StageChange::from_stage>("fromStage", "The stage it left; null for its first."),
        json::field<&StageChange::to_stage>("toStage"),
        json::field<&StageChange::changed_at>("changedAt", "When, in milliseconds since 1970."));
  }
};
QV_JSON(StageChange);

// The nested record types must be declared above this one, as its vectors and its describe() use
// them.
struct LeadStage {
  stage::Stage stage{};
  reason::Reason reason;
  std::string line;
  // When the lead entered the stage, not when the stage was worked out: deciding it again with the
  // same result moves computed_at and leaves since.
  std::int64_t since = 0;
  std::int64_t computed_at = 0;
  // The order carries meaning and differs between the lists: connections begin with the latest
  // read, history with the oldest move. Nothing here sorts them, so code that builds or changes a
  // LeadStage has to keep both orders.
  std::vector<MemberConnection> connections;
  std::vector<LeadMark> marks;
  // Being oldest first, a full history begins with the change whose from_stage is empty, and the
  // latest move is at the back.
  std::vector<StageChange> history;

  static constexpr auto describe() {
    return json::record<LeadStage>(
        "A lead's stage, as the API answers it (`GET /leads/<id>/stage`): why, in one line, since when,\n"
        "each member's connection with it, the marks on it and its moves between stages.",
        json::field<&LeadStage::stage>("stage"),
        json::field<&LeadStage::reason>("reason", "Which part of the rule decided it, with the counts and times it decided by."),
        json::field<&LeadStage::line>("line", "The reason in one line: \"Replied once and reacted once after 2 comments in 30 days\"."),
        json::field<&LeadStage::since>("since", "When the lead entered this stage, in milliseconds since 1970."),
        json::field<&LeadStage::computed_at>("computedAt", "When the stage was last decided, in milliseconds since 1970."),
        json::field<&LeadStage::connections>(
            "connections",
            "How the lead stands to each member's LinkedIn account it was read for, the most recently\n"
            "read first; only its owner's counts for its stage."),
        json::field<&LeadStage::marks>("marks"),
        json::field<&LeadStage::history>("history", "Its moves between stages, the oldest first."));
  }
};
QV_JSON(LeadStage);

}  // namespace quorvel::core::stages
