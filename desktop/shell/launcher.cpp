#include "shell/launcher.hpp"

#include <vector>

#include "core/product.hpp"
#include "shell/autostart.hpp"
#include "shell/glyph.hpp"
#include "storage/file_system.hpp"

namespace quorvel::shell::launcher {

namespace {

namespace fs = std::filesystem;

std::string id() { return std::string(quorvel::core::product::bundle_identifier); }

}  // namespace

std::string entry_text(const fs::path& executable) {
  // StartupWMClass is the program's class, which the shell sets to the application id.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + std::string(quorvel::core::product::name) + "\n"
         "Comment=" + std::string(comment) + "\n"
         "Exec=" + autostart::exec_quoted(executable.string()) + "\n"
         "Icon=" + id() + "\n"
         "Terminal=false\n"
         "Categories=Office;Network;\n"
         "StartupWMClass=" + id() + "\n";
}

std::vector<File> files(const fs::path& home, const fs::path& executable) {
  const fs::path share = home / ".local" / "share";
  const fs::path icons = share / "icons" / "hicolor";
  std::vector<File> out;
  out.push_back({share / "applications" / (id() + ".desktop"), entry_text(executable)});
  for (int size : icon_sizes) {
    auto folder = std::to_string(size) + "x" + std::to_string(size);
    out.push_back({icons / folder / "apps" / (id() + ".png"), glyph::png(size, glyph::Backdrop::tile)});
  }
  out.push_back({icons / "scalable" / "apps" / (id() + ".svg"), glyph::tile_svg()});
  return out;
}

quorvel::core::Result<void> install(const fs::path& home, const fs::path& executable) {
  quorvel::core::Result<void> outcome;
  auto failed = [&](std::string why) {
    if (outcome) outcome = quorvel::core::fail(std::move(why));
  };
  for (auto& file : files(home, executable)) {
    auto there = file_system::read_file(file.path);
    if (there && *there == file.bytes) continue;
    if (auto made = file_system::create_folders(file.path.parent_path()); !made) {
      failed(made.error().message);
      continue;
    }
    if (auto written = file_system::replace_file(file.path, file.bytes, 0644, ".partial"); !written)
      failed(file.path.string() + ": " + written.error().message);
  }
  return outcome;
}

}  // namespace quorvel::shell::launcher
