#pragma once
// The window application's start-up step: the shell calls it once, on the main thread, when the
// event loop is ready. A returned error ends the process with status 101.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace quorvel {

class AppHandle;
class HeadlessApp;

// args are the process's arguments, the program's own path first; "--hidden" keeps the window hidden.
// main thread only
quorvel::core::Result<void> setup(AppHandle& app, std::span<const std::string> args);

// Runs setup on the headless application's main thread and waits for it.
quorvel::core::Result<void> run_setup(HeadlessApp& app, std::vector<std::string> args);

// The old in-app browser's folder: removed, or left with a warning when its web-view store may still
// exist. Both warnings carry the folder's path.
void remove_browser_folder(const std::filesystem::path& folder);
void log_folder_warning(std::string_view event, std::string_view message, const std::filesystem::path& folder);
void clear_old_browser_data(AppHandle& app, const std::filesystem::path& data_folder);

}  // namespace quorvel
