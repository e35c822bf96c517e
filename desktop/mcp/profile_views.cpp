/*
 * Offers the tools on who viewed the user's LinkedIn profile: recording what the page showed,
 * picking the leads among given profiles, and listing the viewers of the last days. The first two
 * are bound straight to `state::ProfileViews`. Listing has a coroutine of its own, because the
 * number of days must first be turned into a point in time by the wall clock. All three answer
 * with the same `Viewers` type.
 */
#include "mcp/profile_views.hpp"

#include <chrono>
#include <limits>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/profile_views.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "state/profile_views.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(ViewersArgs)
QV_JSON_DEFINE(ProfilesArgs)
QV_JSON_DEFINE(ProfileViewsArgs)

namespace views = quorvel::core::profile_views;

namespace {

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::uint32_t default_days = 90;

// The wall clock in whole milliseconds, 0 before 1970 and the largest value past what 64 bits hold.
std::int64_t wall_clock_ms() {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  // Split into whole seconds and the rest so that the range can be checked before multiplying:
  // 1.234567 s gives 1 and 234, and so 1234.
  const auto whole = duration_cast<seconds>(since_epoch);
  const auto ms = duration_cast<milliseconds>(since_epoch - whole).count();
  constexpr auto largest = std::numeric_limits<std::int64_t>::max();
  // Tested by division, since the product itself could overflow, which is undefined for signed
  // integers.
  if (whole.count() > (largest - ms) / 1000) return largest;
  return static_cast<std::int64_t>(whole.count()) * 1000 + ms;
}

// Days (90 when none) before now; below 0 when they reach back before 1970, which the request
// raises to 0.
std::int64_t views_since(std::int64_t now_ms, std::optional<std::uint32_t> days) {
  // With now at 10,000,000,000 and no days given, 90 × 86,400,000 = 7,776,000,000 is taken off,
  // leaving 2,224,000,000. Even the largest 32-bit number of days gives a product of about 3.7 ×
  // 10^17, well within 64 bits.
  return now_ms - static_cast<std::int64_t>(days.value_or(default_days)) * day_ms;
}

}  // namespace

Task<views::Viewers> list_profile_views(Server& server, ProfileViewsArgs args) {
  // The cutoff is worked out anew on each call, so "the last 90 days" ends at the moment of
  // asking.
  auto listing = server.state()->service<state::ProfileViews>().list(views_since(wall_clock_ms(), args.days));
  QV_CO_TRY(auto leads, co_await std::move(listing));
  co_return views::Viewers{std::move(leads)};
}

std::vector<Route> profile_views_tools() {
  return {
      tool("record_profile_views",
          "Records the views of the user's LinkedIn profile that LinkedIn's \"Who's viewed your profile\" page "
          "shows, by the leads among the viewers; anyone else is passed over. Each viewer's time is reckoned back "
          "from when the page was read, with the unit LinkedIn rounded it to (a day for \"Viewed 3d ago\"); a view "
          "read again on a later visit is the same view. Returns the leads whose views changed, with their views. "
          "For the Chrome extension.",
          call<&state::ProfileViews::record, &ViewersArgs::viewers>, as<core::profile_views::Viewers>),
      tool("profile_viewers",
          "The leads among these LinkedIn profiles, in their order, each once, with their views of the user's "
          "profile, the latest first. For the Chrome extension's panel beside the \"Who's viewed your profile\" "
          "page; Claude uses list_profile_views.",
          call<&state::ProfileViews::viewers, &ProfilesArgs::profiles>, as<core::profile_views::Viewers>),
      tool("list_profile_views",
          "Lists the leads who viewed the user's LinkedIn profile in the last `days` (90 when left out), the "
          "latest viewer first, each with their views: viewedAt, about when, as precise as `precision` (the unit "
          "LinkedIn rounded it to, in milliseconds: a day for \"Viewed 3d ago\"), and their headline then. As the "
          "Chrome extension read LinkedIn's \"Who's viewed your profile\" page each time the user opened it; views "
          "before the extension read it, or from viewers who are not leads, are not known.",
          &list_profile_views),
  };
}

}  // namespace quorvel::mcp
