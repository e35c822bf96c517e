/*
 * Puts together what a lead's page shows: pages of activity cards, and a profile computed from the
 * lead, its activities, the run order and the cost. The reads come first and the cards follow,
 * since they are looked up from the activities. The figures are then worked out in memory from
 * those cards, with the day and time zone taken from a replaceable clock.
 */
#include "state/profiles.hpp"

#include <date/tz.h>

#include "transport/answer_limit.hpp"
#include "transport/cloud.hpp"
#include "remote/leads.hpp"
#include "remote/review.hpp"
#include "runtime/at_once.hpp"
#include "schedule/local_time.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace profile = quorvel::core::profile;
namespace records = quorvel::core::review;

namespace {

// What the page asks for at a time.
constexpr std::uint32_t page_size = 20;

Task<std::vector<core::priority::RunOrderEntry>> run_order_of(Shared& shared) {
  QV_CO_TRY(auto snapshot, co_await shared.run_order_snapshot());
  co_return snapshot->order();
}

}  // namespace

// One clock for the whole process, handed out by reference, so a change to it affects each later
// profile.
ProfileClock& profile_clock() {
  static ProfileClock clock;
  return clock;
}

Task<records::CardPage> Profiles::activities(std::string lead_id, std::optional<std::string> from) {
  return lead_activities(std::move(lead_id), std::move(from), page_size);
}

// Two reads in sequence: a page of activities, then the cards for them. The page's next mark is
// passed on unchanged, for the caller to give back as the start of the following page.
Task<records::CardPage> Profiles::lead_activities(std::string lead_id, std::optional<std::string> from,
                                                  std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto page, co_await remote::review::lead_activities(scope, lead_id, from, limit));
  QV_CO_TRY(auto cards, co_await remote::review::cards_of_page(scope, page.activities));
  co_return records::CardPage{std::move(cards), std::move(page.next)};
}

Task<profile::Profile> Profiles::lead_profile(std::string lead_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The activities and their cards together may hold what one answer may take here.
  cloud::limits::Kept kept(co_await asio::this_coro::executor);
  // The four reads are under way together; the first to fail ends the others where they stand.
  auto lead = remote::leads::lead(scope, lead_id);
  // The same allowance goes to this read and to the later one for the cards, so the two draw on
  // one limit instead of having one each.
  auto all = remote::review::all_lead_activities(scope, lead_id, kept);
  auto order = run_order_of(shared_);
  auto cost = remote::leads::cost(scope, lead_id);
  // The helper joins two tasks, so four are joined as a pair of pairs, and the result is unpacked
  // in the same nesting below.
  auto first = runtime::both(std::move(lead), std::move(all));
  auto second = runtime::both(std::move(order), std::move(cost));
  QV_CO_TRY(auto read, co_await runtime::both(std::move(first), std::move(second)));
  auto& [lead_and_activities, order_and_cost] = read;
  auto& [found, activities] = lead_and_activities;
  auto& [entries, spent] = order_and_cost;
  // A missing lead is noticed only after the four reads have succeeded; a failure in another read
  // is reported in its place.
  if (!found) co_return quorvel::core::fail(std::string(core::leads::no_such_lead));

  QV_CO_TRY(auto held_cards, co_await remote::review::cards_of_page(scope, activities.items, kept));
  const auto& cards = held_cards.items;
  const auto& clock = profile_clock();
  // A zone set on the clock wins; null means the local zone of this computer.
  const date::time_zone* zone = clock.zone ? clock.zone : schedule::local_zone();
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count();
  // A moment that yields no local day falls back to 1 January 1970, so the profile is still built.
  const auto today = profile::local_day(now_ms, zone).value_or(profile::Date{1970, 1, 1});

  profile::Profile out;
  // Has to stay above the move of the lead into the result, because it still reads the lead's id.
  out.standing = profile::standing(entries, found->id);
  out.summary = profile::summary(cards);
  out.calendar = profile::calendar(cards, today, zone);
  out.importance = profile::shares(cards);
  out.paths = profile::paths(cards);
  out.lead = std::move(*found);
  out.cost = spent;
  co_return out;
}

}  // namespace quorvel::state
