/*
 * Serves activity cards and the feed in pages, and carries out what is done to a single card.
 * waiting, snoozed and archived go through cards with a fixed shelf and page size. wake, archive,
 * unarchive and remove go through acted, which takes the remote call as a parameter, while settle,
 * snooze and set_tags need a further step and have paths of their own. Changes announce the
 * activities topic once the server has answered; reads don't.
 */
#include "state/review.hpp"

#include <chrono>

#include "transport/cloud.hpp"
#include "core/tags.hpp"
#include "remote/review.hpp"
#include "remote/tags.hpp"
#include "schedule/local_time.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::review;
namespace activities = quorvel::core::activities;
using quorvel::core::Topic;

namespace {

constexpr std::string_view no_tomorrow = "no tomorrow to snooze until";

// What the page asks for at a time.
constexpr std::uint32_t shelf_page = 20;
constexpr std::uint32_t feed_page_size = 50;

// The next local midnight on the snooze clock.
std::optional<std::int64_t> tomorrow_ms() {
  const auto& clock = snooze_clock();
  // A now_ms function on the clock takes the place of the system time, which is otherwise rounded
  // down to whole microseconds. The zone comes from the same clock, so the two can be set
  // together.
  const auto now = clock.now_ms ? schedule::Instant(std::chrono::milliseconds(clock.now_ms()))
                                : date::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
  return schedule::tomorrow_start_ms(now, scheduler::zone_of(clock));
}

}  // namespace

// One clock serves the whole process, made on the first call and handed out by reference, so a
// change to it affects every later snooze.
scheduler::Clock& snooze_clock() {
  static scheduler::Clock clock;
  return clock;
}

Task<records::CardPage> Review::cards(records::Shelf shelf, std::optional<activities::Importance> importance,
                                      std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto page, co_await remote::review::cards_page(scope, shelf, importance, from, limit));
  co_return records::CardPage{std::move(page.cards), std::move(page.next)};
}

Task<records::CardPage> Review::waiting(std::optional<activities::Importance> importance,
                                        std::optional<std::string> from) {
  // The task is returned, not awaited. That works because cards takes its arguments by value and
  // so holds nothing of this call's frame.
  return cards(records::Shelf::waiting, importance, std::move(from), shelf_page);
}

Task<records::CardPage> Review::snoozed(std::optional<std::string> from) {
  return cards(records::Shelf::snoozed, std::nullopt, std::move(from), shelf_page);
}

Task<records::CardPage> Review::archived(std::optional<std::string> from) {
  return cards(records::Shelf::archived, std::nullopt, std::move(from), shelf_page);
}

Task<records::ActivityCard> Review::acted(std::string activity_id, Action action) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto card, co_await action(scope, activity_id));
  shared_.announce({Topic::activities});
  co_return card;
}

Task<records::ActivityCard> Review::settle(std::string activity_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto settled, co_await remote::review::settle(scope, activity_id));
  if (std::holds_alternative<remote::Conflict>(settled)) {
    // Settled already: its card as it stands is the answer, and no failure.
    QV_CO_TRY(auto card, co_await remote::review::card(scope, activity_id));
    // Announced here too: a conflict means the caller acted on a card older than the server's.
    shared_.announce({Topic::activities});
    co_return card;
  }
  shared_.announce({Topic::activities});
  co_return std::get<records::ActivityCard>(std::move(settled));
}

Task<records::ActivityCard> Review::snooze(std::string activity_id) {
  // Reckoned before the session is taken, so that no request goes out without it.
  const auto until = tomorrow_ms();
  if (!until) co_return quorvel::core::fail(std::string(no_tomorrow));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto card, co_await remote::review::snooze(scope, activity_id, *until));
  shared_.announce({Topic::activities});
  co_return card;
}

Task<records::ActivityCard> Review::wake(std::string activity_id) {
  return acted(std::move(activity_id), &remote::review::wake);
}

Task<records::ActivityCard> Review::archive(std::string activity_id) {
  return acted(std::move(activity_id), &remote::review::archive);
}

Task<records::ActivityCard> Review::unarchive(std::string activity_id) {
  return acted(std::move(activity_id), &remote::review::unarchive);
}

Task<records::ActivityCard> Review::remove(std::string activity_id) {
  return acted(std::move(activity_id), &remote::review::remove);
}

Task<records::ActivityCard> Review::set_tags(std::string activity_id, std::vector<std::string> names) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto tags, co_await remote::tags::list(scope));
  // The names are matched against a list fetched just now. If this fails, the call ends before the
  // write and the card keeps its tags.
  QV_CO_TRY(auto ids, core::tags::ids_named(tags, names));
  QV_CO_TRY(auto card, co_await remote::review::set_tags(scope, activity_id, std::move(ids)));
  shared_.announce({Topic::activities});
  co_return card;
}

// Fixes the page size at 50; feed_page leaves it to the caller.
Task<records::FeedPage> Review::feed(records::FeedQuery query) { return feed_page(std::move(query), feed_page_size); }

Task<records::FeedPage> Review::feed_page(records::FeedQuery query, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::review::feed(scope, query, limit);
}

Task<records::ImportanceCounts> Review::count_feed(std::optional<activities::Kind> kind,
                                                   std::vector<std::string> lead_ids) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The counts are asked of the server and not added up from feed pages, so they don't depend on
  // how much has been loaded.
  co_return co_await remote::review::feed_counts(scope, kind, lead_ids);
}

}  // namespace quorvel::state
