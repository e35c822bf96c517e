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

// The session file lives in folder, written first from session_text when one is given. The device
// is "Quorvel on test", and the API client's call log goes nowhere.
std::shared_ptr<Cloud> connect(const asio::any_io_executor& ex, const std::string& origin,
                               const std::filesystem::path& folder, const std::optional<std::string>& session_text);

}  // namespace quorvel::testing
