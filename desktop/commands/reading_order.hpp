#pragma once
// The command of the pull-request reading order: where this desktop's build stands.

namespace quorvel::commands {

class Registry;
void register_reading_order_commands(Registry& registry);

}  // namespace quorvel::commands
