#include "commands/knowledge.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/knowledge.hpp"

namespace quorvel::commands {

void register_knowledge_commands(Registry& r) {
  r.add<"add_link">(&state::Knowledge::add_link);
  r.add<"refresh_link">(&state::Knowledge::refresh_link);
  r.add<"remove_link">(&state::Knowledge::remove_link);
}

}  // namespace quorvel::commands
