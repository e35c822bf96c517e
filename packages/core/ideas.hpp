/*
 * Declares the board's records as plain structs, each with a describe() that maps its members to
 * JSON keys, and a QV_JSON line after the struct. Reading, writing and schemas all work from
 * describe(), so a new member needs a line there as well, and a QV_JSON_DEFINE for a new record.
 * The order of the fields in describe() is the order of the written keys and of the values when a
 * record is read from an array. Records that come from the server are left open to unknown keys,
 * while NewIdea, IdeaChange and IdeaFilter are closed and refuse them. An IdeaChange becomes a
 * request body through body_of, not through the record writer.
 */
#pragma once
// The Ideas board: ideas, comments on them and the issues that carry them out, and the
// organisation's content tags, which mark ideas, publications, refs and assets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/issues/status.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::ideas {

// Used both whole inside an Idea and as the element of Tags, so a change of its fields alters both
// answers. Elsewhere a tag is named by its id alone, as in NewIdea and IdeaChange.
struct ContentTag {
  std::string id;
  std::string name;
  // Milliseconds need the 64 bits: the sample value 1791000000000 is far beyond the 4294967295
  // that 32 unsigned bits can hold.
  std::int64_t created_at = 0;

  // The return type is deduced, so the body has to stay in the header, where whoever calls it can
  // see it. The texts take part in the schema; the array form ["t","Hiring",1] fills id, name and
  // created_at by this order.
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

// A short form of an issue, held by value in Idea::issues. It is a copy of what the issue was when
// the server answered and does not follow later changes.
struct LinkedIssue {
  std::string id;
  std::int64_t number = 0;
  std::string title;
  // The braces give a default-made record a definite status instead of an indeterminate one;
  // reading then replaces it, since the key is required.
  issues::status::Status status{};
  // An absent key and null both read as no assignee, and writing puts out "assigneeId":null, so
  // text without the key does not come back byte for byte.
  std::optional<std::string> assignee_id;

  static constexpr auto describe() {
    return json::record<LinkedIssue>(
        "An issue that carries an idea out, as the idea names it: enough to show who is on it and how far.\n\n"
        "```json\n"
        R"({ "id": "…", "number": 42, "title": "Draft the hiring post", "status": "in-progress", "assigneeId": "…" })"
        "\n```",
        json::field<&LinkedIssue::id>("id", "Its id."),
        json::field<&LinkedIssue::number>("number", "Its number in the org, shown as #42."),
        json::field<&LinkedIssue::title>("title", "Its title."),
        json::field<&LinkedIssue::status>("status", "How far it is."),
        json::field<&LinkedIssue::assignee_id>("assigneeId", "The member it is assigned to; `None` for nobody."));
  }
};
QV_JSON(LinkedIssue);

// The server's full view of an idea. Tags and issues come as records, ready to show, while refs
// come as ids that have to be looked up elsewhere. Changing an idea goes through IdeaChange, which
// covers the body, the tags and the refs and has no key for the group, the position or the issues.
struct Idea {
  std::string id;
  std::string group_id;
  // Signed on purpose: the least value is on top, so with a top idea at 0 another can stand above
  // it at -1 while the 0 stays. Sort by the value; do not use it as an index or expect it to start
  // at 0.
  std::int64_t position = 0;
  std::string body;
  std::string created_by;
  std::vector<ContentTag> tags;
  std::vector<std::string> ref_ids;
  std::vector<LinkedIssue> issues;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  // No field here has a default, so every key but those of optional members must be there. A
  // missing one is reported in this order: {"id":"i1"} fails on `groupId`, the first key after the
  // one given.
  static constexpr auto describe() {
    return json::record<Idea>(
        "An idea, with its tags, the refs that go with it (by id) and the issues that carry it out.\n\n```json\n"
        R"({ "id": "…", "groupId": "…", "position": 0, "body": "Why we hire slowly", "createdBy": "…",)"
        "\n"
        R"(  "tags": [{ "id": "…", "name": "Hiring", "createdAt": 1791000000000 }], "refIds": ["…"],)"
        "\n"
        R"(  "issues": [{ "id": "…", "number": 42, "title": "Draft the hiring post", "status": "in-progress", "assigneeId": null }],)"
        "\n"
        R"(  "createdAt": 1791000000000, "updatedAt": 1791000000000 })"
        "\n```",
        json::field<&Idea::id>("id", "Its id."), json::field<&Idea::group_id>("groupId", "Its group on the board."),
        json::field<&Idea::position>("position",
                                     "Its place in its group, top to bottom; any integer, the top's the least."),
        json::field<&Idea::body>("body", "Markdown, 1 to 20,000 characters."),
        json::field<&Idea::created_by>("createdBy", "The member who wrote it."),
        json::field<&Idea::tags>("tags", "Its tags, by name."),
        json::field<&Idea::ref_ids>("refIds", "The refs that go with it."),
        json::field<&Idea::issues>("issues", "The issues that carry it out, by number: who is on it, and how far."),
        json::field<&Idea::created_at>("createdAt", "When it was written, in milliseconds."),
        json::field<&Idea::updated_at>("updatedAt", "When it last changed, in milliseconds."));
  }
};
QV_JSON(Idea);

// One page of the organisation's ideas as the server lists them, with where the next page starts.
struct IdeaPage {
  std::vector<Idea> ideas;
  // A marker to hand back as it came, not a page number. An empty `ideas` list is a valid page;
  // whether to go on is told by this value alone.
  std::optional<std::string> next;

