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

struct ContentTag {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;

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

struct LinkedIssue {
  std::string id;
  std::int64_t number = 0;
  std::string title;
  issues::status::Status status{};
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

struct Idea {
  std::string id;
  std::string group_id;
  std::int64_t position = 0;
  std::string body;
  std::string created_by;
  std::vector<ContentTag> tags;
  std::vector<std::string> ref_ids;
  std::vector<LinkedIssue> issues;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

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
  std::optional<std::string> next;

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
  std::optional<std::string> parent_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::vector<IdeaComment> replies;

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

}  // namespace quorvel::core::ideas
