#include "updates/app_shell.hpp"

#include "app_handle.hpp"
#include "runtime/main_thread.hpp"

namespace quorvel::updates {

AppShell::AppShell(AppHandle& app, std::function<std::optional<bool>()> visible, std::function<void()> quit)
    : app_(app), visible_(std::move(visible)), quit_(std::move(quit)) {}

awaitable<std::optional<WindowFacts>> AppShell::main_window() {
  auto asked = co_await runtime::on_main(app_.main_thread(), [this]() -> std::optional<WindowFacts> {
    if (!app_.has_main_window()) return std::nullopt;
    return WindowFacts{app_.main_window_focused(), visible_ ? visible_() : std::nullopt};
  });
  // A main thread that has stopped cannot tell: the window counts as present, its focus unknown.
  if (!asked) co_return WindowFacts{};
  co_return std::move(*asked);
}

void AppShell::end_for_restart() {
  if (quit_) app_.main_thread().post(quit_);
}

}  // namespace quorvel::updates
