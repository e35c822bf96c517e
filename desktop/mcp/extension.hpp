#pragma once
// The records of the tools on the Chrome extension and on starting at login, and the extension
// tools' bodies.

#include <string>

#include "core/chats.hpp"
#include "core/json/record.hpp"
#include "integrations/extension.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {
class Server;
}

namespace quorvel::mcp::browser {

namespace json = quorvel::core::json;
using quorvel::extension::Versions;

struct CheckExtensionArgs {
  std::string version;
  static constexpr auto describe() {
    return json::record<CheckExtensionArgs>(
               "", json::field<&CheckExtensionArgs::version>(
                       "version", R"(The extension's own version, from its manifest: "0.2.0".)"))
        .closed();
  }
};
QV_JSON(CheckExtensionArgs);

struct LaunchArgs {
  bool enabled = false;
  static constexpr auto describe() {
    return json::record<LaunchArgs>("", json::field<&LaunchArgs::enabled>("enabled")).closed();
  }
};
QV_JSON(LaunchArgs);

// The extension's report of its own version, answered with the version this build carries; a
// changed report announces `settings`, which the window's extension setting reads again on.
Task<Versions> check_extension(Server& server, CheckExtensionArgs args);
// A fresh copy in Downloads, and the steps to load it; nothing is opened or shown.
Task<core::chats::Done> download_chrome_extension(Server& server);

}  // namespace quorvel::mcp::browser
