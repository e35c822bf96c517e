#pragma once
// The tray icon (AppIndicator) with its menu: "Open Quorvel", a separator, "Quit Quorvel".

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/result.hpp"

namespace quorvel::shell {

// The application's glyph: a 64×64 PNG, near-black on transparent, the launcher icon's figure without
// its tile as the build rendered it.
std::string tray_glyph_png();

class Tray {
 public:
  struct Handlers {
    std::function<void()> open;
    std::function<void()> quit;
  };
  // Main thread only. The icon lives until the Tray is destroyed.
  static quorvel::core::Result<std::unique_ptr<Tray>> build(Handlers handlers);
  ~Tray();

  // Sets the icon's image again (after the system's appearance changed).
  void refresh_image();
  // The menu's item ids in order ("" for the separator), for tests.
  std::vector<std::string> menu_ids() const;
  std::vector<std::string> menu_labels() const;
  // Runs the menu's handler for an id; unknown ids do nothing.
  void on_menu_event(const std::string& id);

  struct Impl;

 private:
  explicit Tray(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::shell
