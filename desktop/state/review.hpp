#pragma once
// The review service: the three shelves a page of cards at a time, the actions on one activity, and
// the feed of every activity with its counts. Each action answers the activity's refreshed card and
// announces `activities` once it succeeded; reads announce nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/activities.hpp"
#include "core/review.hpp"
#include "runtime/asio.hpp"
#include "workers/scheduler.hpp"
#include "state/through.hpp"
#include "remote/review.hpp"
#include "core/topics.hpp"

namespace quorvel::cloud {
struct Scope;
}

namespace quorvel::state {

struct Shared;

// The clock and zone a snooze reckons the next local midnight from: the system's unless a test sets them.
scheduler::Clock& snooze_clock();

class Review {
 public:
  explicit Review(Shared& shared) : shared_(shared) {}

  // One page of a shelf; the limit is kept within 1 to 100.
  Task<core::review::CardPage> cards(core::review::Shelf shelf, std::optional<core::activities::Importance> importance,
                                     std::optional<std::string> from, std::uint32_t limit);
  // The page's shelves, 20 cards a page.
  Task<core::review::CardPage> waiting(std::optional<core::activities::Importance> importance,
                                       std::optional<std::string> from);
  Task<core::review::CardPage> snoozed(std::optional<std::string> from);
  Task<core::review::CardPage> archived(std::optional<std::string> from);

  // Settling what the server says is settled already answers its card as it stands.
  Task<core::review::ActivityCard> settle(std::string activity_id);
  // Until the start of the next local day.
  Task<core::review::ActivityCard> snooze(std::string activity_id);
  Task<core::review::ActivityCard> wake(std::string activity_id);
  Task<core::review::ActivityCard> archive(std::string activity_id);
  Task<core::review::ActivityCard> unarchive(std::string activity_id);
  Task<core::review::ActivityCard> remove(std::string activity_id);

  // One activity's tags set to exactly those named, matched against the org's tags read afresh on
  // every call; an unknown name sends nothing.
  Task<core::review::ActivityCard> set_tags(std::string activity_id, std::vector<std::string> names);


  // The page's feed, 50 activities a page; feed_page keeps its limit within 1 to 100.
  Task<core::review::FeedPage> feed(core::review::FeedQuery query);
  Task<core::review::FeedPage> feed_page(core::review::FeedQuery query, std::uint32_t limit);
  Task<core::review::ImportanceCounts> count_feed(std::optional<core::activities::Kind> kind,
                                                  std::vector<std::string> lead_ids);

 private:
  using Action = Task<core::review::ActivityCard> (*)(const cloud::Scope&, const std::string&);
  // The action under the session's scope, announcing `activities` once it succeeded.
  Task<core::review::ActivityCard> acted(std::string activity_id, Action action);

  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // One activity as the feed has it, and the whole item the scraper returned for it: none when the
  // server has no such activity.
  Through<remote::review::activity> activity{shared_};
  Through<remote::review::activity_item> activity_item{shared_};

  using Topic = core::Topic;
  // One activity's importance, over the one its proposal gave it.
  Through<&remote::review::set_importance, Announce<Topic::activities>> set_importance{shared_};
};

}  // namespace quorvel::state
