/*
 * Builds the router of project tools, tying each tool's name and description to a use-case of the
 * projects service. Most entries name a service method and the argument members to pass to it, so
 * the call itself needs no code here. Updating is the exception: its own coroutine first turns
 * away a change to the description, then hands over to the service. Replies are the service's own,
 * except that editing and removing shape theirs at the end of the entry.
 */
#include "mcp/projects.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/edits.hpp"
#include "mcp/limits.hpp"
#include "mcp/router.hpp"
#include "state/projects.hpp"

namespace quorvel::mcp {

namespace projects {

// One line for each argument type that the header marks with QV_JSON; a type added there needs its
// line here.
QV_JSON_DEFINE(ProjectsArgs)
QV_JSON_DEFINE(ProjectArgs)
QV_JSON_DEFINE(UpdateProjectArgs)
QV_JSON_DEFINE(EditProjectArgs)

}  // namespace projects

namespace {

using namespace projects;
namespace records = quorvel::core::issues::project;
using records::NewProject;
using records::Project;

// Looks the service up from the server's state on each call, so nothing is kept between calls.
state::Projects& projects_of(Server& server) { return server.state()->service<state::Projects>(); }

// The arguments are taken by value, so the coroutine owns them for as long as it is suspended.
Task<Project> update_project(Server& server, UpdateProjectArgs args) {
  // Tests whether the description was given, not what it holds, so a null one is refused as well.
  // This comes before the service is called, so the other parts of such a change are not saved
  // either.
  if (!args.change.description.left_out()) co_return core::fail(std::string(description_refused));
  co_return co_await projects_of(server).update_project(std::move(args.id), std::move(args.change));
}

}  // namespace

// Returns a new router on each call.
Router projects_tool_router() {
  // The descriptions are what the assistant reads, so they must agree with what the calls do. In
  // list_projects the limit falls back to page_default when left out. add_project passes its whole
  // argument object on as a NewProject, while get_project and remove_project both take just an id.
  // Removing answers as Removed, which tells a project taken away from one that wasn't there, so a
  // second removal is no error.
  return Router{
      tool("list_projects",
           "A page of the org's projects, larger outcomes some of its issues belong to, by status (backlog, planned, "
           "in-progress, then the closed: completed, canceled), then name: each with its summary, brief (markdown), "
           "priority, lead (a user id from list_org_members), start and target days, and how far its issues are "
           "(`issues`: done of all but the canceled). Keep to `statuses`. Its issues are list_issues with `project` "
           "set to its id. Page with `cursor` set to the previous page's `next` (null after the last page).",
           call<&state::Projects::projects, &ProjectsArgs::statuses, &ProjectsArgs::cursor,
                or_else<&ProjectsArgs::limit, page_default>>),
      tool("get_project", "One of the org's projects, by its id.", call<&state::Projects::project, &ProjectArgs::id>),
      tool("add_project",
           "Adds a project, a larger outcome issues can belong to, made by the user: a one-line `name` (unique in the "
           "org), a one-line `summary`, a `description` (its brief, markdown), a `status` (planned when left out), a "
           "`priority`, a `leadId` (a user id from list_org_members), and `startOn` / `targetOn` days (\"2026-11-02\"; "
           "the end never before the start). Put issues in it with add_issue or update_issue's `projectId`. Returns "
           "the project.",
           call<&state::Projects::add_project, whole<NewProject>>),
      tool("update_project",
           "Changes a project: its `name`, `summary`, `status`, `priority`, `leadId`, `startOn` or `targetOn`, each "
           "given in place of what it had, each left out kept; null takes off a summary, a lead or a day. Its "
           "description is changed with edit_project, never here. Returns the project.",
           &update_project),
      tool("edit_project",
           "Edits a project's description (its brief, in markdown), as a file is edited: each of `edits` names a piece "
           "of it exactly as it stands now (`old`, read with get_project; with enough around it to stand only once, or "
           "`all` for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give only "
           "what changes, never the description again. To write one where there is none, a single edit with an empty "
           "`old`. A piece not there, or there more than once, is refused and nothing changes. Returns the changes "
           "made.",
           call<&state::Projects::edit_project, &EditProjectArgs::id, &EditProjectArgs::edits>, then<&edited_answer>),
      tool("remove_project",
           "Removes a project; its issues stay, belonging to none. To give up on it, set its status to canceled "
           "instead. Only when the user asks to delete it.",
           call<&state::Projects::remove_project, &ProjectArgs::id>, as<Removed>),
  };
}

}  // namespace quorvel::mcp
