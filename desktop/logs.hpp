#pragma once
// The event log: logs.jsonl in the data folder, one compact JSON object a line.
// record() never fails and does nothing until init() has installed the log.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quorvel::logs {

enum class Level { info = 0, warn = 1, error = 2 };

// Appends one entry; context is as a rule an object of named values.
void record(Level level, std::string_view event, std::string_view message, const nlohmann::ordered_json& context);
void record(Level level, std::string_view event, std::string_view message);

}  // namespace quorvel::logs
