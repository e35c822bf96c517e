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

std::shared_ptr<Updates> make_updates(AppHandle& app, const std::filesystem::path& data_folder, Announce announce,
                                      std::vector<std::string> process_args,
                                      std::function<std::optional<bool>()> main_window_visible,
                                      std::function<void()> quit) {
  std::optional<Updater> updater;
  if (auto settings = settings_for_this_build(data_folder)) updater.emplace(std::move(*settings));
  return std::make_shared<Updates>(app.executor(), std::move(updater),
                                   std::make_shared<AppShell>(app, std::move(main_window_visible), std::move(quit)),
                                   std::move(announce), std::move(process_args));
}

}  // namespace quorvel::updates
