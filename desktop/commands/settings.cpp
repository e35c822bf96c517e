/*
 * Binds the settings commands' names to the methods of the settings state. The text in each entry
 * is what a caller sends, so changing it breaks callers, while a method can be renamed freely as
 * long as its entry follows.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/settings.hpp"

namespace quorvel::commands {

void register_settings_commands(Registry& r) {
  using state::Settings;
  r.add<"set_importance_levels">(&Settings::set_importance_levels);
  // The one entry whose name differs from its method: a caller asking for importance_levels is
  // answered by org_settings.
  r.add<"importance_levels">(&Settings::org_settings);
  r.add<"set_posts_per_lead">(&Settings::set_posts_per_lead);
  r.add<"set_run_budget">(&Settings::set_run_budget);
  r.add<"set_auto_run">(&Settings::set_auto_run);
  r.add<"set_default_owner">(&Settings::set_default_owner);
  r.add<"set_collect_comments">(&Settings::set_collect_comments);
  r.add<"set_mock_zezarir">(&Settings::set_mock_zezarir);
  r.add<"set_daily_limit">(&Settings::set_daily_limit);
  r.add<"set_advanced">(&Settings::set_advanced);
  r.add<"set_scheduling">(&Settings::set_scheduling);
  r.add<"set_effort">(&Settings::set_effort);
  r.add<"set_model">(&Settings::set_model);
  r.add<"set_auto_repost">(&Settings::set_auto_repost);
  r.add<"set_auto_react">(&Settings::set_auto_react);
  r.add<"set_launch_at_login">(&Settings::set_launch_at_login);
  r.add<"set_apify_token">(&Settings::set_apify_token);
  r.add<"set_zezarir_key">(&Settings::set_zezarir_key);
}

}  // namespace quorvel::commands
