#pragma once
// The commands on the organisation's activity tags and its lead and company tags.

namespace quorvel::commands {

class Registry;
void register_tags_commands(Registry& registry);

}  // namespace quorvel::commands
