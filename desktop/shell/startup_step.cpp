/*
 * Makes the data folder, builds the tray icon, and titles and shows the main window. A folder that
 * can't be made ends the step before the icon or window is touched.
 */
#include "shell/startup_step.hpp"

#include <algorithm>
#include <filesystem>

#include "app_handle.hpp"
#include "core/product.hpp"
#include "paths.hpp"

namespace quorvel::shell {

quorvel_core::Result<void> startup_step(AppHandle& app, std::span<const std::string> args) {
  QV_TRY(auto folder, paths::data_folder());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return quorvel_core::fail("Couldn't make the data folder: " + ec.message());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  QV_CHECK(app.build_tray_icon());
  QV_CHECK(app.set_main_window_title(quorvel_core::product::name));
  // Only an argument that equals "--hidden" keeps the window back; without arguments it is shown.
  if (std::none_of(args.begin(), args.end(), [](const std::string& a) { return a == "--hidden"; })) {
    app.show_main_window();
  }
  return {};
}

}  // namespace quorvel::shell
