#pragma once
// The commands on the companies the organisation follows, their leads, and the tags of one lead or
// one company.

namespace quorvel::commands {

class Registry;
void register_companies_commands(Registry& registry);

}  // namespace quorvel::commands
