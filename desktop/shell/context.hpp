#pragma once
// The application's context: what the application settled about itself when it was built. Nothing
// at run time changes it.

#include <string>
#include <vector>

#include "core/result.hpp"
#include "shell/assets.hpp"

namespace quorvel::shell {

struct WindowConfig {
  std::string label = "main";
  std::string title = "Quorvel";
  std::string page = "index.html";
  int width = 1200, height = 800;
  int min_width = 720, min_height = 480;
  bool visible = false;  // created hidden; the start-up shows it unless started with "--hidden"
};

struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description = "quorvel desktop app";
  std::string short_name = "quorvel";
  WindowConfig window;
  std::vector<std::string> update_endpoints;
  std::string update_public_key;
  assets::Table assets;
  bool developer_tools = false;
  // "--automation" hands the window to a WebDriver session; release builds ignore it.
  bool allows_automation = false;
};

quorvel::core::Result<AppContext> build_context();

}  // namespace quorvel::shell
