#include "mcp/activities.hpp"

#include <string>
#include <utility>

#include "app_state.hpp"
#include "core/base64.hpp"
#include "core/json/codec.hpp"
#include "integrations/post_pictures.hpp"
#include "mcp/limits.hpp"
#include "mcp/router.hpp"
#include "state/review.hpp"

namespace quorvel::mcp::activities {

QV_JSON_DEFINE(ActivityArgs)
QV_JSON_DEFINE(CountActivityArgs)
QV_JSON_DEFINE(Item)
QV_JSON_DEFINE(MediaLine)

namespace {

state::Review& review_of(Server& server) { return *server.state()->review; }

std::string no_activity(const std::string& id) { return "no activity with id " + id; }

}  // namespace

Task<Written<FeedPage>> get_activity(Server& server, ActivityArgs args) {
  core::review::FeedQuery query{args.kind, std::move(args.lead_ids).value_or(std::vector<std::string>{}),
                                args.importance, std::move(args.cursor)};
  auto reading = review_of(server).feed_page(std::move(query), page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(reading));
  const auto texts = fit::measured_page(page.activities, page.next,
                                        [](const core::activities::Activity& activity) { return activity.id; });
  std::string text = fit::page_text(core::json::write_text(FeedPage{{}, page.next}), texts);
  co_return Written<FeedPage>{std::move(page), std::move(text)};
}

Task<core::review::ImportanceCounts> count_activity(Server& server, CountActivityArgs args) {
  auto counting =
      review_of(server).count_feed(args.kind, std::move(args.lead_ids).value_or(std::vector<std::string>{}));
  co_return co_await std::move(counting);
}

Task<Item> get_activity_item(Server& server, ActivityItemArgs args) {
  QV_CO_TRY(auto item, co_await review_of(server).activity_item(args.activity_id));
  if (!item) co_return core::fail(no_activity(args.activity_id));
  co_return Item{std::move(*item)};
}

Task<Content> view_activity_media(Server& server, ActivityItemArgs args) {
  QV_CO_TRY(auto found, co_await review_of(server).activity(args.activity_id));
  if (!found) co_return core::fail(no_activity(args.activity_id));
  auto addresses = images::pick(*found, most_pictures);
  auto pictures = co_await images::download(std::move(addresses));

  const MediaLine line{static_cast<std::uint32_t>(pictures.size()), std::move(found->media.images),
                       std::move(found->media.card)};
  Content content{core::json::write_text(line), {}};
  content.images.reserve(pictures.size());
  // The fetch hands each picture over in base64, as the writer sends it; the answer encodes it again.
  for (auto& picture : pictures) {
    if (auto bytes = core::base64::decode(picture.data))
      content.images.push_back({std::move(picture.media_type), std::move(*bytes)});
  }
  co_return content;
}

}  // namespace quorvel::mcp::activities
