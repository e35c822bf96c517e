/*
 * Describes, as records, the arguments the content tools take and two of the answers they give,
 * and declares the function that builds their catalogue. A record's describe() ties its members to
 * their JSON keys and to the text the assistant reads, so one description serves both the reading
 * of a call and the published schema. A field marked or_default may be left out or null; one
 * without it has to be given. The argument records end in closed(), which refuses unknown keys
 * before a request goes out, while the answer records stay open.
 */
#pragma once
// The content tools: how the assistant reads and changes the org's Ideas board (its ideas, the
// comments on them, its groups) and the org's content tags, each through the same use-case of the
// ideas service as the page's idea commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edits.hpp"
#include "core/ideas.hpp"
#include "core/json/record.hpp"

namespace quorvel::mcp {

// A forward declaration is enough here, since Router appears below just as a return type; code
// that calls content_tool_router needs the full definition.
class Router;

namespace content {

namespace json = quorvel::core::json;
using quorvel::core::ideas::ContentTag;
using quorvel::core::ideas::IdeaGroup;

// The page of ideas or of threads when the assistant names no limit; the service keeps it to 1–100.
inline constexpr std::uint32_t page_default = 50;

// Shared by several records, so an id is explained in the same words wherever it is asked for. The
// wording is part of the published schemas, and a change to it changes the golden listing.
inline constexpr std::string_view idea_id = "The idea's id, from list_ideas.";
inline constexpr std::string_view comment_id = "The comment's id, from list_idea_comments.";
inline constexpr std::string_view previous_next = "The previous page's `next`, for the page after it.";

// Left out and null both read as unset, and an unset limit becomes page_default. The range isn't
// checked while reading: 0 is accepted and goes out as 1, 500 as 100, but -1 fails because it
// doesn't fit the unsigned type.
struct IdeasArgs {
  std::optional<std::string> group;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<IdeasArgs>(
               "",
               json::field<&IdeasArgs::group>("group", "Only this group's ideas (an id from list_idea_groups).")
                   .or_default(),
               json::field<&IdeasArgs::tag>("tag", "Only those with this content tag (an id from list_content_tags).")
                   .or_default(),
               json::field<&IdeasArgs::search>("search", "Only those holding every one of these words, whatever their case.")
                   .or_default(),
               json::field<&IdeasArgs::cursor>("cursor", previous_next).or_default(),
               json::field<&IdeasArgs::limit>("limit", "How many ideas, 1 to 100; 50 when not given.").or_default())
        .closed();
  }
};
QV_JSON(IdeasArgs);

struct IdeaArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<IdeaArgs>("", json::field<&IdeaArgs::id>("id", idea_id)).closed();
  }
};
QV_JSON(IdeaArgs);

// There is no key for the text: edit_idea changes it, and `body` is refused like any other key.
struct UpdateIdeaArgs {
  std::string id;
  // Unset and empty differ: unset leaves the key out of the PUT, while an empty list is sent and
  // takes the tags off. The same holds for ref_ids.
  std::optional<std::vector<std::string>> tag_ids;
  std::optional<std::vector<std::string>> ref_ids;
  static constexpr auto describe() {
    return json::record<UpdateIdeaArgs>(
               "", json::field<&UpdateIdeaArgs::id>("id", idea_id),
               json::field<&UpdateIdeaArgs::tag_ids>("tagIds", "All its content tags from now on; `[]` takes them all off.")
                   .or_default(),
               json::field<&UpdateIdeaArgs::ref_ids>("refIds",
                                                     "All the refs that go with it from now on; `[]` unlinks them all.")
                   .or_default())
        .closed();
  }
};
QV_JSON(UpdateIdeaArgs);

struct EditIdeaArgs {
  std::string id;
  // Applied in list order, each to the text the one before it left, so a later edit has to quote
  // the changed text. An empty list is accepted and writes the text back unchanged.
  std::vector<core::edits::Edit> edits;
  static constexpr auto describe() {
    return json::record<EditIdeaArgs>("", json::field<&EditIdeaArgs::id>("id", idea_id),
                                      json::field<&EditIdeaArgs::edits>("edits", "The changes to its text, made in turn."))
        .closed();
  }
};
QV_JSON(EditIdeaArgs);

struct MoveIdeaArgs {
  std::string id;
  std::string group_id;
  // Has to be given although the member starts at 0: its field has no or_default.
  std::uint32_t index = 0;
  static constexpr auto describe() {
    return json::record<MoveIdeaArgs>(
               "", json::field<&MoveIdeaArgs::id>("id", idea_id),
               json::field<&MoveIdeaArgs::group_id>(
                   "groupId", "The group it goes into (an id from list_idea_groups), its own or another."),
               json::field<&MoveIdeaArgs::index>(
                   "index", "Where in the group, from its top: 0 is the top; past the bottom is the bottom."))
        .closed();
  }
};
QV_JSON(MoveIdeaArgs);