  // `next` may be left out of an object because its member is optional: {"ideas":[]} reads as an
  // empty last page and writes back as {"ideas":[],"next":null}.
  static constexpr auto describe() {
    return json::record<IdeaPage>("A page of ideas.", json::field<&IdeaPage::ideas>("ideas"),
                                  json::field<&IdeaPage::next>("next",
                                                               "Where the next page starts; `None` after the last."));
  }
};
QV_JSON(IdeaPage);

// Threads are one level deep: a comment opens a thread, or replies to the comment that opens one.
struct IdeaComment {
  std::string id;
  std::string idea_id;
  // Tells the two kinds of comment apart: unset for an opener, the opener's id for a reply. It
  // never names another reply, as threads do not nest.
  std::optional<std::string> parent_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // The type holds a vector of itself, which the language allows for std::vector while the element
  // type is still incomplete. The type alone would permit any depth; one level is a rule of the
  // data, so code that walks a thread needs one loop and no recursion.
  std::vector<IdeaComment> replies;

  // `replies` is the one field with a default, and it is last, so it may be missing from an object
  // and from an array: ["c","i",null,"b","u",1,2] reads with no replies. The default covers a
  // missing value and not a null one, so "replies":null is refused.
  static constexpr auto describe() {
    return json::record<IdeaComment>(
        "A comment on an idea, with the replies to it when it opens a thread, as on an issue: threads are one "
        "level deep, so a comment opens a thread or replies to the comment that opens its thread.\n\n```json\n"
        R"({ "id": "…", "ideaId": "…", "parentId": null, "body": "Shall we add numbers?", "createdBy": "…",)"
        "\n"
        R"(  "createdAt": 1791000000000, "updatedAt": 1791000000000, "replies": [] })"
        "\n```",
        json::field<&IdeaComment::id>("id", "Its id."),
        json::field<&IdeaComment::idea_id>("ideaId", "The idea it is on."),
        json::field<&IdeaComment::parent_id>("parentId",
                                             "The comment it replies to, which opens its thread; `None` for one "
                                             "that opens a thread."),
        json::field<&IdeaComment::body>("body", "Markdown, 1 to 10,000 characters."),
        json::field<&IdeaComment::created_by>("createdBy", "The member who wrote it, the only one who edits it."),
        json::field<&IdeaComment::created_at>("createdAt", "When it was written, in milliseconds."),
        json::field<&IdeaComment::updated_at>("updatedAt", "Past `created_at` once it was edited."),
        json::field<&IdeaComment::replies>("replies", "Its replies, oldest first; always empty on a reply.")
            .or_default());
  }
};
QV_JSON(IdeaComment);

// A page of an idea's threads, oldest first, each opener with its replies.
struct IdeaCommentPage {
  std::vector<IdeaComment> comments;
  // Optional, yet without a default, which matters in the array form: {"comments":[]} reads, but
  // [[]] is refused because the second element is missing. With it, [[],"n"] reads as an empty
  // page that has a successor.
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<IdeaCommentPage>(
        "A page of an idea's threads, oldest first, each opener with its replies.",
        json::field<&IdeaCommentPage::comments>("comments"),
        json::field<&IdeaCommentPage::next>("next", "Where the next page starts; `None` after the last."));
  }
};
QV_JSON(IdeaCommentPage);

// One group of the board; `ideas` is a count, not the ideas themselves.
struct IdeaGroup {
  std::string id;
  std::string name;
  std::int64_t position = 0;
  // Comes from the server with the group and is not kept up to date here: after an idea is added
  // or moved, the number holds until the groups are read again.
  std::int64_t ideas = 0;
  std::int64_t created_at = 0;

  // Read from an object by key, in any order, with unknown keys skipped, or from an array of
  // exactly these five values in this order: ["g","New",0,2,9] gives position 0 and 2 ideas. Both
  // numbers are integers, so swapping their lines would still read, with the two values exchanged.
  static constexpr auto describe() {
    return json::record<IdeaGroup>(
        "A group of the Ideas board, left to right by position.\n\n```json\n"
        R"({ "id": "…", "name": "Drafting", "position": 1, "ideas": 4, "createdAt": 1792000000000 })"
        "\n```",
        json::field<&IdeaGroup::id>("id", "Its id."),
        json::field<&IdeaGroup::name>("name", "Unique in its org whatever its case, 1 to 40 characters."),
        json::field<&IdeaGroup::position>("position", "Its place on the board, left to right."),
        json::field<&IdeaGroup::ideas>("ideas", "How many ideas it holds."),
        json::field<&IdeaGroup::created_at>("createdAt", "When it was made, in milliseconds."));
  }
};
QV_JSON(IdeaGroup);

