/*
 * Declares the argument and answer records of the strategy tools, and the function that builds
 * their catalogue. Each record is a plain struct whose constexpr describe() gives the JSON key and
 * the explanation of its fields, so shape and wording sit next to the data. The nine argument
 * records are closed; the answers DeletedVersion, Drafted and Checked are not. An argument the
 * call may leave out is an optional marked or_default().
 */
#pragma once
// The strategy tools: how the assistant reads the organisation's strategy and each member's own,
// changes their one draft item by item or part by part, discards or publishes it, pages through and
// deletes published versions, and asks for the brief of a writing task and the check of a text
// against it, each through the strategy service the page's strategy commands use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/strategy/brief.hpp"
#include "core/strategy/lint.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/tasks.hpp"
#include "core/strategy/versions.hpp"
#include "state/drafting.hpp"
#include "state/member_items.hpp"

namespace quorvel::mcp {

// A forward declaration is enough to declare a function returning Router by value. Code that calls
// strategy_tool_router needs the full type from mcp/router.hpp.
class Router;

namespace strategy {

namespace json = quorvel::core::json;
using OrgStrategy = quorvel::core::strategy::org::Strategy;
using MemberStrategy = quorvel::core::strategy::member::MemberStrategy;
using quorvel::core::strategy::versions::Draft;
using quorvel::core::strategy::versions::History;
using quorvel::core::strategy::versions::Versioned;

// The versions tools' page when the assistant names no limit; the service bounds any limit.
inline constexpr std::uint32_t versions_default = 10;

// One edit of the org's draft. A category comes as an item alone; a goal sent with `at` 1 replaces
// the second goal, and without `at` it is added at the end.
struct SetOrgItemArgs {
  state::drafting::OrgItem item;
  // Optional so that "no place" differs from 0, the first place. strategy.cpp passes the absence
  // on to the service unchanged.
  std::optional<json::usize> at;
  static constexpr auto describe() {
    return json::record<SetOrgItemArgs>(
               "",
               json::field<&SetOrgItemArgs::item>(
                   "item",
                   "The item, by its kind: { \"kind\": \"category\", \"value\": \"AI hiring agent\" }, or\n"
                   "{ \"kind\": \"goal\", \"value\": { \"what\": \"demo requests\", \"measure\": \"40 a quarter\" } }."),
               json::field<&SetOrgItemArgs::at>(
                   "at",
                   "For a list's item, its place in the draft's list, from 0, to replace the one there;\n"
                   "none to add it at the end (an audience or pillar whose id is there replaces that one).\n"
                   "Not for a text.")
                   .or_default())
        .closed();
  }
};
// Has to follow the complete struct and be matched by a QV_JSON_DEFINE line in strategy.cpp, as
// does each QV_JSON below.
QV_JSON(SetOrgItemArgs);

// Shared by the two removal records so that their wording of `at` cannot drift apart.
inline constexpr std::string_view place_in_list = "The item's place in the draft's list, from 0.";

// Both fields lack or_default(): a removal has to say which list and which place, with no fallback
// to the end as in setting an item.
struct RemoveOrgItemArgs {
  state::drafting::OrgList list{};
  // The 0 only gives a default-made record a definite value; it is not a default offered to the
  // caller.
  json::usize at = 0;
  static constexpr auto describe() {
    return json::record<RemoveOrgItemArgs>(
               "",
               json::field<&RemoveOrgItemArgs::list>(
                   "list",
                   "The list: \"alternatives\", \"differentiators\", \"audiences\", \"messages\", \"pillars\",\n"
                   "\"examples\", \"goals\" or \"channels\"."),
               json::field<&RemoveOrgItemArgs::at>("at", place_in_list))
        .closed();
  }
};
QV_JSON(RemoveOrgItemArgs);

// The only argument record here that can name another member.
struct MemberStrategyArgs {
  // Appears in JSON as `memberId`. Absent means the user's own strategy, whereas an empty text
  // still counts as an id.
  std::optional<std::string> member_id;
  static constexpr auto describe() {
    return json::record<MemberStrategyArgs>(
               "", json::field<&MemberStrategyArgs::member_id>(
                       "memberId", "The member's user id, from the org's members; none for the user's own.")
                       .or_default())
        .closed();
  }
};
QV_JSON(MemberStrategyArgs);

// Like SetOrgItemArgs, but more kinds are matched against what is already there. By the text of
// `at`, sending org pillar "fear" without a place when the draft already has it replaces that
// entry, so the list keeps its length.
struct SetMemberItemArgs {
  state::drafting::MemberItem item;
  std::optional<json::usize> at;
  static constexpr auto describe() {
    return json::record<SetMemberItemArgs>(
               "",
               json::field<&SetMemberItemArgs::item>(
                   "item",
                   "The item, by its kind: { \"kind\": \"role\", \"value\": \"Head of Payroll Compliance\" }, or\n"
                   "{ \"kind\": \"org-pillar\", \"value\": { \"id\": \"fear\", \"share\": 50 } }."),
               json::field<&SetMemberItemArgs::at>(
                   "at",
                   "For a list's item, its place in the draft's list, from 0, to replace the one there;\n"
                   "none to add it at the end (one already there, by its id or itself, is replaced instead).\n"
                   "Not for a text.")
                   .or_default())
        .closed();
  }
};
QV_JSON(SetMemberItemArgs);

// The member's form of RemoveOrgItemArgs; the difference is the type of `list`, which limits it to
// the member's own lists.
struct RemoveMemberItemArgs {
  state::drafting::MemberList list{};
  json::usize at = 0;
  static constexpr auto describe() {
    return json::record<RemoveMemberItemArgs>(
               "",
               json::field<&RemoveMemberItemArgs::list>(
                   "list",
                   "The list: \"expertise\", \"facts\", \"goals\", \"org-pillars\", \"pillars\" or \"examples\"."),
               json::field<&RemoveMemberItemArgs::at>("at", place_in_list))
        .closed();
  }
};
QV_JSON(RemoveMemberItemArgs);

// A first call can leave both fields out; later ones send the `next` of the page before as
// `cursor`.
struct VersionsArgs {
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;  // versions_default when not given
  static constexpr auto describe() {
    // The 10 in the text of `limit` is written by hand and must be changed together with
    // versions_default. The field itself stays empty when not given; the default is filled in
    // where strategy.cpp binds the tool.
    return json::record<VersionsArgs>(
               "",
               json::field<&VersionsArgs::cursor>("cursor", "The previous page's `next`, for the page after it.")
                   .or_default(),
               json::field<&VersionsArgs::limit>("limit", "How many versions, 1 to 50; 10 when not given.")
                   .or_default())
        .closed();
  }
};
QV_JSON(VersionsArgs);

// Serves both deletion tools, as the tool called decides whose version is meant.
struct VersionArgs {
  std::string version_id;
  static constexpr auto describe() {
    return json::record<VersionArgs>(
               "", json::field<&VersionArgs::version_id>("versionId",
                                                        "The version's id, its `version.id` as the versions list it."))
        .closed();
  }
};
QV_JSON(VersionArgs);

// Filled from the call's own argument, not from anything the service returns.
struct DeletedVersion {
  std::string deleted;  // the id as the call gave it
  static constexpr auto describe() {
    return json::record<DeletedVersion>("What deleting a version answers: the version deleted.",
                                        json::field<&DeletedVersion::deleted>("deleted"));
  }
};
QV_JSON(DeletedVersion);

// The answer of every tool that reads or edits a draft, of either document.
template <class S>
struct Drafted {
  // Empty is a normal answer and not an error: after a discard, for instance, or when an edit
  // brings the draft back to what is published.
  std::optional<Draft<S>> draft;
  static constexpr auto describe() {
    // Both instances are given the same name, "Drafted", whatever S is.
    return json::record<Drafted>(
               "A strategy's one draft, the org's (`S` a `Strategy`) or the user's own (a `MemberStrategy`),\n"
               "whole, as it stands (read, or as an edit saved it), to publish; null when there is none, or\n"
               "it now matches the published strategy, so there is nothing to publish. In JSON:\n"
               "`{ \"draft\": { \"strategy\": { \u2026 }, \"basedOn\": \"0d6b\u2026\", \"updatedBy\": \"<user>\", "
               "\"updatedAt\": \u2026 } }`.",
               json::field<&Drafted::draft>("draft"))
        .named("Drafted");
  }
};
// One line per strategy kind, since a template is not a type by itself. A third kind would need a
// line here and another in strategy.cpp.
QV_JSON(Drafted<OrgStrategy>);
QV_JSON(Drafted<MemberStrategy>);

// The task has no or_default(), so a brief is asked for one stated kind of writing.
struct BriefArgs {
  quorvel::core::strategy::brief::Task task{};
  static constexpr auto describe() {
    return json::record<BriefArgs>(
               "", json::field<&BriefArgs::task>(
                       "task",
                       "What is being written: \"org-post\" (on one of the org's channels, as \"we\"),\n"
                       "\"member-post\" (on the user's own, as \"I\"), \"comment\" (on a lead's post) or \"reply\" "
                       "(to a\nlead's comment)."))
        .closed();
  }
};
QV_JSON(BriefArgs);

// Carries the task beside the text because the same text may be judged differently as a post and
// as a comment.
struct CheckTextArgs {
  std::string text;
  quorvel::core::strategy::brief::Task task{};
  static constexpr auto describe() {
    return json::record<CheckTextArgs>(
               "", json::field<&CheckTextArgs::text>("text", "The text as written, whole."),
               json::field<&CheckTextArgs::task>(
                   "task", "What it is: \"org-post\", \"member-post\", \"comment\" or \"reply\"."))
        .closed();
  }
};
QV_JSON(CheckTextArgs);

struct Checked {
  // An empty list means the program found nothing to report; tone and traits are still left to the
  // writer's judgement.
  std::vector<quorvel::core::strategy::lint::Finding> findings;
  static constexpr auto describe() {
    return json::record<Checked>("What check_text finds; none when the text follows its brief in all a program can tell.",
                                 json::field<&Checked::findings>("findings"));
  }
};
QV_JSON(Checked);

}  // namespace strategy

// The strategy tools' catalogue, in the order the assistant meets them: the organisation's, the
// member's, then the brief and the text check.
Router strategy_tool_router();

}  // namespace quorvel::mcp
