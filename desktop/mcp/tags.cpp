#include "mcp/tags.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/review.hpp"
#include "state/tags.hpp"

namespace quorvel::mcp::tags {

QV_JSON_DEFINE(TagArgs)
QV_JSON_DEFINE(TagEditArgs)
QV_JSON_DEFINE(PriorityTagsArgs)
QV_JSON_DEFINE(TagIdArgs)
QV_JSON_DEFINE(ActivityImportanceArgs)
QV_JSON_DEFINE(ActivityTagsArgs)

namespace {

state::Tags& tags_of(Server& server) { return *server.state()->tags; }
state::Review& review_of(Server& server) { return *server.state()->review; }

}  // namespace

Task<Tags> list_tags(Server& server) {
  QV_CO_TRY(auto listed, co_await tags_of(server).list());
  co_return Tags{std::move(listed)};
}

Task<Tag> add_tag(Server& server, TagArgs args) {
  co_return co_await tags_of(server).add(std::move(args.name), std::move(args.description));
}

Task<Tag> update_tag(Server& server, TagEditArgs args) {
  co_return co_await tags_of(server).update(std::move(args.tag_id), std::move(args.name), std::move(args.description));
}

Task<Tags> set_priority_tags(Server& server, PriorityTagsArgs args) {
  QV_CO_TRY(auto ranked, co_await tags_of(server).set_priority(std::move(args.tag_ids)));
  co_return Tags{std::move(ranked)};
}

Task<Changed> remove_tag(Server& server, TagIdArgs args) {
  QV_CO_TRY(const bool removed, co_await tags_of(server).remove(std::move(args.tag_id)));
  co_return Changed{removed};
}

Task<core::review::ActivityCard> set_activity_importance(Server& server, ActivityImportanceArgs args) {
  co_return co_await review_of(server).set_importance(std::move(args.activity_id), args.importance);
}

Task<core::review::ActivityCard> set_activity_tags(Server& server, ActivityTagsArgs args) {
  co_return co_await review_of(server).set_tags(std::move(args.activity_id), std::move(args.tags));
}

}  // namespace quorvel::mcp::tags
