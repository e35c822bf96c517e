/*
 * Handles the tools that save the two service keys and choose the LinkedIn account that schedules
 * are sent as. A setter's arguments arrive decoded as a record, their text is moved into a
 * settings or publications use-case, and a fixed sentence is answered once that use-case succeeds;
 * an error leaves at QV_CO_CHECK. Listing the connections needs no handler here, because the route
 * table binds it straight to its use-case.
 */
#include "mcp/keys.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "state/publications.hpp"
#include "state/settings.hpp"

namespace quorvel::mcp::keys {

// Pairs with the QV_JSON lines in the header; standing here, they keep the codec include out of
// it.
QV_JSON_DEFINE(TokenArgs)
QV_JSON_DEFINE(ZezarirKeyArgs)
QV_JSON_DEFINE(PlatformArgs)
QV_JSON_DEFINE(LinkedinConnections)

namespace {

namespace sentences {
inline constexpr std::string_view saved = "Saved.";
// Also answers an empty key, which removes the saved one: the handler does not tell saving from
// removing.
inline constexpr std::string_view key_saved =
    "Saved. Choose the LinkedIn account to comment as with set_zezarir_platform.";
inline constexpr std::string_view platform_saved = "Saved. Queued comments are published as this account from now on.";
}  // namespace sentences

core::chats::Done done(std::string_view sentence) { return core::chats::Done{std::string(sentence)}; }

}  // namespace

// The arguments are taken by value so that the coroutine's frame owns them while it is suspended;
// the server is only referenced and must outlive the task.
Task<core::chats::Done> set_apify_token(Server& server, TokenArgs args) {
  // The text goes on as it was typed. Trimming, the shape check and the choice between saving and
  // removing belong to the use-case.
  auto saving = server.state()->service<state::Settings>().set_apify_token(std::move(args.token));
  // Must stand before the answer, or a refused token would still be reported as saved.
  QV_CO_CHECK(co_await std::move(saving));
  co_return done(sentences::saved);
}

Task<core::chats::Done> set_zezarir_key(Server& server, ZezarirKeyArgs args) {
  auto saving = server.state()->service<state::Settings>().set_zezarir_key(std::move(args.key));
  QV_CO_CHECK(co_await std::move(saving));
  co_return done(sentences::key_saved);
}

Task<core::chats::Done> set_zezarir_platform(Server& server, PlatformArgs args) {
  // Goes to Publications, not Settings: the id is first looked up among the accounts the org's
  // keys reach, and only then saved.
  auto choosing = server.state()->service<state::Publications>().set_zezarir_platform(std::move(args.platform_id));
  QV_CO_CHECK(co_await std::move(choosing));
  co_return done(sentences::platform_saved);
}

}  // namespace quorvel::mcp::keys

namespace quorvel::mcp {

// The setters are registered by address; the listing's as<LinkedinConnections> puts the bare list
// under "connections".
std::vector<Route> keys_tools() {
  using namespace keys;
  return {
      tool("set_apify_token",
           "Saves the Apify API token the runs use, replacing any saved one; an empty token removes it. The token "
           "can be set but never read back.",
           &set_apify_token),
      tool("set_zezarir_key",
           "Saves the Zezarir API key schedules are sent with, replacing any saved one; an empty key removes it. "
           "Clears the chosen LinkedIn connection, to choose again with set_zezarir_platform. The key can be set "
           "but never read back.",
           &set_zezarir_key),
      tool("list_zezarir_connections",
           "Lists the LinkedIn accounts connected to the user's Zezarir account, to choose which one comments. "
           "Needs the Zezarir key saved.",
           call<&state::Publications::zezarir_connections>, as<LinkedinConnections>),
      tool("set_zezarir_platform",
           "Chooses the user's identity, the LinkedIn account their schedules are sent as, by its platformId from "
           "list_zezarir_accounts (filter.platform \"linkedin\"): one nobody owns, or theirs already, through any "
           "of the org's keys. Choosing it makes it theirs; one the org or another member owns is refused. Only "
           "when the user chooses it.",
           &set_zezarir_platform),
  };
}

}  // namespace quorvel::mcp
