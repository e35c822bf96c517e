/*
 * Registers the channel commands, binding each name to the state::Publications member that answers
 * it.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/publications.hpp"

namespace quorvel::commands {

void register_channels_commands(Registry& r) {
  r.add<"channels">(&state::Publications::channels);
  r.add<"set_channel_owner">(&state::Publications::set_channel_owner);
}

}  // namespace quorvel::commands
