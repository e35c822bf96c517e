/*
 * Binds seven report commands to member functions of two state classes and adds no logic of its
 * own: the first four go to Analytics, the last three to Metrics.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/analytics.hpp"
#include "state/metrics.hpp"

namespace quorvel::commands {

void register_analytics_commands(Registry& r) {
  r.add<"costs">(&state::Analytics::costs);
  r.add<"coverage">(&state::Analytics::coverage);
  r.add<"analytics">(&state::Analytics::analytics);
  r.add<"usage">(&state::Analytics::usage);
  r.add<"content_insights">(&state::Metrics::content_insights);
  r.add<"channel_stats">(&state::Metrics::channel_stats);
  r.add<"publication_metrics">(&state::Metrics::publication_metrics);
}

}  // namespace quorvel::commands
