/*
 * Answers the two tools on the Chrome extension: one compares the version the extension reports
 * with the bundled one, the other saves a copy of the bundle and tells how to load it. Both take
 * their folders from the app's state, and the last reported version is kept there too, so it
 * outlives the call.
 */
#include "mcp/extension.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"

namespace quorvel::mcp::browser {

QV_JSON_DEFINE(CheckExtensionArgs)
QV_JSON_DEFINE(LaunchArgs)

namespace {

// Chrome's own name for the page that lists the installed extensions.
inline constexpr std::string_view extensions_page = "chrome://extensions";

std::string load_steps(const std::string& path) {
  return "Saved to " + path + ". In Chrome: open " + std::string(extensions_page) +
         ", turn on Developer mode (top right), click Load unpacked and choose that folder. After a later download, "
         "press reload on the extension's card instead.";
}

}  // namespace

Task<Versions> check_extension(Server& server, CheckExtensionArgs args) {
  auto& state = *server.state();
  // Recorded before versions() reads the state, so that the answer's installed version is the one
  // just reported. Whether it changed is known only here, since the older value is gone
  // afterwards.
  const bool changed = state.extension_version.report(std::move(args.version));
  auto answer = extension::versions({state.extension_folder, state.downloads_folder}, state.extension_version);
  if (changed) state.announce({quorvel::core::Topic::settings});
  co_return answer;
}

Task<core::chats::Done> download_chrome_extension(Server& server) {
  auto& state = *server.state();
  // A failed download ends the tool here with its reason, so the steps are given only for a folder
  // that was saved.
  QV_CO_TRY(auto path, extension::download({state.extension_folder, state.downloads_folder}, nullptr));
  co_return core::chats::Done{load_steps(path)};
}

}  // namespace quorvel::mcp::browser

namespace quorvel::mcp {

std::vector<Route> extension_tools() {
  using namespace browser;
  return {
      tool("download_chrome_extension",
           "Saves the Quorvel Chrome extension to the user's Downloads folder (\"Quorvel Extension\"), replacing "
           "an earlier copy, and returns the steps to load it in Chrome. Its side panel shows whether the "
           "LinkedIn profile open in Chrome is a lead, and adds it.",
           &download_chrome_extension),
      tool("check_extension",
           "For the Quorvel Chrome extension, which calls it when its panel opens: reports the extension's version "
           "and answers whether it is the one this app bundles (current). Any other version must be replaced "
           "with download_chrome_extension.",
           &check_extension),
  };
}

}  // namespace quorvel::mcp
