#pragma once
// The update checker's view of the application handle: the main window's focus and visibility, read
// on the main thread, and the end of the event loop for a restart.

#include <filesystem>
#include <functional>
#include <memory>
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

// This run's update checker, as the start-up sequence builds it: the updater of this build (none in a
// development copy not pointed at an update host), the application handle seen through AppShell, the
// change announcer and the process's arguments after the program's name. The caller starts run() and
// later hands the checker its Activity.
std::shared_ptr<Updates> make_updates(AppHandle& app, const std::filesystem::path& data_folder, Announce announce,
                                      std::vector<std::string> process_args,
                                      std::function<std::optional<bool>()> main_window_visible,
                                      std::function<void()> quit);

}  // namespace quorvel::updates
