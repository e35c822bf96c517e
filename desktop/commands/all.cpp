/*
 * Builds the registry of the application's commands. all_commands makes an empty registry, hands
 * it by reference to one register function after another, and returns it through a pointer to
 * const, so that callers can't add to it.
 */
#include "commands/all.hpp"


namespace quorvel::commands {

// Each domain adds one line here, calling the function that registers its handlers, such as
//   register_tags_commands(*registry);
// declared in commands/all.hpp.
std::shared_ptr<const Registry> all_commands() {
  // Each call builds a new registry; none is kept here, so two callers hold two separate ones.
  auto registry = std::make_shared<Registry>();
  // A register function that is declared but not called here still compiles; its commands are then
  // simply absent from this registry.
  register_updates_commands(*registry);
  register_extension_commands(*registry);
  register_logs_commands(*registry);
  register_account_commands(*registry);
  register_members_commands(*registry);
  register_claude_desktop_commands(*registry);
  register_presence_commands(*registry);
  register_move_commands(*registry);
  register_knowledge_commands(*registry);
  register_settings_commands(*registry);
  register_tags_commands(*registry);
  register_leads_commands(*registry);
  register_companies_commands(*registry);
  register_review_commands(*registry);
  register_skills_commands(*registry);
  register_agent_commands(*registry);
  register_chats_commands(*registry);
  register_messages_commands(*registry);
  register_runs_commands(*registry);
  register_profiles_commands(*registry);
  register_proposals_commands(*registry);
  register_strategy_commands(*registry);
  register_stages_commands(*registry);
  register_analytics_commands(*registry);
  register_status_commands(*registry);
  register_visits_commands(*registry);
  register_ideas_commands(*registry);
  register_content_tags_commands(*registry);
  register_assets_commands(*registry);
  register_refs_commands(*registry);
  register_reading_order_commands(*registry);
  register_issues_commands(*registry);
  register_projects_commands(*registry);
  register_github_commands(*registry);
  register_annotations_commands(*registry);
  register_pulls_commands(*registry);
  register_publications_commands(*registry);
  register_zezarir_commands(*registry);
  register_channels_commands(*registry);
  // The pointer becomes one to const on return, so every registration has to come before this
  // line.
  return registry;
}

}  // namespace quorvel::commands
