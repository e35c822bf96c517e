#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/profiles.hpp"

namespace quorvel::commands {

void register_profiles_commands(Registry& r) {
  r.add<"lead_activities">(&state::Profiles::activities);
  r.add<"lead_profile">(&state::Profiles::lead_profile);
}

}  // namespace quorvel::commands
