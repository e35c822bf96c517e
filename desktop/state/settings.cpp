/*
 * Checks a changed setting on this computer, then sends it to the server as a JSON object with a
 * single key. The setters end in one of two writers, for the organisation or for the member, which
 * take the scope, send the change and announce the settings topic. Secrets take the same steps
 * through set_secret, which chooses between saving and deleting. Launch at login is the exception:
 * it switches the login item and writes a local row, without a call to the server. A refused value
 * ends with its sentence before a request is made.
 */
#include "state/settings.hpp"

#include "config.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "integrations/login_item.hpp"
#include "remote/settings.hpp"
#include "state/shared.hpp"
#include "storage/db.hpp"

namespace quorvel::state {

using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;
using json = nlohmann::ordered_json;
namespace records = quorvel::core::settings;

namespace {

// The refusals of the bodies, read together.
namespace sentences {

inline constexpr std::string_view mock_zezarir = "A mocked Zezarir is for the dev build only.";
inline constexpr std::string_view apify_link = "that looks like a link, not an Apify API token";
inline constexpr std::string_view apify_space = "an Apify API token has no spaces in it";

std::string posts_at_least() { return "a run collects at least 1 post per lead"; }
std::string posts_at_most(std::uint32_t bound) { return "a run collects at most " + std::to_string(bound) + " posts per lead"; }
std::string limit_at_least() { return "the limit is at least 1 a day: turn it off for no limit"; }
std::string limit_at_most(std::uint32_t bound) { return "the limit is at most " + std::to_string(bound) + " a day per person"; }

// Cents as "$", the whole dollars, "." and two digits: 10 is "$0.10".
std::string dollars(std::uint32_t cents) {
  // The remainder has one digit below 10 and needs a zero in front: 205 cents give "5", then "05",
  // so "$2.05". 5000 cents give "0", then "00", so "$50.00".
  std::string rest = std::to_string(cents % 100);
  return "$" + std::to_string(cents / 100) + "." + (rest.size() == 1 ? "0" + rest : rest);
}
std::string budget_at_least(std::uint32_t bound) { return "the run budget is at least " + dollars(bound) + " a run"; }
std::string budget_at_most(std::uint32_t bound) { return "the run budget is at most " + dollars(bound) + " a run"; }

std::string not_a_zezarir_key() {
  return "that does not look like a Zezarir API key: copy it from " + std::string(config::zezarir_web) +
         ", under Settings, then API";
}

}  // namespace sentences

namespace bounds {
// These limits are inclusive: 30 posts pass and 31 are refused. The refusal sentences are given
// the same constants, so the text follows when a limit changes.
inline constexpr std::uint32_t most_posts = 30;
// The run budget is counted in whole cents, so this pair allows $0.10 up to $50.00.
inline constexpr std::uint32_t least_cents = 10;
inline constexpr std::uint32_t most_cents = 5000;
inline constexpr std::uint32_t most_a_day = 50;
}  // namespace bounds

json one_key(std::string_view key, json value) {
  json change = json::object();
  change[std::string(key)] = std::move(value);
  return change;
}

// An absent text becomes an explicit null, so the key is still sent and the change says that the
// value is cleared.
json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

}  // namespace

// The change is taken by value so that the coroutine owns it while it waits: the setters return
// this task directly, and their own locals are gone by then.
Task<void> update_member_settings(Shared& shared, json change) {
  QV_CO_TRY(auto scope, shared.scope());
  QV_CO_CHECK(co_await remote::settings::update_member_settings(scope, std::move(change)));
  // This must come after the awaited call. Readers ask the server again when they hear the topic,
  // and announcing earlier could give them the old value.
  shared.announce({Topic::settings});
  co_return Result<void>();
}

// Takes the same steps as the member's writer, but the remote call changes what the whole
// organisation shares.
Task<void> update_org_settings(Shared& shared, json change) {
  QV_CO_TRY(auto scope, shared.scope());
  QV_CO_CHECK(co_await remote::settings::update_org_settings(scope, std::move(change)));
  shared.announce({Topic::settings});
  co_return Result<void>();
}

// The text is judged as it stands, so a space at either end is refused too; set_zezarir_key trims
// before it asks. An empty text passes, which lets an empty key go on to be removed.
Result<void> check_zezarir_key(std::string_view key) {
  if (key.find("://") != std::string_view::npos || core::has_white_space(key)) return fail(sentences::not_a_zezarir_key());
  return {};
}

// The organisation's settings.

Task<void> Settings::set_importance_levels(records::ImportanceLevels levels) {
  // All three go together, null where none was given, so the three are replaced at once.
  return update_org_settings(shared_, one_key("importance", core::json::write(levels)));
}

Task<void> Settings::set_posts_per_lead(std::uint32_t posts) {
  // Zero has its own sentence, and since the count is unsigned there is nothing below it to check.
  if (posts == 0) co_return fail(sentences::posts_at_least());
  if (posts > bounds::most_posts) co_return fail(sentences::posts_at_most(bounds::most_posts));
  co_return co_await update_org_settings(shared_, one_key("postsPerLead", posts));
}

// Both ends are checked before the writer runs: 9 cents are refused with "$0.10" in the sentence,
// 5001 with "$50.00", and 10 and 5000 themselves are sent.
Task<void> Settings::set_run_budget(std::uint32_t cents) {
  if (cents < bounds::least_cents) co_return fail(sentences::budget_at_least(bounds::least_cents));
  if (cents > bounds::most_cents) co_return fail(sentences::budget_at_most(bounds::most_cents));
  co_return co_await update_org_settings(shared_, one_key("runBudgetCents", cents));
}

Task<void> Settings::set_auto_run(bool enabled) { return update_org_settings(shared_, one_key("autoRun", enabled)); }

// No owner is a valid choice: it is sent as null under the same key.
Task<void> Settings::set_default_owner(std::optional<std::string> owner) {
  return update_org_settings(shared_, one_key("defaultOwnerId", text_or_null(owner)));
}

Task<void> Settings::set_collect_comments(bool enabled) {
  return update_org_settings(shared_, one_key("collectComments", enabled));
}

// Refuses whatever the argument is, on or off, and neither calls the server nor announces
// anything.
Task<void> Settings::set_mock_zezarir(bool) { co_return fail(std::string(sentences::mock_zezarir)); }

// The member's own.

Task<void> Settings::set_daily_limit(std::optional<std::uint32_t> limit) {
  // An empty optional does not equal 0, so "no limit" passes this line and only a given zero is
  // refused. That keeps the two apart: null turns the limit off, while 0 is an error whose
  // sentence says so.
  if (limit == 0u) co_return fail(sentences::limit_at_least());
  if (limit && *limit > bounds::most_a_day) co_return fail(sentences::limit_at_most(bounds::most_a_day));
  // The limit goes out as a number from 1 to 50, or as null for none.
  co_return co_await update_member_settings(shared_, one_key("dailyLimit", limit ? json(*limit) : json(nullptr)));
}

Task<void> Settings::set_advanced(bool enabled) { return update_member_settings(shared_, one_key("advanced", enabled)); }

Task<void> Settings::set_scheduling(bool enabled) {
  return update_member_settings(shared_, one_key("scheduling", enabled));
}

// The level is written by the JSON codec, so its spelling on the wire is decided there and not
// here; the model below works the same way.
Task<void> Settings::set_effort(records::Effort effort) {
  return update_member_settings(shared_, one_key("effort", core::json::write(effort)));
}

Task<void> Settings::set_model(records::Model model) {
  return update_member_settings(shared_, one_key("model", core::json::write(model)));
}

Task<void> Settings::set_auto_repost(bool enabled) {
  return update_member_settings(shared_, one_key("autoRepost", enabled));
}

Task<void> Settings::set_auto_react(bool enabled) {
  return update_member_settings(shared_, one_key("autoReact", enabled));
}

// Launch at login.

Task<void> Settings::set_launch_at_login(bool enabled) {
  // A switch handed in with the application state takes precedence; without one, the platform's
  // login item is changed directly through the shell.
  auto switched = shared_.login_item ? shared_.login_item(enabled) : login_item::apply(*shared_.app, enabled);
  // If the switch fails, the row is not written, so the stored wish never gets ahead of a change
  // that was refused.
  QV_CO_CHECK(switched);
  // The login item keeps its new state if the row fails: start-up brings it back in line.
  if (auto stored = db::write_setting(*shared_.database, db::SettingKey::launch_at_login, enabled ? "true" : "false");
      !stored)
    co_return fail("the database failed: " + stored.error().message);
  shared_.announce({Topic::settings});
  co_return Result<void>();
}

// The organisation's secrets.

Task<void> Settings::set_apify_token(std::string token) {
  // The view points into the token parameter, which lives in the coroutine's frame until the end.
  // A copy is made for set_secret, which takes its own string.
  const std::string_view trimmed = core::trim(token);
  // Links are tested before spaces, so a pasted link that also holds a space gets the sentence
  // about links.
  if (trimmed.find("://") != std::string_view::npos || trimmed.starts_with("www."))
    co_return fail(std::string(sentences::apify_link));
  if (core::has_white_space(trimmed)) co_return fail(std::string(sentences::apify_space));
  co_return co_await set_secret("apify-token", std::string(trimmed));
}

// The key is trimmed first because the check refuses white space anywhere, and a line break picked
// up when copying would otherwise be refused.
Task<void> Settings::set_zezarir_key(std::string key) {
  const std::string_view trimmed = core::trim(key);
  QV_CO_CHECK(check_zezarir_key(trimmed));
  co_return co_await set_secret("zezarir-key", std::string(trimmed));
}

Task<void> Settings::set_secret(std::string name, std::string value) {
  QV_CO_TRY(auto scope, shared_.scope());
  // Trimmed here as well, since this method is public and can be called with a value that no other
  // setter has cleaned up.
  std::string trimmed(core::trim(value));
  // A value of nothing but white space counts as empty, so it deletes the stored secret instead of
  // saving a blank one.
  if (trimmed.empty()) {
    QV_CO_CHECK(co_await remote::settings::delete_secret(scope, name));
  } else {
    // The hint is not kept: the organisation's settings carry it.
    QV_CO_CHECK(co_await remote::settings::put_secret(scope, name, std::move(trimmed)));
  }
  // Both branches end here, because a removed secret changes what the settings show just as a
  // saved one does.
  shared_.announce({Topic::settings});
  co_return Result<void>();
}

}  // namespace quorvel::state
