/*
 * Ties the command names to the member functions of state::Knowledge that answer them. The work
 * itself happens there; each name is a template argument, fixed at compile time, and callers such
 * as the tests use the same string.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/knowledge.hpp"

namespace quorvel::commands {

void register_knowledge_commands(Registry& r) {
  r.add<"knowledge">(&state::Knowledge::knowledge);
  r.add<"set_instructions">(&state::Knowledge::set_instructions);
  r.add<"choose_knowledge_files">(&state::Knowledge::choose_knowledge_files);
  r.add<"remove_knowledge_file">(&state::Knowledge::remove_knowledge_file);
  r.add<"add_link">(&state::Knowledge::add_link);
  r.add<"refresh_link">(&state::Knowledge::refresh_link);
  r.add<"remove_link">(&state::Knowledge::remove_link);
  r.add<"choose_knowledge_folder">(&state::Knowledge::choose_knowledge_folder);
  r.add<"remove_knowledge_folder">(&state::Knowledge::remove_knowledge_folder);
}

}  // namespace quorvel::commands
