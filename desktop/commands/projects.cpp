/*
 * Binds the project commands by name to the code that answers them. Four go straight to methods of
 * the projects service; the list goes through a local function instead, so a caller chooses the
 * statuses and the start but not the page size.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/projects.hpp"

namespace quorvel::commands {

namespace {

using state::Projects;

// The page's list always asks for a page of the same size.
Task<Projects::ProjectPage> projects_page(AppState& state, std::vector<Projects::ProjectStatus> statuses,
                                          std::optional<std::string> from) {
  return state.service<state::Projects>().projects(std::move(statuses), std::move(from), Projects::page_size);
}

}  // namespace

void register_projects_commands(Registry& r) {
  r.add<"projects">(&projects_page);
  r.add<"project">(&Projects::project);
  r.add<"add_project">(&Projects::add_project);
  r.add<"update_project">(&Projects::update_project);
  r.add<"remove_project">(&Projects::remove_project);
}

}  // namespace quorvel::commands
