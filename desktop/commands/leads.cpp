#include "commands/leads.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/leads.hpp"

namespace quorvel::commands {

void register_leads_commands(Registry& r) {
  r.add<"leads">(&state::Leads::all);
}

}  // namespace quorvel::commands
