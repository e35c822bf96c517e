#pragma once
// The update and event-log tools: where updating stands, and the log's latest entries as the
// assistant reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chats.hpp"
#include "core/json/record.hpp"
#include "runtime/asio.hpp"
#include "storage/logs.hpp"
#include "updates/checker.hpp"

namespace quorvel::logs {
struct Entry;
}

namespace quorvel::mcp {
class Server;
}

namespace quorvel::logs {

constexpr auto describe(Level) {
  namespace json = quorvel::core::json;
  return json::enumeration<Level>("How bad it was, the least first: Info < Warn < Error, as they are declared.",
                                  json::word(Level::info, "info"), json::word(Level::warn, "warn"),
                                  json::word(Level::error, "error"));
}
QV_JSON(Level);

}  // namespace quorvel::logs

namespace quorvel::mcp::event_log {

namespace json = quorvel::core::json;
using quorvel::logs::Level;
using quorvel::updates::Update;

struct UpdateCheck {
  Update update;
  static constexpr auto describe() {
    return json::record<UpdateCheck>(
        "Whether a newer release is out (src/updates), in an object, as MCP structured results are.",
        json::field<&UpdateCheck::update>("update"));
  }
};
QV_JSON(UpdateCheck);

struct LogsArgs {
  std::optional<json::usize> limit;
  std::optional<Level> level;
  static constexpr auto describe() {
    return json::record<LogsArgs>(
               "", json::field<&LogsArgs::limit>("limit", "How many entries, the newest first, 1 to 100; 30 when not given."),
               json::field<&LogsArgs::level>(
                   "level",
                   R"(The least level read: "warn" for warnings and errors only, "error" for errors only; "info", everything, when not given.)"))
        .closed();
  }
};
QV_JSON(LogsArgs);

// One line of the event log as the assistant reads it.
struct Entry {
  std::int64_t at = 0;
  Level level = Level::info;
  std::string event;
  std::string message;
  json::Value context;
  static constexpr auto describe() {
    return json::record<Entry>("One thing that happened.", json::field<&Entry::at>("at", "When, in milliseconds."),
                               json::field<&Entry::level>("level"),
                               json::field<&Entry::event>("event", R"(What, in kebab case: "api-failed".)"),
                               json::field<&Entry::message>("message", "What the user was told, or would be."),
                               json::field<&Entry::context>("context", "Where and how: an object, `{}` for nothing more."));
  }
};
QV_JSON(Entry);

struct Logged {
  std::vector<Entry> entries;
  static constexpr auto describe() {
    return json::record<Logged>(
        "The log's latest entries, the newest first (src/logs), in an object, as MCP structured results are.",
        json::field<&Logged::entries>("entries"));
  }
};
QV_JSON(Logged);

// How many entries get_logs answers: 30 when not given, else within 1 to 100.
std::size_t entries_asked(std::optional<json::usize> limit);
// The log is read on the blocking pool from its end, as far as the asked entries lie; a run whose
// log never opened answers no entries.
Task<Logged> get_logs(Server& server, LogsArgs args);
// A state that has a version (downloading, ready, installing) is answered at once, without checking.
Task<UpdateCheck> check_for_update(Server& server);
// While a release is still downloading it answers so, where the update screen would wait for it.
Task<core::chats::Done> install_update(Server& server);

}  // namespace quorvel::mcp::event_log
