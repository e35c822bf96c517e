/*
 * Binds the content tag commands to the matching methods of state::Ideas in the registry it is
 * handed, so that the dispatch can call them.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/ideas.hpp"

namespace quorvel::commands {

void register_content_tags_commands(Registry& r) {
  r.add<"content_tags">(&state::Ideas::content_tags);
  r.add<"add_content_tag">(&state::Ideas::add_content_tag);
  r.add<"rename_content_tag">(&state::Ideas::rename_content_tag);
  r.add<"remove_content_tag">(&state::Ideas::remove_content_tag);
}

}  // namespace quorvel::commands
