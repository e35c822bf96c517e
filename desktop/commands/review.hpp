#pragma once
// The commands of the review: its shelves, the actions on one activity, engagements by hand, the
// schedules, the feed and a lead's notes.

namespace quorvel::commands {

class Registry;
void register_review_commands(Registry& registry);

}  // namespace quorvel::commands
