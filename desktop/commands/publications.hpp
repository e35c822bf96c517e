#pragma once
// The commands on the organisation's publications: listing, reading, drafting, changing, media,
// scheduling and the check against the platforms.

namespace quorvel::commands {

class Registry;
void register_publications_commands(Registry& registry);

}  // namespace quorvel::commands
