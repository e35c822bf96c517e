/*
 * Builds the router through which the assistant lists, reads, adds, changes and removes issues,
 * their comments and their labels. A tool pairs a name and a prose description with a handler, and
 * most handlers are made by `call`, which ties a method of the issues service to the members of an
 * argument record, in the order they are listed. Updating an issue goes through a function of its
 * own, because one part of the change has to be turned away before the service is asked. Wrappers
 * such as `as` and `then` shape what a service method gives into the tool's answer. Nothing is
 * kept here between calls: the service is reached through the server passed in.
 */
#include "mcp/issues.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/edits.hpp"
#include "mcp/limits.hpp"
#include "mcp/router.hpp"
#include "state/issues.hpp"

namespace quorvel::mcp {

namespace issues {

// These are the definitions for the records that the header declares with QV_JSON, in the same
// namespace and the same order. A record added there needs its line here too. NewIssue has none,
// since it is a record of the core that add_issue reads whole.
QV_JSON_DEFINE(IssuesArgs)
QV_JSON_DEFINE(IssueArgs)
QV_JSON_DEFINE(UpdateIssueArgs)
QV_JSON_DEFINE(EditIssueArgs)
QV_JSON_DEFINE(CommentsArgs)
QV_JSON_DEFINE(CommentArgs)
QV_JSON_DEFINE(EditCommentArgs)
QV_JSON_DEFINE(CommentIdArgs)
QV_JSON_DEFINE(LabelNameArgs)
QV_JSON_DEFINE(RenameLabelArgs)
QV_JSON_DEFINE(LabelArgs)
QV_JSON_DEFINE(IssueLabels)

}  // namespace issues

namespace {

using namespace issues;
namespace records = quorvel::core::issues;
using records::issue::Issue;
using records::issue::NewIssue;

// Gives a reference to the service the server's state holds, not a copy, so a change made through
// it works on that same object. The reference must not be kept beyond the state it comes from.
state::Issues& issues_of(Server& server) { return server.state()->service<state::Issues>(); }

// Written by hand where the other tools use `call`, since a check comes before the service. The
// arguments are taken by value, so they live in the coroutine's own frame while it waits; the
// server is a reference, and must outlive the task.
Task<Issue> update_issue(Server& server, UpdateIssueArgs args) {
  // Whether the key was given is what counts, not its value: a description of null or "" is
  // refused like any text. The whole change is refused with it, so
  // {"title":"T","description":"","status":"done"} sets neither the title nor the status. The
  // sentence is a string_view constant, hence the std::string made for the error.
  if (!args.change.description.left_out()) co_return core::fail(std::string(description_refused));
  // The two moves take different members of `args`, and nothing reads it afterwards.
  co_return co_await issues_of(server).update_issue(std::move(args.issue), std::move(args.change));
}

}  // namespace

// Builds a new router at each call. The descriptions are part of the tools' behaviour, being what
// the assistant goes by to pick a tool and fill in its arguments, and the golden listing in the
// tests pins them word for word. A tool added here must also be findable in the general and the
// extension router, which the tests check by name.
Router issues_tool_router() {
  // The members named in a `call` must follow the order of the method's parameters, whatever order
  // the JSON keys come in. `or_else` fills in a limit that was left out or null, so list_issues
  // with no arguments asks for 50. `whole` passes the record itself instead of its members.
  // `as<Removed>` makes the answer {"removed":true} or {"removed":false}, so removing what is
  // already gone is an answer and not a failure. list_issue_labels names no argument record, so
  // its schema has no properties and stray keys are ignored.
  return Router{
      tool("list_issues",
           "A page of the org's issues, its pieces of work, by status (backlog, todo, in-progress, in-review, then the "
           "closed: done, canceled), then priority (urgent, high, medium, low, none), then newest first: each with its "
           "number (#42), title, description (markdown), status, priority, assignee (a user id from list_org_members, "
           "or null), due day, labels, its `parent` (the issue it is a step of, or null), its `project` (or null), the "
           "`ideas` it carries out, its `subIssues` progress (done of all but the canceled), who made it, and when it "
           "started and completed. Keep to `statuses` (the backlog is [\"backlog\"]; what is open is backlog, todo, "
           "in-progress and in-review), `priorities`, an `assignee` (\"me\" for the user, \"none\" for no one's, or a "
           "user id), a `label`, a `parent` (\"12\" for #12's sub-issues, \"none\" for the top-level issues), a "
           "`project` (an id from list_projects, \"none\" for those of no project), or the issues holding every word "
           "of `search`. \"What's on my plate\" is assignee \"me\" with the open statuses. Page with `cursor` set to "
           "the previous page's `next` (null after the last page).",
           call<&state::Issues::issues, &IssuesArgs::filter, &IssuesArgs::cursor,
                or_else<&IssuesArgs::limit, page_default>>),
      tool("get_issue", "One of the org's issues, by its id or its number (\"42\" for #42).",
           call<&state::Issues::issue, &IssueArgs::issue>),
      tool("add_issue",
           "Adds an issue, a piece of work for the org, made by the user and numbered the org's next (#42): a one-line "
           "`title` (what is to be done), a `description` in markdown (what it takes), a `status` (the backlog when "
           "left out), a `priority` (none when left out), an `assigneeId` (who does it: a user id from "
           "list_org_members; for a name, match it to a member's email, and ask when unsure), a `dueOn` day "
           "(\"2026-11-02\"), its `labelIds` (from list_issue_labels), a `projectId` (from list_projects) for the "
           "project it belongs to, its `ideaIds` (from list_ideas: the ideas it carries out, so the Ideas board shows "
           "who is on them), and a `parentId` (\"12\" for #12) to make it a sub-issue, a step of a larger one: break a "
           "large issue into its steps this way, one add_issue each. Returns the issue.",
           call<&state::Issues::add_issue, whole<NewIssue>>),
      tool("update_issue",
           "Changes an issue (by its id or its number, \"42\" for #42): its `title`, `status` (moving it to done or "
           "canceled closes it; back to an open status reopens it), `priority`, `assigneeId`, `dueOn`, all its "
           "`labelIds`, all its `ideaIds` (the ideas it carries out; to link one more, give those it has with it), its "
           "`projectId`, or its `parentId` (the issue it is a step of: never one of its own sub-issues, at most 5 "
           "levels deep), each given in place of what it had, each left out kept; null takes off an assignee, a due "
           "day, a project or a parent. Its description is changed with edit_issue, never here. Returns the issue.",
           &update_issue),
      tool("edit_issue",
           "Edits an issue's description (by its id or its number, \"42\" for #42), as a file is edited: each of "
           "`edits` names a piece of the description exactly as it stands now (`old`, read with get_issue; with enough "
           "around it to stand only once, or `all` for every place) and what goes in its place (`new`; empty to take "
           "it out), made in turn. Give only what changes, never the description again. To write one where there is "
           "none, a single edit with an empty `old`. A piece not there, or there more than once, is refused and "
           "nothing changes: read it again and give it exactly. Returns the changes made.",
           call<&state::Issues::edit_issue, &EditIssueArgs::issue, &EditIssueArgs::edits>, then<&edited_answer>),
      tool("remove_issue",
           "Removes an issue (by its id or its number); its number is never given again. To give up on one, set its "
           "status to canceled instead. Only when the user asks to delete it.",
           call<&state::Issues::remove_issue, &IssueArgs::issue>, as<Removed>),
      tool("list_issue_comments",
           "A page of the threads on an issue (by its id or its number, \"42\" for #42), oldest first: each comment "
           "opening one with its `replies`, oldest first, each with its text (markdown), who wrote it (a user id from "
           "list_org_members) and when (`updatedAt` past `createdAt` once edited). Page with `cursor` set to the "
           "previous page's `next` (null after the last page).",
           call<&state::Issues::issue_comments, &CommentsArgs::issue, &CommentsArgs::cursor,
                or_else<&CommentsArgs::limit, page_default>>),
      tool("comment_on_issue",
           "Comments on an issue (by its id or its number), as the user, in markdown: the work's discussion, a "
           "question, an update. Opens a thread, or replies in one with `replyTo` (the id of the comment opening it). "
           "Only what the user asks you to say, in their voice. Returns the comment.",
           call<&state::Issues::comment_on_issue, &CommentArgs::issue, &CommentArgs::body, &CommentArgs::reply_to>),
      tool("update_issue_comment",
           "Puts a new text in place of one of the user's own comments (only its writer edits a comment). Returns the "
           "comment.",
           call<&state::Issues::edit_issue_comment, &EditCommentArgs::id, &EditCommentArgs::body>),
      tool("remove_issue_comment",
           "Removes a comment: the user's own, or anyone's for an org's admin. Only when the user asks.",
           call<&state::Issues::remove_issue_comment, &CommentIdArgs::id>, as<Removed>),
      tool("list_issue_labels",
           "The org's issue labels, by name: its names for kinds of issues (\"Bug\", \"Design\"), apart from the leads' "
           "tags (list_tags) and the content tags (list_content_tags).",
           call<&state::Issues::issue_labels>, as<IssueLabels>),
      tool("add_issue_label", "Adds an issue label. Returns the label.",
           call<&state::Issues::add_issue_label, &LabelNameArgs::name>),
      tool("rename_issue_label", "Renames an issue label. Returns the label.",
           call<&state::Issues::rename_issue_label, &RenameLabelArgs::id, &RenameLabelArgs::name>),
      tool("remove_issue_label", "Removes an issue label, and takes it off every issue that has it. Only when the user asks.",
           call<&state::Issues::remove_issue_label, &LabelArgs::id>, as<Removed>),
  };
}

}  // namespace quorvel::mcp
