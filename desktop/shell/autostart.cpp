#include "shell/autostart.hpp"

#include <fstream>

#include "base/paths.hpp"
#include "core/product.hpp"

namespace quorvel::shell::autostart {

// The Exec key quotes its program and escapes within the quotes; the desktop-entry reader then
// unescapes backslashes once more, and "%" introduces field codes.
std::string exec_quoted(const std::string& program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '\\') {
      quoted += "\\\\\\\\";
      continue;
    }
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '%') {
      quoted += "%%";
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

quorvel::core::Result<std::filesystem::path> entry_path() {
  QV_TRY(auto home, paths::home());
  std::string file(quorvel::core::product::bundle_identifier);
  file += ".desktop";
  return home / ".config" / "autostart" / file;
}

std::string entry_text(const std::filesystem::path& executable) {
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += quorvel::core::product::name;
  text += "\nExec=";
  text += exec_quoted(executable.string());
  text += " --hidden\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

quorvel::core::Result<void> enable(const std::filesystem::path& executable) {
  QV_TRY(auto path, entry_path());
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return quorvel::core::fail("Couldn't turn on launch at login: " + ec.message());
  auto tmp = path;
  tmp += ".partial";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << entry_text(executable);
    out.flush();
    if (!out) return quorvel::core::fail("Couldn't turn on launch at login: the entry could not be written");
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) return quorvel::core::fail("Couldn't turn on launch at login: " + ec.message());
  return {};
}

quorvel::core::Result<void> disable() {
  QV_TRY(auto path, entry_path());
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) return quorvel::core::fail("Couldn't turn off launch at login: " + ec.message());
  return {};
}

bool is_enabled() {
  auto path = entry_path();
  std::error_code ec;
  return path && std::filesystem::exists(*path, ec);
}

}  // namespace quorvel::shell::autostart
