#pragma once
// The executable's entry: the mode is chosen from the arguments alone, before anything else is built.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::entry {

enum class Mode {
  window,       // the window application
  bridge,       // "--mcp": the standard-input bridge to the MCP server
  chrome_host,  // "chrome-extension://…": the browser extension's native-messaging host
};

// args includes the program's own path. "--mcp" anywhere wins over "chrome-extension://".
Mode choose_mode(std::span<const std::string> args);

// The window application; it lives in the shell and is handed in so that this layer knows no GTK.
using WindowApp = int (*)(std::vector<std::string> args);

int main_entry(int argc, char** argv, WindowApp window);

// The shared object that holds the window application: beside the executable in a build or a
// self-contained install folder, else in the installed layout's library folder.
inline constexpr std::string_view window_module = "libquorvel_window.so";
std::filesystem::path window_module_path(const std::filesystem::path& executable);

// Loads window_module and runs its window application; the bridge and the browser host never load it,
// nor the GTK and WebKit libraries it needs.
int run_window(std::vector<std::string> args);

}  // namespace quorvel::entry
