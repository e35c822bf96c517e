#pragma once
// Looks at the real windows on the test display: which top-level windows a process has, whether they
// are mapped, and whether they show anything yet. Pictures of what a window shows come from its web
// view (WebDriver::screenshot), which draws them itself: a copy taken from the display server could
// come out all black.

#include <memory>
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

// The process's main window while it is shown: "Quorvel", or the screen it shows ("To review — Quorvel").
std::optional<XWindowInfo> shown_window(int pid);

// Whether the window shows more than one colour: a web view that has painted nothing yet is uniform.
// One image of the whole window, taken on one connection.
bool shows_more_than_one_colour(unsigned long window);

// The same looks on one connection held for a whole wait. Each function above opens a connection of
// its own; looks on fresh connections every few milliseconds make a loaded X server reset new
// connections, a program's own among them, which then never gets a window.
class DisplayLooks {
 public:
  DisplayLooks();  // the test display (DISPLAY); looks find nothing when it cannot be opened
  ~DisplayLooks();
  DisplayLooks(const DisplayLooks&) = delete;
  DisplayLooks& operator=(const DisplayLooks&) = delete;

  bool opened() const;
  std::vector<XWindowInfo> windows_of(int pid);
  bool shows_more_than_one_colour(unsigned long window);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

// Gives the window the keyboard and presses a key on it through XTEST, as a keyboard does, with
// Shift or Control held while it goes down when asked: the toolkit reads the key as it reads a real
// one (Shift+Tab arrives as ISO_Left_Tab). `keysym` is an X keysym (XK_Tab). False without XTEST.
struct Held {
  bool shift = false;
  bool control = false;
};
bool press_key(unsigned long window, unsigned long keysym, Held held = {});

}  // namespace quorvel::testing
