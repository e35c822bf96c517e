/*
 * Holds the records that the tools' JSON arguments are read into, the record the label list is
 * answered with, and the texts they share. A record's describe() names its JSON keys, gives their
 * help text and marks those that may be left out, so that reading the arguments and showing the
 * tool's schema rest on one description. The argument records are closed, which makes a misspelt
 * key a refusal instead of something silently dropped. The members are then handed to the issues
 * service by the router built in issues.cpp.
 */
#pragma once
// The issue tools: how the assistant reads and changes the org's issues, their comment threads and
// the issue labels, each through the same use-case of the issues service as the page's commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edits.hpp"
#include "core/issues/label.hpp"
#include "core/issues/requests.hpp"
#include "core/json/record.hpp"

namespace quorvel::mcp {

// Enough to declare a function returning a Router; a file that calls issues_tool_router() must
// include mcp/router.hpp for the full type.
class Router;

namespace issues {

namespace json = quorvel::core::json;
using quorvel::core::issues::issue::IssueChange;
using quorvel::core::issues::issue::IssueFilter;
using quorvel::core::issues::label::IssueLabel;

// Shared by five argument records, so a change of wording shows in the schema of every tool that
// takes an issue. The key is read as a string in all of them: "42" is taken, the number 42 is
// refused.
inline constexpr std::string_view issue_key = R"(The issue's id (from list_issues) or its number: "42" for #42.)";
inline constexpr std::string_view comment_id = "The comment's id, from list_issue_comments.";
inline constexpr std::string_view label_id = "The label's id, from list_issue_labels.";
inline constexpr std::string_view previous_next = "The previous page's `next`, for the page after it.";
inline constexpr std::string_view description_changes = "The changes to its description, made in turn.";
inline constexpr std::string_view what_changes = "What changes; each part left out stays.";

// The sentence of an update that names the description, which only edit_issue changes.
inline constexpr std::string_view description_refused =
    "An issue's description is changed with edit_issue: give only the pieces that change.";

// Every key may be left out: the whole filter reads as the empty one, selecting every issue, but a
// filter given as null is refused.
struct IssuesArgs {
  IssueFilter filter;
  // Left out and null both mean the first page. An empty string is still a cursor, and is sent on
  // as one.
  std::optional<std::string> cursor;
  // Reading refuses what the type can't hold: -1, 2.5 and 4294967296 fail. What fits but is out of
  // range is not refused but brought into it on the way to the server: 0 is sent as 1, and 101 as
  // 100.
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    // Every key has or_default(), so {} reads and the schema lists nothing as required. closed()
    // refuses {"offset":50}, naming the three keys there are.
    return json::record<IssuesArgs>(
               "", json::field<&IssuesArgs::filter>("filter", "Which issues; all when left out.").or_default(),
               json::field<&IssuesArgs::cursor>("cursor", previous_next).or_default(),
               json::field<&IssuesArgs::limit>("limit", "How many issues, 1 to 100; 50 when not given.").or_default())
        .closed();
  }
};
// Stands after the record because describe() must be complete by then; the matching QV_JSON_DEFINE
// is in issues.cpp.
QV_JSON(IssuesArgs);

// Serves both get_issue and remove_issue, so a key added for one appears in the other.
struct IssueArgs {
  std::string issue;
  static constexpr auto describe() {
    return json::record<IssueArgs>("", json::field<&IssueArgs::issue>("issue", issue_key)).closed();
  }
};
QV_JSON(IssueArgs);

struct UpdateIssueArgs {
  std::string issue;
  // Required, though it may be empty: {"issue":"42"} alone is refused, while a `change` of {} is
  // sent as an empty PUT. It can also carry a description, which its schema doesn't list and
  // update_issue turns away.
  IssueChange change;
  static constexpr auto describe() {
    return json::record<UpdateIssueArgs>("", json::field<&UpdateIssueArgs::issue>("issue", issue_key),
                                         json::field<&UpdateIssueArgs::change>("change", what_changes))
        .closed();
  }
};
QV_JSON(UpdateIssueArgs);

struct EditIssueArgs {
  std::string issue;
  // Order matters, since a later edit works on what the earlier ones left. An empty list reads,
  // and writes the description back as it was.
  std::vector<core::edits::Edit> edits;
  static constexpr auto describe() {
    return json::record<EditIssueArgs>("", json::field<&EditIssueArgs::issue>("issue", issue_key),
                                       json::field<&EditIssueArgs::edits>("edits", description_changes))
        .closed();
  }
};
QV_JSON(EditIssueArgs);

// The issue is the one required key here; cursor and limit follow the same rules as in IssuesArgs.
struct CommentsArgs {
  std::string issue;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<CommentsArgs>(
               "", json::field<&CommentsArgs::issue>("issue", issue_key),
               json::field<&CommentsArgs::cursor>("cursor", previous_next).or_default(),
               json::field<&CommentsArgs::limit>("limit", "How many comments, 1 to 100; 50 when not given.")
                   .or_default())
        .closed();
  }
};
QV_JSON(CommentsArgs);

