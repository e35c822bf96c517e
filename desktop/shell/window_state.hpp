#pragma once
// The main window's geometry kept between runs in ".window-state.json" in the data folder. Only size,
// position, maximised and full screen are kept; whether the window is shown is never taken from it.

#include <filesystem>
#include <optional>

namespace quorvel::shell {

inline constexpr const char* window_state_file = ".window-state.json";

struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<int> x;  // where the display server lets us know it
  std::optional<int> y;
  bool maximized = false;
  bool fullscreen = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// The state kept for the window with that label; none when the file is missing, unreadable or holds
// nothing usable for it.
std::optional<WindowState> read_window_state(const std::filesystem::path& file, std::string_view label);

// Replaces the window's entry, keeping the others; written through a temporary file.
bool write_window_state(const std::filesystem::path& file, std::string_view label, const WindowState& state);

}  // namespace quorvel::shell
