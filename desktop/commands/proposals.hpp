#pragma once
// The commands on the proposals Claude writes: the list beside their activities, one proposal, an
// activity's, the cancel and the retry, and a proposal's transcript.

namespace quorvel::commands {

class Registry;
void register_proposals_commands(Registry& registry);

}  // namespace quorvel::commands