struct CommentArgs {
  std::string issue;
  std::string body;
  // Empty opens a new thread, and is sent to the server as an explicit null.
  std::optional<std::string> reply_to;
  static constexpr auto describe() {
    return json::record<CommentArgs>(
               "", json::field<&CommentArgs::issue>("issue", issue_key),
               json::field<&CommentArgs::body>("body", "What to say, in markdown, 1 to 10,000 characters."),
               json::field<&CommentArgs::reply_to>(
                   "replyTo",
                   "The comment this replies to, by its id from list_issue_comments: one opening a thread on\n"
                   "the same issue (not a reply). Leave it out to open a thread of its own.")
                   .or_default())
        .closed();
  }
};
QV_JSON(CommentArgs);

// The comment's id is enough to find it, so no issue is asked for.
struct EditCommentArgs {
  std::string id;
  std::string body;
  static constexpr auto describe() {
    return json::record<EditCommentArgs>("", json::field<&EditCommentArgs::id>("id", comment_id),
                                         json::field<&EditCommentArgs::body>("body", "Its new text, in markdown."))
        .closed();
  }
};
QV_JSON(EditCommentArgs);

struct CommentIdArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<CommentIdArgs>("", json::field<&CommentIdArgs::id>("id", comment_id)).closed();
  }
};
QV_JSON(CommentIdArgs);

// The length and uniqueness in the help text are not checked while reading: "" and " Bug " go to
// the server as typed, and the server's refusal comes back as the failure.
struct LabelNameArgs {
  std::string name;
  static constexpr auto describe() {
    return json::record<LabelNameArgs>(
               "",
               json::field<&LabelNameArgs::name>("name", "Its name: 1 to 40 characters, unique in the org whatever its case."))
        .closed();
  }
};
QV_JSON(LabelNameArgs);

struct RenameLabelArgs {
  std::string id;
  std::string name;
  static constexpr auto describe() {
    return json::record<RenameLabelArgs>(
               "", json::field<&RenameLabelArgs::id>("id", label_id),
               json::field<&RenameLabelArgs::name>(
                   "name", "Its new name: 1 to 40 characters, unique in the org whatever its case."))
        .closed();
  }
};
QV_JSON(RenameLabelArgs);

// The same shape as CommentIdArgs, kept apart so that the help text points to the list the id
// comes from.
struct LabelArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<LabelArgs>("", json::field<&LabelArgs::id>("id", label_id)).closed();
  }
};
QV_JSON(LabelArgs);

// An answer, not arguments. The list sits under a key because a structured answer is a JSON
// object; with no labels it is {"labels":[]}. It isn't closed, so its schema doesn't forbid
// further keys.
struct IssueLabels {
  std::vector<IssueLabel> labels;
  static constexpr auto describe() {
    return json::record<IssueLabels>("The org's issue labels, as list_issue_labels returns them.",
                                     json::field<&IssueLabels::labels>("labels"));
  }
};
QV_JSON(IssueLabels);

}  // namespace issues

// The issue tools' catalogue.
Router issues_tool_router();

}  // namespace quorvel::mcp
