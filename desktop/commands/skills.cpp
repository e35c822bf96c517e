#include "commands/skills.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/skills.hpp"

namespace quorvel::commands {

void register_skills_commands(Registry& r) {
  r.add<"skills">(&state::Skills::skills);
  r.add<"skill">(&state::Skills::skill);
  r.add<"read_skill_file">(&state::Skills::read_skill_file);
  r.add<"enable_skill">(&state::Skills::enable_skill);
  r.add<"remove_skill">(&state::Skills::remove_skill);
  r.add<"write_skill">(&state::Skills::write_skill);
  r.add<"edit_skill">(&state::Skills::edit_skill);
}

}  // namespace quorvel::commands
