/*
 * Declares the records that the key tools read their arguments into and answer with, and the three
 * setters that take them. Each record's describe() ties a member to its JSON name, and the
 * argument records also carry the text that explains the field to the caller.
 */
#pragma once
// The service key tools: the org's Apify token and Zezarir key, and the LinkedIn account a
// member's schedules are sent as. Neither setter ever answers or echoes what it was given.

#include <string>
#include <vector>

#include "core/chats.hpp"
#include "core/json/record.hpp"
#include "core/zezarir.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {
// A forward declaration is enough, since the setters take the server by reference.
class Server;
}

namespace quorvel::mcp::keys {

namespace json = quorvel::core::json;
using quorvel::core::zezarir::Connection;

struct TokenArgs {
  // Held untrimmed: blanks around the token, or nothing but blanks, are dealt with when it is
  // saved.
  std::string token;
  static constexpr auto describe() {
    return json::record<TokenArgs>(
               "", json::field<&TokenArgs::token>("token",
                                                  "The Apify API token, from https://console.apify.com under Settings, "
                                                  "API & Integrations. An empty string removes the saved one."))
        .closed();
  }
};
QV_JSON(TokenArgs);

struct ZezarirKeyArgs {
  std::string key;
  static constexpr auto describe() {
    return json::record<ZezarirKeyArgs>(
               "", json::field<&ZezarirKeyArgs::key>("key",
                                                     "The Zezarir API key, from https://app.zezarir.com under Settings, "
                                                     "API. An empty string removes the saved one."))
        .closed();
  }
};
QV_JSON(ZezarirKeyArgs);

struct PlatformArgs {
  // The JSON name is platformId, so renaming this member leaves the tool's interface as it is. The
  // id is matched exactly, case included.
  std::string platform_id;
  static constexpr auto describe() {
    return json::record<PlatformArgs>(
               "", json::field<&PlatformArgs::platform_id>(
                       "platformId",
                       R"(The LinkedIn connection's id in Zezarir, "linkedin-Xk3b9Qm2Lp", from list_zezarir_connections.)"))
        .closed();
  }
};
QV_JSON(PlatformArgs);

// An answer, not arguments: it wraps the list in an object, {"connections":[...]}. An account of
// which only the platformId is known is still listed, with its other fields null.
struct LinkedinConnections {
  std::vector<Connection> connections;
  static constexpr auto describe() {
    return json::record<LinkedinConnections>("", json::field<&LinkedinConnections::connections>("connections"));
  }
};
QV_JSON(LinkedinConnections);

Task<core::chats::Done> set_apify_token(Server& server, TokenArgs args);
Task<core::chats::Done> set_zezarir_key(Server& server, ZezarirKeyArgs args);
Task<core::chats::Done> set_zezarir_platform(Server& server, PlatformArgs args);

}  // namespace quorvel::mcp::keys
