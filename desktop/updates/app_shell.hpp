#pragma once
// The update checker's view of the application handle: the main window's focus and visibility, read
// on the main thread, and the end of the event loop for a restart.

#include <functional>
#include <optional>

#include "updates.hpp"

namespace quorvel {
class AppHandle;
}

namespace quorvel::updates {

class AppShell final : public Shell {
 public:
  // visible answers whether the main window is visible (nothing when it cannot tell); quit ends the
  // event loop. Both are called on the main thread. app outlives this.
  AppShell(AppHandle& app, std::function<std::optional<bool>()> visible, std::function<void()> quit);

  awaitable<std::optional<WindowFacts>> main_window() override;
  void end_for_restart() override;

 private:
  AppHandle& app_;
  std::function<std::optional<bool>()> visible_;
  std::function<void()> quit_;
};

}  // namespace quorvel::updates
