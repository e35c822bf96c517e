#pragma once
// A connection to the fake API server as the application makes one, for the tests of what runs on it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
}

namespace quorvel::testing {

// Where the API client's call log goes: nowhere, or the process's event log as in the application.
enum class CallLog : bool { quiet, event_log };

// The session file lives in folder, written first from session_text when one is given. The device
// is "Quorvel on test".
std::shared_ptr<Cloud> connect(const asio::any_io_executor& ex, const std::string& origin,
                               const std::filesystem::path& folder, const std::optional<std::string>& session_text,
                               CallLog log = CallLog::quiet);

}  // namespace quorvel::testing
