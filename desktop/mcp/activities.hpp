#pragma once
// The activity feed tools' records: which part of the feed to page through or count, and the
// whole item the scraper returned for one activity.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/review.hpp"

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

}  // namespace quorvel::mcp::activities
