#pragma once
// The activity feed tools: which part of the feed to page through or count, the whole item the
// scraper returned for one activity, and the pictures its post shows. The feed and its counts are
// the window's use-cases; a page is cut to what one answer carries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/media.hpp"
#include "core/review.hpp"
#include "mcp/records.hpp"
#include "mcp/tool.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp::activities {

namespace json = quorvel::core::json;
using quorvel::core::activities::Importance;
using quorvel::core::activities::Kind;
using quorvel::core::review::FeedPage;

inline constexpr std::string_view only_kind = R"(Only this kind: "post" or "comment". Every kind when left out.)";
inline constexpr std::string_view only_leads = "Only these leads' activity, by lead id. Every lead's when left out or empty.";

struct ActivityArgs {
  std::optional<Kind> kind;
  std::optional<std::vector<std::string>> lead_ids;
  std::optional<Importance> importance;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<ActivityArgs>(
               "", json::field<&ActivityArgs::kind>("kind", only_kind),
               json::field<&ActivityArgs::lead_ids>("leadIds", only_leads),
               json::field<&ActivityArgs::importance>(
                   "importance",
                   R"(Only this level of importance: "high", "medium" (with those not ranked) or "low". Every level when left out.)"),
               json::field<&ActivityArgs::cursor>(
                   "cursor", "Where the page starts: the `next` of the previous page. The newest first when left out."),
               json::field<&ActivityArgs::limit>("limit", "How many activities to return, at most 100. 50 when left out."))
        .closed();
  }
};
QV_JSON(ActivityArgs);

struct CountActivityArgs {
  std::optional<Kind> kind;
  std::optional<std::vector<std::string>> lead_ids;
  static constexpr auto describe() {
    return json::record<CountActivityArgs>("Which part of the activity feed to count.",
                                           json::field<&CountActivityArgs::kind>("kind", only_kind),
                                           json::field<&CountActivityArgs::lead_ids>("leadIds", only_leads))
        .closed();
  }
};
QV_JSON(CountActivityArgs);

struct Item {
  json::Value item;
  static constexpr auto describe() {
    return json::record<Item>(
        "", json::field<&Item::item>("item", "Everything the Apify actor returned for the activity: engagement counts, "
                                             "images, the author's headline, the post it was on."));
  }
};
QV_JSON(Item);

// The line that lists a post's media before its pictures: how many pictures follow, and every one
// of its pictures and its card, whether fetched or not.
struct MediaLine {
  std::uint32_t attached = 0;
  std::vector<core::media::Image> images;
  std::optional<core::media::Card> card;
  static constexpr auto describe() {
    return json::record<MediaLine>("", json::field<&MediaLine::attached>("attached"),
                                   json::field<&MediaLine::images>("images"), json::field<&MediaLine::card>("card"));
  }
};
QV_JSON(MediaLine);

// At most this many of a post's pictures go with one answer, its card's last.
inline constexpr std::size_t most_pictures = 10;

// A page of the feed, its limit within 1 to 100 (50 when not given), cut to the answer's budget:
// when activities are left out, `next` names the first of them.
Task<Written<FeedPage>> get_activity(Server& server, ActivityArgs args);
Task<core::review::ImportanceCounts> count_activity(Server& server, CountActivityArgs args);
// "no activity with id {}" when the server has none.
Task<Item> get_activity_item(Server& server, ActivityItemArgs args);
Task<Content> view_activity_media(Server& server, ActivityItemArgs args);

}  // namespace quorvel::mcp::activities
