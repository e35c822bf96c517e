#include "mcp/preferences.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/settings.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(MockArgs)
QV_JSON_DEFINE(DefaultOwnerArgs)
QV_JSON_DEFINE(ModelArgs)
QV_JSON_DEFINE(EffortArgs)

Task<Done> saved(Task<void> change) {
  QV_CO_CHECK(co_await std::move(change));
  co_return Done{"Saved."};
}

namespace {

state::Settings& settings(Server& server) { return *server.state()->settings; }

}  // namespace

Task<Done> set_collect_comments(Server& server, CommentsArgs args) {
  return saved(settings(server).set_collect_comments(args.enabled));
}
Task<Done> set_auto_react(Server& server, CommentsArgs args) { return saved(settings(server).set_auto_react(args.enabled)); }
Task<Done> set_auto_repost(Server& server, CommentsArgs args) { return saved(settings(server).set_auto_repost(args.enabled)); }
Task<Done> set_scheduling(Server& server, CommentsArgs args) { return saved(settings(server).set_scheduling(args.enabled)); }
Task<Done> set_auto_run(Server& server, CommentsArgs args) { return saved(settings(server).set_auto_run(args.enabled)); }
Task<Done> set_advanced(Server& server, CommentsArgs args) { return saved(settings(server).set_advanced(args.enabled)); }

Task<Done> set_mock_zezarir(Server& server, MockArgs args) {
  return saved(settings(server).set_mock_zezarir(args.enabled));
}
Task<Done> set_default_owner(Server& server, DefaultOwnerArgs args) {
  return saved(settings(server).set_default_owner(std::move(args.owner)));
}
Task<Done> set_model(Server& server, ModelArgs args) { return saved(settings(server).set_model(args.model)); }
Task<Done> set_effort(Server& server, EffortArgs args) { return saved(settings(server).set_effort(args.effort)); }
Task<Done> set_launch_at_login(Server& server, browser::LaunchArgs args) {
  return saved(settings(server).set_launch_at_login(args.enabled));
}

Task<core::settings::ImportanceLevels> get_importance_levels(Server& server) { return settings(server).org_settings(); }
Task<Done> set_importance_levels(Server& server, core::settings::ImportanceLevels levels) {
  return saved(settings(server).set_importance_levels(std::move(levels)));
}

}  // namespace quorvel::mcp
