/*
 * Builds the router of the tools for the Ideas board: ideas, the comments on them, the board's
 * groups and the content tags. A tool's arguments are read into a record, passed to a method of
 * state::Ideas, and the result is answered as it is or put in an answer record. Most tools do this
 * through a call<> binding. list_ideas and update_idea have coroutines of their own, because they
 * first gather several arguments into the one record their method takes.
 */
#include "mcp/content.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/edits.hpp"
#include "mcp/router.hpp"
#include "state/ideas.hpp"

namespace quorvel::mcp {

namespace content {

// Some of these records serve several tools: IdArgs, NameArgs and RenameArgs are shared by the
// group tools and the content tag tools, so changing a field or its description changes both sets.
// IdeaGroups and ContentTags are answers: they give the lists of groups and tags a named key.
// NewIdea, which add_idea reads whole, comes from the core namespace and is not among them.
QV_JSON_DEFINE(IdeasArgs)
QV_JSON_DEFINE(IdeaArgs)
QV_JSON_DEFINE(UpdateIdeaArgs)
QV_JSON_DEFINE(EditIdeaArgs)
QV_JSON_DEFINE(MoveIdeaArgs)
QV_JSON_DEFINE(IdeaCommentsArgs)
QV_JSON_DEFINE(IdeaCommentArgs)
QV_JSON_DEFINE(EditIdeaCommentArgs)
QV_JSON_DEFINE(IdeaCommentIdArgs)
QV_JSON_DEFINE(IdArgs)
QV_JSON_DEFINE(NameArgs)
QV_JSON_DEFINE(RenameArgs)
QV_JSON_DEFINE(OrderArgs)
QV_JSON_DEFINE(IdeaGroups)
QV_JSON_DEFINE(ContentTags)

}  // namespace content

namespace {

using namespace content;
namespace records = quorvel::core::ideas;
using quorvel::core::ideas::NewIdea;

// Looks the service up through the server's state at each call and keeps nothing between calls.
// The two coroutines below use it; the call<> bindings name the methods of state::Ideas directly.
state::Ideas& ideas_of(Server& server) { return server.state()->service<state::Ideas>(); }

// The tool takes `group`, `tag` and `search` beside `cursor` and `limit`, while state::Ideas wants
// the first three as one filter, which is why a plain call<> binding does not fit. The arguments
// are taken by value, so the coroutine owns them for as long as it is suspended.
Task<records::IdeaPage> list_ideas(Server& server, IdeasArgs args) {
  // Filled by position, so the order here must follow IdeaFilter's own: group, tag, search. A
  // reordering there has to be repeated here.
  records::IdeaFilter filter{std::move(args.group), std::move(args.tag), std::move(args.search)};
  // The default applies when no limit was given; a limit of 0 is a value and is passed on as 0.
  // list_idea_comments gets the same default through or_else.
  co_return co_await ideas_of(server).ideas(std::move(filter), std::move(args.cursor), args.limit.value_or(page_default));
}

// Changes the tags and refs of an idea and leaves its text alone, which goes through edit_idea.
// The id says which idea is meant and stays outside the change, so the two are passed separately.
Task<records::Idea> update_idea(Server& server, UpdateIdeaArgs args) {
  // The fields are handed on just as they were read, with no default put in: the tool promises
  // that a list left out keeps what the idea had, while one that is given replaces it, and filling
  // in an empty list here would blur the two. Naming the fields keeps this right if IdeaChange
  // gains others, which then take their own defaults.
  records::IdeaChange change{.tag_ids = std::move(args.tag_ids), .ref_ids = std::move(args.ref_ids)};
  co_return co_await ideas_of(server).update_idea(std::move(args.id), std::move(change));
}

}  // namespace

// Builds a new Router at each call. The member pointers in a call<> follow the order of the
// method's parameters, as in move_idea, which passes the id, the group and then the index. A
// binding with no member pointers, such as that of list_idea_groups, calls its method without
// arguments. edit_idea adds then<>, which passes the method's result through edited_answer to make
// the answer.
Router content_tool_router() {
  // The descriptions are what the assistant goes by, and they send it from tool to tool by name.
  // Some of those named, such as list_refs, add_issue and list_org_members, are not in this
  // router, so renaming a tool elsewhere means searching these texts as well. as<Removed> gives
  // the four removals one form of answer.
  return Router{
      tool("list_ideas",
           "A page of the org's ideas, what its members mean to write about, in the Ideas board's order (by group "
           "left to right, then top to bottom): each with its text (markdown), group, place in it, who wrote it, its "
           "content tags, the refs that go with it (refIds; read them with list_refs) and the issues that carry it "
           "out (`issues`: number, title, status and assignee, so who is on it; link one with add_issue or "
           "update_issue's `ideaIds`). Keep to a `group`, a `tag`, or the ideas holding every word of `search`. Page "
           "with `cursor` set to the previous page's `next` (null after the last page).",
           &list_ideas),
      tool("get_idea", "One of the org's ideas, by its id.", call<&state::Ideas::idea, &IdeaArgs::id>),
      tool("add_idea",
           "Adds an idea to the org's Ideas board, on top of a group (the board's first when none is given), written "
           "by the user: a few words or a whole outline in markdown, up to 20,000 characters, with its content tags "
           "and the refs it comes from, each once. Returns the idea. For anything worth writing about later: the "
           "user's own thought, or one drawn from a ref or a lead's activity.",
           call<&state::Ideas::add_idea, whole<NewIdea>>),
      tool("update_idea",
           "Changes an idea's content tags, or the refs that go with it, all of each given in place of what it had, "
           "each left out kept. Its text is changed with edit_idea, never here. Returns the idea.",
           &update_idea),
      tool("edit_idea",
           "Edits an idea's text (markdown), as a file is edited: each of `edits` names a piece of it exactly as it "
           "stands now (`old`, read with get_idea; with enough around it to stand only once, or `all` for every "
           "place) and what goes in its place (`new`; empty to take it out), made in turn. Give only what changes, "
           "never the text again. A piece not there, or there more than once, is refused and nothing changes: read "
           "it again and give it exactly. Returns the changes made.",
           call<&state::Ideas::edit_idea, &EditIdeaArgs::id, &EditIdeaArgs::edits>, then<&edited_answer>),
      tool("move_idea",
           "Moves an idea on the board: into a group (its own or another) at `index` from the group's top, 0 the "
           "top, past the bottom the bottom. Returns the idea.",
           call<&state::Ideas::move_idea, &MoveIdeaArgs::id, &MoveIdeaArgs::group_id, &MoveIdeaArgs::index>),
      tool("remove_idea", "Removes an idea from the board. Only when the user asks.",
           call<&state::Ideas::remove_idea, &IdeaArgs::id>, as<Removed>),
      tool("list_idea_comments",
           "A page of the threads on an idea, oldest first: each comment opening one with its `replies`, oldest "
           "first, each with its text (markdown), who wrote it (a user id from list_org_members) and when "
           "(`updatedAt` past `createdAt` once edited). The members' discussion of what to write. Page with "
           "`cursor` set to the previous page's `next` (null after the last page).",
           call<&state::Ideas::idea_comments, &IdeaCommentsArgs::idea, &IdeaCommentsArgs::cursor,
                or_else<&IdeaCommentsArgs::limit, page_default>>),
      tool("comment_on_idea",
           "Comments on an idea, as the user, in markdown: feedback on it, a question, what to change. Opens a "
           "thread, or replies in one with `replyTo` (the id of the comment opening it). Only what the user asks you "
           "to say, in their voice. Returns the comment.",
           call<&state::Ideas::comment_on_idea, &IdeaCommentArgs::idea, &IdeaCommentArgs::body,
                &IdeaCommentArgs::reply_to>),
      tool("update_idea_comment",
           "Puts a new text in place of one of the user's own comments on an idea (only its writer edits a "
           "comment). Returns the comment.",
           call<&state::Ideas::edit_idea_comment, &EditIdeaCommentArgs::id, &EditIdeaCommentArgs::body>),
      tool("remove_idea_comment",
           "Removes a comment on an idea, a thread's opener taking its replies: the user's own, or anyone's for an "
           "org's admin. Only when the user asks.",
           call<&state::Ideas::remove_idea_comment, &IdeaCommentIdArgs::id>, as<Removed>),
      tool("list_idea_groups",
           "The Ideas board's groups, left to right, each with how many ideas it holds: \"New\", \"Drafting\" and "
           "\"Ready\" for an org that has changed none.",
           call<&state::Ideas::idea_groups>, as<IdeaGroups>),
      tool("add_idea_group", "Adds a group on the right of the Ideas board. Returns the group.",
           call<&state::Ideas::add_idea_group, &NameArgs::name>),
      tool("rename_idea_group", "Renames a group of the Ideas board. Returns the group.",
           call<&state::Ideas::rename_idea_group, &RenameArgs::id, &RenameArgs::name>),
      tool("reorder_idea_groups",
           "Orders the Ideas board's groups, left to right, as `ids`: every group, each once. Returns the groups, as "
           "ordered.",
           call<&state::Ideas::order_idea_groups, &OrderArgs::ids>, as<IdeaGroups>),
      tool("remove_idea_group",
           "Removes a group from the Ideas board; its ideas go to the bottom of the first group left, in their "
           "order. The board keeps at least one group. Only when the user asks.",
           call<&state::Ideas::remove_idea_group, &IdArgs::id>, as<Removed>),
      tool("list_content_tags",
           "The org's content tags, by name: its own tags for its ideas (and in time its refs, assets and posts), "
           "apart from the activity tags of list_tags.",
           call<&state::Ideas::content_tags>, as<ContentTags>),
      tool("add_content_tag", "Adds a content tag. Returns the tag.",
           call<&state::Ideas::add_content_tag, &NameArgs::name>),
      tool("rename_content_tag", "Renames a content tag. Returns the tag.",
           call<&state::Ideas::rename_content_tag, &RenameArgs::id, &RenameArgs::name>),
      tool("remove_content_tag",
           "Removes a content tag, and takes it off every idea that has it. Only when the user asks.",
           call<&state::Ideas::remove_content_tag, &IdArgs::id>, as<Removed>),
  };
}

}  // namespace quorvel::mcp
