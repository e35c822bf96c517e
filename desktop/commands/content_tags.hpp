#pragma once
// The commands on the organisation's content tags, which mark ideas, refs, assets and publications.

namespace quorvel::commands {

class Registry;
void register_content_tags_commands(Registry& registry);

}  // namespace quorvel::commands