// The server's answer to the group list and to a new order, left to right.
struct Groups {
  // The key is required even when there are no groups: {"groups":[]} reads and {} is refused. As
  // arrays the nesting is three deep, [[["g","New",0,2,9]]]: the answer, its list, then one group.
  std::vector<IdeaGroup> groups;

  static constexpr auto describe() {
    return json::record<Groups>("The board's groups, left to right.", json::field<&Groups::groups>("groups"));
  }
};
QV_JSON(Groups);

// The server's answer to the content tag list, in its order.
struct Tags {
  // Wrapped in an object like Groups, so the bare list of tags is not a valid answer: the array
  // form is [[["t","Hiring",1]]], with the outermost pair of brackets standing for this record.
  std::vector<ContentTag> tags;

  static constexpr auto describe() {
    return json::record<Tags>("The org's content tags.", json::field<&Tags::tags>("tags"));
  }
};
QV_JSON(Tags);

// An idea to add; it always travels with its four keys.
struct NewIdea {
  std::string body;
  // Unset is a real choice, the board's first group, and is written as null. Of the three fields
  // that may be left out, this one alone also accepts null.
  std::optional<std::string> group_id;
  // Not optional, so "no tags" has one form, the empty list. A missing key becomes [], while
  // "tagIds":null is refused.
  std::vector<std::string> tag_ids;
  std::vector<std::string> ref_ids;

  // `body` is the one required key. The defaults are filled in on reading and written out again,
  // so {"body":"x"} goes out as {"body":"x","groupId":null,"tagIds":[],"refIds":[]}. Being closed,
  // the record refuses a misspelt or foreign key such as `position` instead of dropping it
  // silently.
  static constexpr auto describe() {
    return json::record<NewIdea>(
               "An idea to add, on top of a group.\n\n```json\n"
               R"({ "body": "Why we hire slowly", "groupId": null, "tagIds": ["…"], "refIds": [] })"
               "\n```",
               json::field<&NewIdea::body>("body",
                                           "Its text, in markdown: a few words or a whole outline, up to 20,000 "
                                           "characters."),
               json::field<&NewIdea::group_id>("groupId",
                                               "The group it goes on top of (an id from list_idea_groups); none for "
                                               "the board's first.")
                   .or_default(),
               json::field<&NewIdea::tag_ids>("tagIds",
                                              "Its content tags (ids from list_content_tags), each once, at most 20.")
                   .or_default(),
               json::field<&NewIdea::ref_ids>("refIds",
                                              "The refs that go with it (ids from list_refs), each once, at most 50.")
                   .or_default())
        .closed();
  }
};
QV_JSON(NewIdea);

// A change of an idea: a field left out or null keeps what the idea has, a given list replaces the
// whole list. Only the given fields travel (see body_of).
struct IdeaChange {
  std::optional<std::string> body;
  // Three cases to keep apart: unset leaves the tags alone, [] takes them all off, and ["t"]
  // leaves the idea with t and nothing else. To add one tag, send the present ids together with
  // the new one.
  std::optional<std::vector<std::string>> tag_ids;
  std::optional<std::vector<std::string>> ref_ids;

  // The fields need no or_default: an optional member already reads a missing key as unset, so {}
  // is a valid change that alters nothing. `groupId` is refused here, as the record is closed, so
  // a move cannot pass for a change that worked.
  static constexpr auto describe() {
    return json::record<IdeaChange>(
               "A change of an idea: what is left out or null stays as it is.",
               json::field<&IdeaChange::body>("body", "Its whole new text."),
               json::field<&IdeaChange::tag_ids>("tagIds",
                                                 "All its content tags from now on; an empty list takes every tag "
                                                 "off."),
               json::field<&IdeaChange::ref_ids>("refIds",
                                                 "All the refs that go with it from now on; an empty list takes "
                                                 "every ref off."))
        .closed();
  }
};
QV_JSON(IdeaChange);

// The request body of a change: the given fields alone, in their order; {} when none is given.
json::Value body_of(const IdeaChange& change);

// What a page of ideas keeps to; each condition only when given.
struct IdeaFilter {
  // Null and a missing key both leave a condition unset, so callers may pass through whichever
  // they have.
  std::optional<std::string> group;
  std::optional<std::string> tag;
  std::optional<std::string> search;

  // Closed, because a condition that was ignored would widen the result without a word:
  // {"owner":"u"} is refused rather than read as the empty filter, which asks for every idea.
  static constexpr auto describe() {
    return json::record<IdeaFilter>(
               "What a page of ideas keeps to; an empty filter asks for every idea.",
               json::field<&IdeaFilter::group>("group", "Only this group's ideas: a group id."),
               json::field<&IdeaFilter::tag>("tag", "Only the ideas with this content tag: a tag id."),
               json::field<&IdeaFilter::search>("search",
                                                "Only the ideas holding every one of these words, whatever their "
                                                "case."))
        .closed();
  }
};
QV_JSON(IdeaFilter);

}  // namespace quorvel::core::ideas
