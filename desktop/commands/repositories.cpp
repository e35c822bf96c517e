/*
 * Binds the repository command names to the member functions of the state classes that answer
 * them, so that a call by name through the registry reaches its method.
 */
#include "commands/repositories.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/diffs.hpp"
#include "state/repositories.hpp"

namespace quorvel::commands {

void register_repositories_commands(Registry& r) {
  r.add<"repositories">(&state::Repositories::repositories);
  r.add<"add_repository">(&state::Repositories::add_repository);
  r.add<"update_repository">(&state::Repositories::update_repository);
  r.add<"remove_repository">(&state::Repositories::remove_repository);
  r.add<"set_github_token">(&state::Repositories::set_github_token);
  r.add<"repository_layers">(&state::Repositories::repository_layers);
  r.add<"set_repository_layers">(&state::Repositories::set_repository_layers);
  // Answered by Diffs rather than Repositories, which is why this group also includes
  // state/diffs.hpp.
  r.add<"repository_content">(&state::Diffs::repository_content);
}

}  // namespace quorvel::commands
