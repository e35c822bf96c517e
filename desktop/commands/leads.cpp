/*
 * Binds the names of the lead commands to member functions of state::Leads, one per name, so this
 * layer holds no logic of its own; callers dispatch by exactly these strings.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/leads.hpp"

namespace quorvel::commands {

void register_leads_commands(Registry& r) {
  r.add<"leads">(&state::Leads::all);
  r.add<"list_leads">(&state::Leads::list);
  r.add<"count_leads">(&state::Leads::count);
  r.add<"add_leads">(&state::Leads::add);
  r.add<"archived_leads">(&state::Leads::archived);
  r.add<"archive_leads">(&state::Leads::archive);
  r.add<"unarchive_leads">(&state::Leads::unarchive);
  r.add<"remove_leads">(&state::Leads::remove);
  r.add<"remove_lead">(&state::Leads::remove_one);
  r.add<"assign_leads">(&state::Leads::assign);
}

}  // namespace quorvel::commands
