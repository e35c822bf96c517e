#pragma once
// The settings service: the organisation's and the member's settings on the API server, changed
// one key at a time; launch at login, kept in the local database; and the organisation's secrets,
// which the server keeps and shows only a hint of. Nothing is cached: after a change the topic
// `settings` tells every reader to ask the server again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/settings.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/settings.hpp"

namespace quorvel::state {

struct Shared;

// The two writers of settings: each takes the session, sends the change (a JSON object of the keys
// that change), drops the answered record and announces `settings`; after any failure nothing is
// announced.
Task<void> update_member_settings(Shared& shared, nlohmann::ordered_json change);
Task<void> update_org_settings(Shared& shared, nlohmann::ordered_json change);

// Refuses a text that cannot be a Zezarir API key: one holding "://" or white space.
quorvel::core::Result<void> check_zezarir_key(std::string_view key);

class Settings {
 public:
  explicit Settings(Shared& shared) : shared_(shared) {}

  // The organisation's settings.
  Task<void> set_importance_levels(core::settings::ImportanceLevels levels);
  Task<void> set_posts_per_lead(std::uint32_t posts);
  Task<void> set_run_budget(std::uint32_t cents);
  Task<void> set_auto_run(bool enabled);
  Task<void> set_default_owner(std::optional<std::string> owner);
  Task<void> set_collect_comments(bool enabled);
  Task<void> set_mock_zezarir(bool enabled);

  // The member's own.
  Task<void> set_daily_limit(std::optional<std::uint32_t> limit);
  Task<void> set_advanced(bool enabled);
  Task<void> set_scheduling(bool enabled);
  Task<void> set_effort(core::settings::Effort effort);
  Task<void> set_model(core::settings::Model model);
  Task<void> set_auto_repost(bool enabled);
  Task<void> set_auto_react(bool enabled);

  // This computer's login item, then the local row that start-up brings it back in line with.
  Task<void> set_launch_at_login(bool enabled);

  // The organisation's secrets, trimmed of white space and checked; an empty one is removed.
  Task<void> set_apify_token(std::string token);
  Task<void> set_zezarir_key(std::string key);
  // Saves one secret under its name ("apify-token", "zezarir-key", "github-token"), or removes it
  // when the value is empty once trimmed.
  Task<void> set_secret(std::string name, std::string value);

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // The organisation's settings read fresh from the server, of which only what each level of
  // importance means is answered: the command importance_levels and the chat's references read it.
  Through<remote::settings::org_settings, Field<&core::settings::OrgSettings::importance>> org_settings{shared_};
};

}  // namespace quorvel::state
