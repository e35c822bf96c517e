#pragma once
// The records of the tools on the Chrome extension and on starting at login.

#include <string>

#include "core/json/record.hpp"
#include "integrations/extension.hpp"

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

}  // namespace quorvel::mcp::browser
