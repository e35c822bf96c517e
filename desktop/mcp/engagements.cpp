#include "mcp/engagements.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/responses.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(RecordEngagementArgs)
QV_JSON_DEFINE(ShownRepliesArgs)
QV_JSON_DEFINE(EngagementArgs)
QV_JSON_DEFINE(ByHandOnActivityArgs)
QV_JSON_DEFINE(Responses)
QV_JSON_DEFINE(Notified)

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
