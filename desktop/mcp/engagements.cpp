#include "mcp/engagements.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/engagements.hpp"
#include "state/responses.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(RecordEngagementArgs)
QV_JSON_DEFINE(ShownRepliesArgs)
QV_JSON_DEFINE(EngagementArgs)
QV_JSON_DEFINE(ByHandOnActivityArgs)
QV_JSON_DEFINE(Responses)
QV_JSON_DEFINE(Notified)

namespace review = quorvel::core::review;

Task<ActivityCard> record_engagement(Server& server, RecordEngagementArgs args) {
  return server.state()->engagements->record_from(std::move(args.activity_id), std::move(args.made),
                                                  quorvel::core::engagements::Source::claude);
}

Task<review::Recorded> record_by_hand_on_activity(Server& server, ByHandOnActivityArgs args) {
  auto recorded = server.state()->engagements->record_by_hand(args.kind, std::move(args.linkedin_id),
                                                              std::move(args.made));
  QV_CO_TRY(auto cards, co_await std::move(recorded));
  co_return review::Recorded{std::move(cards)};
}

Task<review::Engagements> list_engagements(Server& server, ActivityItemArgs args) {
  auto listed = server.state()->engagements->list(std::move(args.activity_id));
  QV_CO_TRY(auto engagements, co_await std::move(listed));
  co_return review::Engagements{std::move(engagements)};
}

Task<Done> delete_engagement(Server& server, EngagementArgs args) {
  auto removed = server.state()->engagements->remove(std::move(args.engagement_id));
  QV_CO_CHECK(co_await std::move(removed));
  co_return Done{"Deleted."};
}

Task<review::Review> activities_for_comments(Server& server, CommentUrnsArgs args) {
  auto found = server.state()->engagements->activities_for_comments(std::move(args.comment_urns));
  QV_CO_TRY(auto cards, co_await std::move(found));
  co_return review::Review{std::move(cards)};
}

Task<core::review::Recorded> record_response(Server& server, Notified args) {
  auto recording = server.state()->responses->record(std::move(args.comment_urn), std::move(args.comment_text),
                                                     std::move(args.response), std::move(args.by), args.made_at);
  QV_CO_TRY(auto cards, co_await std::move(recording));
  co_return core::review::Recorded{std::move(cards)};
}

Task<core::review::Recorded> complete_replies(Server& server, ShownRepliesArgs args) {
  auto completing = server.state()->responses->complete(std::move(args.replies));
  QV_CO_TRY(auto cards, co_await std::move(completing));
  co_return core::review::Recorded{std::move(cards)};
}

Task<Responses> list_responses(Server& server, ActivityItemArgs args) {
  auto listing = server.state()->responses->list(std::move(args.activity_id));
  QV_CO_TRY(auto responses, co_await std::move(listing));
  co_return Responses{std::move(responses)};
}

}  // namespace quorvel::mcp
