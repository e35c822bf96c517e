#pragma once
// The update commands of the page: neither takes payload keys.

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::updates {
class Updates;
}

namespace quorvel::commands {

// Answers the update state as JSON, or the error's sentence.
Task<nlohmann::ordered_json> check_for_update(updates::Updates& updates);
// Answers null, or the error's sentence; when it succeeds the application restarts.
Task<nlohmann::ordered_json> install_update(updates::Updates& updates);

}  // namespace quorvel::commands
