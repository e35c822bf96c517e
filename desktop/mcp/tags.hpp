/*
 * Declares the argument records that the rows in tags.cpp read their calls into, pairing each
 * member with its JSON key and schema text. All of them are closed and none of their fields has an
 * or_default, so a call must give exactly the listed keys. Rules on the content, such as a blank
 * name or an unknown tag, are left to the use-cases.
 */
#pragma once
// The activity tag tools: a tag defined, changed, ranked or removed, and one activity's importance
// and tags as the user sets them. Their rows (tags.cpp) bind the use-cases the window's tags and
// review share.

#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/review.hpp"
#include "core/tags.hpp"
#include "mcp/answers.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {
class Server;
}

namespace quorvel::mcp::tags {

namespace json = quorvel::core::json;
using quorvel::core::activities::Importance;
using quorvel::core::tags::Tag;
using quorvel::core::tags::Tags;

// These two share their names with members of the records below, so describe() writes
// tags::tag_id; the bare name there would mean the member.
inline constexpr std::string_view tag_id = "The tag's id, from list_tags.";
inline constexpr std::string_view activity_id = "The activity's id, from review or get_activity.";

// A name of blanks still reads; the use-case then refuses it with a sentence the assistant can act
// on, before anything is sent.
struct TagArgs {
  std::string name;
  std::string description;
  static constexpr auto describe() {
    return json::record<TagArgs>(
               "",
               json::field<&TagArgs::name>(
                   "name", R"(A short label, at most 40 characters, unique whatever its case: "Job post".)"),
               json::field<&TagArgs::description>(
                   "description",
                   R"(What an activity must be about to get it, which the app's AI engine follows: "A lead's company hiring, or a job they share; not a post about hiring in general".)"))
        .closed();
  }
};
QV_JSON(TagArgs);

// Not a partial edit: to change one of the two texts, the caller sends the other again as it was.
struct TagEditArgs {
  std::string tag_id;
  std::string name;
  std::string description;
  static constexpr auto describe() {
    return json::record<TagEditArgs>("", json::field<&TagEditArgs::tag_id>("tagId", tags::tag_id),
                                     json::field<&TagEditArgs::name>("name", "Its name, new or as it was."),
                                     json::field<&TagEditArgs::description>("description",
                                                                            "Its description, new or as it was."))
        .closed();
  }
};
QV_JSON(TagEditArgs);

struct PriorityTagsArgs {
  // The position is the rank: ["t2","t1"] puts t2 at 0 and t1 at 1. Repeated and unknown ids are
  // passed on as given, and [] is a valid request that ranks nothing.
  std::vector<std::string> tag_ids;
  static constexpr auto describe() {
    return json::record<PriorityTagsArgs>(
               "", json::field<&PriorityTagsArgs::tag_ids>(
                       "tagIds", "The ids of the tags to rank, from list_tags, the one the user cares about most first. "
                                 "Every tag left out is unranked; an empty list unranks them all."))
        .closed();
  }
};
QV_JSON(PriorityTagsArgs);

struct TagIdArgs {
  std::string tag_id;
  static constexpr auto describe() {
    return json::record<TagIdArgs>("", json::field<&TagIdArgs::tag_id>("tagId", tags::tag_id)).closed();
  }
};
QV_JSON(TagIdArgs);

struct ActivityImportanceArgs {
  std::string activity_id;
  // The initial medium is no default for the caller: the field is not marked or_default, and a
  // null or a misspelled word is refused.
  Importance importance = Importance::medium;
  static constexpr auto describe() {
    return json::record<ActivityImportanceArgs>(
               "", json::field<&ActivityImportanceArgs::activity_id>("activityId", tags::activity_id),
               json::field<&ActivityImportanceArgs::importance>(
                   "importance", R"(How much it matters: "high", "medium" or "low".)"))
        .closed();
  }
};
QV_JSON(ActivityImportanceArgs);

// Takes tag names where PriorityTagsArgs takes ids; the use-case looks the names up in the defined
// tags and sends the ids.
struct ActivityTagsArgs {
  std::string activity_id;
  std::vector<std::string> tags;
  // The member `tags` does not get in the way of tags::activity_id: a name before :: is looked up
  // among namespaces and types, not data members.
  static constexpr auto describe() {
    return json::record<ActivityTagsArgs>(
               "", json::field<&ActivityTagsArgs::activity_id>("activityId", tags::activity_id),
               json::field<&ActivityTagsArgs::tags>(
                   "tags", "The names of every tag it should have, from list_tags, whatever their case; [] for none."))
        .closed();
  }
};
QV_JSON(ActivityTagsArgs);

}  // namespace quorvel::mcp::tags
