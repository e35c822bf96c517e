#pragma once
// The commands of the reports: costs, coverage, analytics and usage computed in the application,
// and the content insights, channel totals and publication figures read live.

namespace quorvel::commands {

class Registry;
void register_analytics_commands(Registry& registry);

}  // namespace quorvel::commands
