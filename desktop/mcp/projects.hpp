/*
 * Declares the argument types of the project tools and the function that makes their router. Each
 * type describes its own JSON members in describe(), giving the name, the help text and whether it
 * may be left out, and that one description serves both for reading a call and for the schema
 * shown to the assistant. All of them are closed, so a member with an unknown name is refused and
 * not ignored.
 */
#pragma once
// The project tools: how the assistant reads and changes the org's projects, through the same
// use-cases of the issues service as the page's project commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edits.hpp"
#include "core/issues/project.hpp"
#include "core/issues/requests.hpp"
#include "core/json/record.hpp"

namespace quorvel::mcp {

// Declared only: a function may name an incomplete return type, but code that calls
// projects_tool_router needs mcp/router.hpp.
class Router;

namespace projects {

namespace json = quorvel::core::json;
using quorvel::core::issues::project::ProjectChange;
using quorvel::core::issues::project::ProjectStatus;

inline constexpr std::string_view project_id = "The project's id, from list_projects.";

// The sentence of an update that names the description, which only edit_project changes.
inline constexpr std::string_view description_refused =
    "A project's description is changed with edit_project: give only the pieces that change.";

// Every member may be left out. Null is accepted for `cursor` and `limit`, which are optional, but
// not for `statuses`, which is a plain list.
struct ProjectsArgs {
  std::vector<ProjectStatus> statuses;
  std::optional<std::string> cursor;
  // Values outside 32 bits, such as -1 or 4294967296, fail to read. Those that do read are brought
  // into range later: 0 is sent as 1, and 500 as 100.
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<ProjectsArgs>(
               "",
               json::field<&ProjectsArgs::statuses>("statuses",
                                                    "Only those of one of these statuses; all when empty or left out.")
                   .or_default(),
               json::field<&ProjectsArgs::cursor>("cursor", "The previous page's `next`, for the page after it.")
                   .or_default(),
               json::field<&ProjectsArgs::limit>("limit", "How many projects, 1 to 100; 50 when not given.")
                   .or_default())
        .closed();
  }
};
QV_JSON(ProjectsArgs);

// Shared by get_project and remove_project, so the two have the same schema.
struct ProjectArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<ProjectArgs>("", json::field<&ProjectArgs::id>("id", project_id)).closed();
  }
};
QV_JSON(ProjectArgs);

// The change sits in its own object, apart from the id, so the id is never taken for something to
// change.
struct UpdateProjectArgs {
  std::string id;
  ProjectChange change;
  static constexpr auto describe() {
    return json::record<UpdateProjectArgs>(
               "", json::field<&UpdateProjectArgs::id>("id", project_id),
               json::field<&UpdateProjectArgs::change>("change", "What changes; each part left out stays."))
        .closed();
  }
};
QV_JSON(UpdateProjectArgs);

// Both members are required, though the list of edits may be empty.
struct EditProjectArgs {
  std::string id;
  std::vector<core::edits::Edit> edits;
  static constexpr auto describe() {
    return json::record<EditProjectArgs>(
               "", json::field<&EditProjectArgs::id>("id", "The project's id (from list_projects)."),
               json::field<&EditProjectArgs::edits>("edits", "The changes to its description, made in turn."))
        .closed();
  }
};
QV_JSON(EditProjectArgs);

}  // namespace projects

// The project tools' catalogue.
Router projects_tool_router();

}  // namespace quorvel::mcp
