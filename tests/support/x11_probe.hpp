#pragma once
// Looks at the real windows on the test display: which top-level windows a process has, whether they
// are mapped, and what they show.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

struct XWindowInfo {
  unsigned long id = 0;
  std::string title;
  bool viewable = false;
  int width = 0, height = 0;
};

// The top-level windows that the process with this pid owns (by _NET_WM_PID).
std::vector<XWindowInfo> windows_of(int pid);

// The process's main window ("Quorvel") while it is shown.
std::optional<XWindowInfo> shown_window(int pid);

// Whether the window shows more than one colour: a web view that has painted nothing yet is uniform.
// One image of the whole window, taken on one connection.
bool shows_more_than_one_colour(unsigned long window);

// Writes what the window shows as a PNG file.
bool save_screenshot(unsigned long window, const std::filesystem::path& file);

// Where tests leave their screenshots (the build folder; never committed).
std::filesystem::path screenshot_folder();

}  // namespace quorvel::testing