struct IdeaCommentsArgs {
  std::string idea;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<IdeaCommentsArgs>(
               "", json::field<&IdeaCommentsArgs::idea>("idea", idea_id),
               json::field<&IdeaCommentsArgs::cursor>("cursor", previous_next).or_default(),
               json::field<&IdeaCommentsArgs::limit>("limit", "How many threads, 1 to 100; 50 when not given.")
                   .or_default())
        .closed();
  }
};
QV_JSON(IdeaCommentsArgs);

struct IdeaCommentArgs {
  std::string idea;
  std::string body;
  // Unset opens a new thread and goes out as a null replyTo; the key isn't dropped as the unset
  // lists of update_idea are.
  std::optional<std::string> reply_to;
  static constexpr auto describe() {
    return json::record<IdeaCommentArgs>(
               "", json::field<&IdeaCommentArgs::idea>("idea", idea_id),
               json::field<&IdeaCommentArgs::body>("body", "What to say, in markdown, 1 to 10,000 characters."),
               json::field<&IdeaCommentArgs::reply_to>(
                   "replyTo",
                   "The comment this replies to, by its id from list_idea_comments: one opening a thread on\n"
                   "the same idea (not a reply). Leave it out to open a thread of its own.")
                   .or_default())
        .closed();
  }
};
QV_JSON(IdeaCommentArgs);

struct EditIdeaCommentArgs {
  std::string id;
  std::string body;
  static constexpr auto describe() {
    return json::record<EditIdeaCommentArgs>("", json::field<&EditIdeaCommentArgs::id>("id", comment_id),
                                             json::field<&EditIdeaCommentArgs::body>("body", "Its new text, in markdown."))
        .closed();
  }
};
QV_JSON(EditIdeaCommentArgs);

// Differs from IdArgs in the description of its id, which names the list the id comes from.
struct IdeaCommentIdArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<IdeaCommentIdArgs>("", json::field<&IdeaCommentIdArgs::id>("id", comment_id)).closed();
  }
};
QV_JSON(IdeaCommentIdArgs);

// IdArgs, NameArgs and RenameArgs serve the group tools and the content tag tools alike.
struct IdArgs {
  // Carries no description, since the ids it takes come from two different lists.
  std::string id;
  static constexpr auto describe() { return json::record<IdArgs>("", json::field<&IdArgs::id>("id")).closed(); }
};
QV_JSON(IdArgs);

struct NameArgs {
  // The limits in the description are for the assistant to read; nothing in the record enforces
  // them. A name of 41 characters is sent on as it is, and so are blanks around a name.
  std::string name;
  static constexpr auto describe() {
    return json::record<NameArgs>(
               "", json::field<&NameArgs::name>("name", "Its name: 1 to 40 characters, unique in the org whatever its case."))
        .closed();
  }
};
QV_JSON(NameArgs);

struct RenameArgs {
  std::string id;
  std::string name;
  static constexpr auto describe() {
    return json::record<RenameArgs>(
               "", json::field<&RenameArgs::id>("id"),
               json::field<&RenameArgs::name>("name",
                                              "Its new name: 1 to 40 characters, unique in the org whatever its case."))
        .closed();
  }
};
QV_JSON(RenameArgs);

struct OrderArgs {
  // An empty list reads too and is sent on; the record neither compares the ids with the board nor
  // looks for repeats.
  std::vector<std::string> ids;
  static constexpr auto describe() {
    return json::record<OrderArgs>(
               "", json::field<&OrderArgs::ids>("ids", "Every group's id (from list_idea_groups), each once, left to right."))
        .closed();
  }
};
QV_JSON(OrderArgs);

// Wraps the list in an object, the shape a tool's structured answer needs.
struct IdeaGroups {
  std::vector<IdeaGroup> groups;
  static constexpr auto describe() {
    return json::record<IdeaGroups>("The board's groups, as list_idea_groups returns them.",
                                    json::field<&IdeaGroups::groups>("groups"));
  }
};
QV_JSON(IdeaGroups);

// Holds the tags alone, so another key the server sends beside them, such as a total, doesn't
// reach the assistant.
struct ContentTags {
  std::vector<ContentTag> tags;
  static constexpr auto describe() {
    return json::record<ContentTags>("The org's content tags, as list_content_tags returns them.",
                                     json::field<&ContentTags::tags>("tags"));
  }
};
QV_JSON(ContentTags);

}  // namespace content

// The content tools' catalogue.
Router content_tool_router();

}  // namespace quorvel::mcp
