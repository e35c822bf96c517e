/*
 * Answers the activity tools from the review service: a page of the feed, its counts, one whole
 * item, and the pictures of a post. The handlers are coroutines that take their arguments by
 * value, ask the service, and end early with its error when it fails. What they add is the shape
 * of the answer: a page is cut to what one answer may carry, and pictures follow a line of text
 * that lists them.
 */
#include "mcp/activities.hpp"

#include <string>
#include <utility>

#include "app_state.hpp"
#include "core/base64.hpp"
#include "core/json/codec.hpp"
#include "integrations/post_pictures.hpp"
#include "mcp/limits.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "state/review.hpp"

namespace quorvel::mcp::activities {

QV_JSON_DEFINE(ActivityArgs)
QV_JSON_DEFINE(CountActivityArgs)
QV_JSON_DEFINE(Item)
QV_JSON_DEFINE(MediaLine)

namespace {

// The service is looked up in the server's state for each call and returned by reference, so
// nothing here owns it.
state::Review& review_of(Server& server) { return server.state()->service<state::Review>(); }

// Shared by the item and media tools, so an unknown id is refused in the same words by both.
std::string no_activity(const std::string& id) { return "no activity with id " + id; }

}  // namespace

Task<Written<FeedPage>> get_activity(Server& server, ActivityArgs args) {
  // Leads left out become an empty list, which the feed takes as every lead. The list and the
  // cursor are moved out of args here; the limit is not, so it can still be read below.
  core::review::FeedQuery query{args.kind, std::move(args.lead_ids).value_or(std::vector<std::string>{}),
                                args.importance, std::move(args.cursor)};
  auto reading = review_of(server).feed_page(std::move(query), page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(reading));
  // This step can shorten the page. When activities are left out, page.next becomes the id of the
  // first of them, so the next call resumes there without a gap. The texts it returns are the
  // activities already written as JSON.
  const auto texts = fit::measured_page(page.activities, page.next,
                                        [](const core::activities::Activity& activity) { return activity.id; });
  // The frame is written with an empty list and the texts are then set into it, so it must come
  // after the cut to carry the final `next`. That value is copied because the page itself is moved
  // into the result below.
  std::string text = fit::page_text(core::json::write_text(FeedPage{{}, page.next}), texts);
  co_return Written<FeedPage>{std::move(page), std::move(text)};
}

Task<core::review::ImportanceCounts> count_activity(Server& server, CountActivityArgs args) {
  auto counting =
      review_of(server).count_feed(args.kind, std::move(args.lead_ids).value_or(std::vector<std::string>{}));
  co_return co_await std::move(counting);
}

Task<Item> get_activity_item(Server& server, ActivityItemArgs args) {
  // There are two ways to fail here: an error from the service leaves at this line with its own
  // message, while a successful answer that holds nothing becomes the "no activity" sentence.
  QV_CO_TRY(auto item, co_await review_of(server).activity_item(args.activity_id));
  if (!item) co_return core::fail(no_activity(args.activity_id));
  co_return Item{std::move(*item)};
}

Task<Content> view_activity_media(Server& server, ActivityItemArgs args) {
  QV_CO_TRY(auto found, co_await review_of(server).activity(args.activity_id));
  if (!found) co_return core::fail(no_activity(args.activity_id));
  // The addresses must be picked before the post's images and card are moved into the line below.
  // At most ten are taken, with the card's picture last.
  auto addresses = images::pick(*found, most_pictures);
  auto pictures = co_await images::download(std::move(addresses));

  // `attached` counts the pictures that were fetched, while the lists name everything the post
  // has: with 12 images and 10 fetched, it says 10 and still lists 12.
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

namespace quorvel::mcp {

// The text of view_activity_media says "at most 10", which restates most_pictures, so the two have
// to change together. The same holds for the levels of importance: activities not ranked are
// described as medium both here and in the header's argument texts.
std::vector<Route> activities_tools() {
  using namespace activities;
  return {
      tool("get_activity",
              "The activity feed: what the leads posted and commented, newest finds first, each shown once. Filter "
              "by kind, lead or importance (high, medium or low; one not ranked counts as medium); page with "
              "`cursor` set to the previous page's `next` (null after the last page), with the same filters. "
              "createdAt is when the app found it. count_activity tells how many there are at each importance.",
           &get_activity),
      tool("count_activity",
              "How many activities the feed (get_activity) holds at each importance, for a kind and some leads "
              "(every kind and lead when left out): `high`, `medium` (with those not ranked) and `low`, as the "
              "Activity screen's sub-tabs count them. For those waiting for review, get_status's "
              "`toReview.byImportance`.",
           &count_activity),
      tool("get_activity_item",
              "Everything collected for one activity: the full item the Apify actor returned, with what the feed "
              "leaves out (engagement counts, images, the author's headline).",
           &get_activity_item),
      tool("view_activity_media",
                    "Shows you what one activity's post shows besides its text, as images to look at: its photos, a "
                    "video's cover, a document's first pages, then the picture of the card it links to (an article's "
                    "preview, a job's logo), at most 10, after a line listing them. For a comment, the post it was "
                    "on; for a repost, the original. An activity's `media` (in get_activity, list_proposals, "
                    "get_proposal) says whether it has any. Look at them whenever what a post shows matters: judging "
                    "it, or revising or suggesting a proposal for it.",
           &view_activity_media),
  };
}

}  // namespace quorvel::mcp
