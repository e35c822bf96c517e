/*
 * Answers the tools that read the event log and that check for or install an update. `logs_tools`
 * ties each name and description to its coroutine, which takes what it needs from the installed
 * log or from the server's state. Failures come back as a sentence for the assistant, either one
 * of those below or the updater's own. Checking and installing both look at the pending version
 * first, so that a download already under way is neither started twice nor waited for.
 */
#include "mcp/logs.hpp"

#include <algorithm>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "runtime/blocking.hpp"
#include "storage/log_file.hpp"

namespace quorvel::logs {

QV_JSON_DEFINE(Level)

}  // namespace quorvel::logs

namespace quorvel::mcp::event_log {

QV_JSON_DEFINE(UpdateCheck)
QV_JSON_DEFINE(LogsArgs)
QV_JSON_DEFINE(Entry)
QV_JSON_DEFINE(Logged)

namespace {

namespace sentences {
inline constexpr std::string_view unreadable_log = "could not read the log: ";
// For a state that holds no `updates` at all. A development copy does hold one, without an updater
// inside, and gets the updater's own sentence instead.
inline constexpr std::string_view no_updates = "Updates are not set up in this run.";
inline constexpr std::string_view still_downloading = "Quorvel is still downloading the update: try again in a minute";
inline constexpr std::string_view installed = "Installed; Quorvel is restarting into the new version.";
}  // namespace sentences

// Both numbers are also written out in the description of `LogsArgs::limit`, which has to change
// with them.
inline constexpr std::size_t default_entries = 30;
inline constexpr std::size_t most_entries = 100;

}  // namespace

std::size_t entries_asked(std::optional<json::usize> limit) {
  if (!limit) return default_entries;
  // Clamped while still a `usize` and cast afterwards, so a huge limit becomes 100 and 0 becomes
  // 1.
  return static_cast<std::size_t>(std::clamp<json::usize>(*limit, 1, most_entries));
}

Task<Logged> get_logs(Server&, LogsArgs args) {
  const auto least = args.level.value_or(Level::info);
  const auto count = entries_asked(args.limit);
  auto log = logs::installed_log();
  if (!log) co_return Logged{};
  // The read runs on the blocking pool, so the lambda takes copies of the log handle, the level
  // and the count. The level is tested during the read and `count` counts only entries that pass:
  // asking for 30 warnings reaches back past the lines between them.
  auto reading = runtime::run_blocking([log, least, count] {
    return logs::read_newest(*log, [least](const logs::Entry& e) { return e.level >= least; }, count);
  });
  auto read = co_await std::move(reading);
  if (!read) co_return quorvel::core::fail(std::string(sentences::unreadable_log) + read.error().message);
  Logged out;
  for (auto& e : *read)
    out.entries.push_back(Entry{e.at, e.level, std::move(e.event), std::move(e.message), std::move(e.context)});
  co_return out;
}

Task<UpdateCheck> check_for_update(Server& server) {
  const auto& updater = server.state()->updates;
  if (!updater) co_return quorvel::core::fail(std::string(sentences::no_updates));
  // Without this, a second check during a download would ask for the release again.
  if (auto now = updates::pending_version(*updater); now.has_version()) co_return UpdateCheck{std::move(now)};
  auto checking = updates::check(*updater);
  auto checked = co_await std::move(checking);
  if (!checked) co_return quorvel::core::fail(updates::error_text(checked.error()));
  co_return UpdateCheck{std::move(checked).value()};
}

Task<core::chats::Done> install_update(Server& server) {
  const auto& updater = server.state()->updates;
  if (!updater) co_return quorvel::core::fail(std::string(sentences::no_updates));
  // `has_updater` comes first so that a development copy goes on to `install_on_request`, which
  // words its refusal. An update already being installed passes here too and is refused there.
  if (updater->has_updater() && updates::pending_version(*updater).state() == Update::State::downloading)
    co_return quorvel::core::fail(std::string(sentences::still_downloading));
  auto installing = updates::install_on_request(*updater);
  auto done = co_await std::move(installing);
  if (!done) co_return quorvel::core::fail(updates::error_text(done.error()));
  co_return core::chats::Done{std::string(sentences::installed)};
}

}  // namespace quorvel::mcp::event_log

namespace quorvel::mcp {

// The descriptions are what the assistant goes by when it picks a tool and reads the answer, so
// the states, levels and event names in them have to keep up with the code.
std::vector<Route> logs_tools() {
  using namespace event_log;
  return {
      tool("check_for_update",
           "Checks now whether a newer version of Quorvel has been released, and downloads it if so (the app "
           "also checks at launch and every hour, and installs a downloaded version on its own at the first "
           "quiet moment; get_status shows where it stands as `update`). `state` is `downloading` or `ready` "
           "with the new `version`, `installing`, `current` when this is the latest, `unknown` when the check "
           "failed, or `off` in a development copy, which never updates.",
           &check_for_update),
      tool("get_logs",
           "What the app did on this computer lately, the newest first: the app's log of the last week. Every "
           "call to Quorvel's server, answered (`api-answered`: path, status, size, how long) or not "
           "(`api-failed`: why); its live connection to the org's changes (`changes-connected`, `changes-ended`, "
           "`changes-failed`) and each change it heard (`changed`, the topics); the app's starts, sign-ins, org "
           "switches, runs (`run-started`, `run-ended`), MCP tool calls (`mcp-called`) and updates. Ask `level: "
           "\"warn\"` for the failures alone, which the answered calls otherwise crowd out. Read it when the user "
           "reports errors or slowness, to say what failed, how often and why, how slow the calls were and how "
           "many there were, and whether it looks like their connection (cut-short answers, timeouts, a server "
           "out of reach) or the app. The user exports the whole log from Settings › App to share it.",
           &get_logs),
      tool("install_update",
           "Installs the newer version of Quorvel now, instead of at the next quiet moment, and restarts the app "
           "into it, which ends this MCP session; reconnect after a few seconds. Only when the user asks. Fails "
           "when nothing newer is out, or in a development copy.",
           &install_update),
  };
}

}  // namespace quorvel::mcp
