#pragma once
// The commands on the organisation's strategy and the member's own: each document as published, its
// draft, publishing it, its versions; another member's strategy; the brief and the text check.

namespace quorvel::commands {

class Registry;
void register_strategy_commands(Registry& registry);

}  // namespace quorvel::commands
