/*
 * Ties command names to member functions of the state services: repository_content goes to Diffs,
 * the others to Github. The strings are what callers use, so renaming one here breaks every call
 * made by the old name.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/diffs.hpp"
#include "state/github.hpp"

namespace quorvel::commands {

void register_github_commands(Registry& r) {
  r.add<"repositories">(&state::Github::repositories);
  r.add<"add_repository">(&state::Github::add_repository);
  r.add<"update_repository">(&state::Github::update_repository);
  r.add<"remove_repository">(&state::Github::remove_repository);
  r.add<"set_github_token">(&state::Github::set_github_token);
  r.add<"repository_layers">(&state::Github::repository_layers);
  r.add<"set_repository_layers">(&state::Github::set_repository_layers);
  r.add<"repository_content">(&state::Diffs::repository_content);
}

}  // namespace quorvel::commands
