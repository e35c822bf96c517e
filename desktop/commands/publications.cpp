/*
 * Binds each command name the page can send to the state::Publications member that answers it.
 * Nothing is checked or computed here, so what a command accepts follows from the member's
 * signature, and renaming a string breaks its callers.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/publications.hpp"

namespace quorvel::commands {

void register_publications_commands(Registry& r) {
  using state::Publications;
  r.add<"publications">(&Publications::list);
  r.add<"publication">(&Publications::publication);
  r.add<"draft_publication">(&Publications::draft);
  r.add<"update_publication">(&Publications::update);
  r.add<"delete_publication">(&Publications::remove);
  r.add<"add_publication_medium">(&Publications::add_medium);
  r.add<"remove_publication_medium">(&Publications::remove_medium);
  r.add<"schedule_publication">(&Publications::schedule);
  r.add<"unschedule_publication">(&Publications::unschedule);
  r.add<"publish_now">(&Publications::publish_now);
  r.add<"check_publication">(&Publications::check);
}

}  // namespace quorvel::commands
