#pragma once
// The event log's command: the member picks a file and the log is saved into it.

#include <optional>

#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "storage/logs.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::commands {


// Nothing when the member cancels the dialog, else what was written; or the sentence for the page.
Task<std::optional<logs::Exported>> export_logs(AppHandle& app);

}  // namespace quorvel::commands
