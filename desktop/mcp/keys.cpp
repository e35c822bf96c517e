#include "mcp/keys.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/settings.hpp"
#include "state/publications.hpp"

namespace quorvel::mcp::keys {

QV_JSON_DEFINE(TokenArgs)
QV_JSON_DEFINE(ZezarirKeyArgs)
QV_JSON_DEFINE(PlatformArgs)
QV_JSON_DEFINE(LinkedinConnections)

namespace {

namespace sentences {
inline constexpr std::string_view saved = "Saved.";
inline constexpr std::string_view key_saved =
    "Saved. Choose the LinkedIn account to comment as with set_zezarir_platform.";
inline constexpr std::string_view platform_saved = "Saved. Queued comments are published as this account from now on.";
}  // namespace sentences

core::chats::Done done(std::string_view sentence) { return core::chats::Done{std::string(sentence)}; }

}  // namespace

Task<core::chats::Done> set_apify_token(Server& server, TokenArgs args) {
  auto saving = server.state()->settings->set_apify_token(std::move(args.token));
  QV_CO_CHECK(co_await std::move(saving));
  co_return done(sentences::saved);
}

Task<core::chats::Done> set_zezarir_key(Server& server, ZezarirKeyArgs args) {
  auto saving = server.state()->settings->set_zezarir_key(std::move(args.key));
  QV_CO_CHECK(co_await std::move(saving));
  co_return done(sentences::key_saved);
}

Task<core::chats::Done> set_zezarir_platform(Server& server, PlatformArgs args) {
  auto choosing = server.state()->publications->set_zezarir_platform(std::move(args.platform_id));
  QV_CO_CHECK(co_await std::move(choosing));
  co_return done(sentences::platform_saved);
}

}  // namespace quorvel::mcp::keys
