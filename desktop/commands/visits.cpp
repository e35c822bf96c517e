/*
 * Binds five command names to member functions of state::Visits; `open_link` and `open_linkedin`
 * go to separate methods, as they accept different links.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/visits.hpp"

namespace quorvel::commands {

void register_visits_commands(Registry& r) {
  r.add<"open_link">(&state::Visits::open_link);
  r.add<"open_linkedin">(&state::Visits::open_linkedin);
  r.add<"count_visits">(&state::Visits::counts);
  r.add<"count_member_visits">(&state::Visits::member_counts);
  r.add<"set_linkedin_plan">(&state::Visits::set_linkedin_plan);
}

}  // namespace quorvel::commands
