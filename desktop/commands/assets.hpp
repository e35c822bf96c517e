#pragma once
// The commands of the organisation's media library.

namespace quorvel::commands {

class Registry;
void register_assets_commands(Registry& registry);

}  // namespace quorvel::commands
