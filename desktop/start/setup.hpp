#pragma once
// The window application's start-up step: the shell calls it once, on the main thread, when the
// event loop is ready. A returned error ends the process with status 101.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/folder_move.hpp"
#include "core/result.hpp"

namespace quorvel {

class AppHandle;
class HeadlessApp;

// args are the process's arguments, the program's own path first; "--hidden" keeps the window hidden.
// `moved` is what the shell's own move of the old data folder did, when it made one before the
// single-instance check; without it the start-up step moves the folder itself.
// main thread only
quorvel::core::Result<void> setup(AppHandle& app, std::span<const std::string> args,
                                  std::optional<paths::Moved> moved = std::nullopt);

// The event log's line for what the move of the old data folder did; nothing when there was none.
void record_move(paths::Moved moved, const std::filesystem::path& home);

// The same step in three parts, for a shell that shows its window while the long part runs:
// begin_setup on the main thread (the build's check, the data folder, the event log, what a killed
// run left), build_state on any thread (the database, the stores, the workers, the MCP server, the
// state the commands find), finish_setup on the main thread (the tray icon, the title, the window).
// setup() runs the three in turn. A failure of any part ends the start as setup's does.
struct Begun {
  std::filesystem::path home;
  std::filesystem::path folder;
  std::vector<std::string> args;
  bool show_window = true;  // finish_setup shows the window; a shell that showed it already clears it
};
// main thread only
quorvel::core::Result<Begun> begin_setup(AppHandle& app, std::span<const std::string> args,
                                         std::optional<paths::Moved> moved = std::nullopt);
quorvel::core::Result<void> build_state(AppHandle& app, const Begun& begun);
// main thread only
quorvel::core::Result<void> finish_setup(AppHandle& app, const Begun& begun);

// Runs setup on the headless application's main thread and waits for it.
quorvel::core::Result<void> run_setup(HeadlessApp& app, std::vector<std::string> args);

// The old in-app browser's folder: removed, or left with a warning when its web-view store may still
// exist. Both warnings carry the folder's path.
void remove_browser_folder(const std::filesystem::path& folder);
void log_folder_warning(std::string_view event, std::string_view message, const std::filesystem::path& folder);
void clear_old_browser_data(AppHandle& app, const std::filesystem::path& data_folder);

}  // namespace quorvel
