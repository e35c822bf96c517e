/*
 * Expands QV_JSON_DEFINE for the three history records, and trims a feed in one pass that moves
 * the kept activities out of its own copy.
 */
#include "core/past.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::past {

QV_JSON_DEFINE(Feed)
QV_JSON_DEFINE(Past)
QV_JSON_DEFINE(PastList)

std::vector<activities::Activity> trim_feed(std::vector<activities::Activity> feed, std::string_view answered) {
  std::vector<activities::Activity> kept;
  kept.reserve(std::min(feed.size(), feed_kept));
  for (auto& activity : feed) {
    // Only kept activities count towards the limit, so an answered one takes no place: 41 entries
    // with it among them still give 40.
    if (kept.size() == feed_kept) break;
    if (activity.id != answered) kept.push_back(std::move(activity));
  }
  return kept;
}

}  // namespace quorvel::core::past
