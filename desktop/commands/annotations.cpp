/*
 * Binds eight command names to member functions of state::Annotations, so a call by name goes to
 * that state service with no adapter in between. The strings are the names callers use, so
 * changing one here breaks them.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/annotations.hpp"

namespace quorvel::commands {

void register_annotations_commands(Registry& r) {
  r.add<"annotations">(&state::Annotations::annotations);
  r.add<"annotate">(&state::Annotations::annotate);
  r.add<"edit_annotation">(&state::Annotations::edit_annotation);
  r.add<"resolve_annotation">(&state::Annotations::resolve_annotation);
  r.add<"remove_annotation">(&state::Annotations::remove_annotation);
  r.add<"reply_to_annotation">(&state::Annotations::reply_to_annotation);
  r.add<"edit_annotation_reply">(&state::Annotations::edit_annotation_reply);
  r.add<"remove_annotation_reply">(&state::Annotations::remove_annotation_reply);
}

}  // namespace quorvel::commands
