#include "logs.hpp"

#include <nlohmann/json.hpp>

namespace quorvel::logs {

// Until the log is built, entries go nowhere, as before init().
void record(Level, std::string_view, std::string_view, const nlohmann::ordered_json&) {}

void record(Level level, std::string_view event, std::string_view message) {
  record(level, event, message, nlohmann::ordered_json::object());
}

}  // namespace quorvel::logs
