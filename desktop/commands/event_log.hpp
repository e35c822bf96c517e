#pragma once
// The export_logs command: the member picks a file and the event log is saved into it.

#include <nlohmann/json_fwd.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::commands {

// Null when the member cancels the dialog, else {"path", "entries"}; or the sentence for the page.
Task<nlohmann::ordered_json> export_logs(AppHandle& app);

}  // namespace quorvel::commands
