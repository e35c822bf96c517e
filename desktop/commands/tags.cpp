/*
 * Binds nine command names to member functions of state::Tags, so a call by name ends there; the
 * four subject entries serve both lead and company tags, which a `subject` argument tells apart.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/tags.hpp"

namespace quorvel::commands {

void register_tags_commands(Registry& r) {
  r.add<"tags">(&state::Tags::list);
  r.add<"add_tag">(&state::Tags::add);
  r.add<"update_tag">(&state::Tags::update);
  r.add<"remove_tag">(&state::Tags::remove);
  r.add<"set_priority_tags">(&state::Tags::set_priority);
  r.add<"subject_tags">(&state::Tags::subject_tags);
  r.add<"add_subject_tag">(&state::Tags::add_subject_tag);
  r.add<"update_subject_tag">(&state::Tags::update_subject_tag);
  r.add<"remove_subject_tag">(&state::Tags::remove_subject_tag);
}

}  // namespace quorvel::commands
