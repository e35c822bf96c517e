/*
 * Models a discussion with one recursive record: an IssueComment holds its replies as further
 * IssueComments, and an IssueCommentPage holds a run of threads with the cursor of the next. The
 * struct could nest deeper than one level, so that limit is kept by the data and not by the type.
 * The describe() functions give the JSON names and let the replies be missing from input.
 */
#pragma once
// Comments on an issue. Threads are one level deep: a comment opens a thread, or replies to the
// comment that opens one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::issues::comment {

struct IssueComment {
  std::string id;
  std::string issue_id;
  // Empty on an opener and set on a reply, which is how to tell them apart: an opener nobody
  // answered has the same empty replies as a reply.
  std::optional<std::string> parent_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // A vector may name its own still incomplete type since C++17; a std::optional or a plain member
  // could not. With or_default() below, input without the list reads as an empty one instead of
  // failing.
  std::vector<IssueComment> replies;

  static constexpr auto describe() {
    return json::record<IssueComment>(
        "A comment on an issue, with the replies to it when it opens a thread. In JSON:\n\n```json\n"
        "{\n"
        R"(  "id": "c1", "issueId": "i1", "parentId": null,)" "\n"
        R"(  "body": "Looks good — one thing:\n\n- the second paragraph runs long",)" "\n"
        R"(  "createdBy": "<user>", "createdAt": 1792000000000, "updatedAt": 1792000000000,)" "\n"
        R"(  "replies": [)" "\n"
        R"(    { "id": "c2", "issueId": "i1", "parentId": "c1", "body": "Fixed.", "createdBy": "<user>",)" "\n"
        R"(      "createdAt": 1792000600000, "updatedAt": 1792000600000, "replies": [] })" "\n"
        "  ]\n"
        "}\n```",
        json::field<&IssueComment::id>("id"), json::field<&IssueComment::issue_id>("issueId"),
        json::field<&IssueComment::parent_id>(
            "parentId", "The comment it replies to, which opens its thread; `None` for one that opens a thread."),
        json::field<&IssueComment::body>("body", "Markdown, 1 to 10,000 characters."),
        json::field<&IssueComment::created_by>("createdBy", "The member who wrote it, the only one who edits it."),
        json::field<&IssueComment::created_at>("createdAt"),
        json::field<&IssueComment::updated_at>("updatedAt", "Past `created_at` once it was edited."),
        json::field<&IssueComment::replies>("replies",
                                            "The replies to it, oldest first; always empty on a reply. Missing from a "
                                            "stored row:\nthe API fills it in for a page of threads.")
            .or_default());
  }
};
QV_JSON(IssueComment);

// One page of an issue's threads, oldest first, each opener with its replies.
struct IssueCommentPage {
  // Openers only: replies sit inside their opener, so the size is a number of threads, not of
  // comments.
  std::vector<IssueComment> comments;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<IssueCommentPage>(
        "A page of an issue's threads, oldest first, each opener with its replies.",
        json::field<&IssueCommentPage::comments>("comments"),
        json::field<&IssueCommentPage::next>("next",
                                             "Where the next page starts: pass it as `cursor`; none after the last."));
  }
};
QV_JSON(IssueCommentPage);

}  // namespace quorvel::core::issues::comment
