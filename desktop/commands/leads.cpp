#include "commands/leads.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/leads.hpp"

namespace quorvel::commands {

void register_leads_commands(Registry& r) {
  r.add<"leads">(&state::Leads::all);
  r.add<"list_leads">(&state::Leads::list);
  r.add<"count_leads">(&state::Leads::count);
}

}  // namespace quorvel::commands
