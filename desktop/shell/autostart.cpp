#include "shell/autostart.hpp"

#include "base/paths.hpp"
#include "core/product.hpp"
#include "integrations/process_path.hpp"
#include "storage/file_system.hpp"

namespace quorvel::shell::autostart {

namespace {

const std::string not_nameable = "Couldn't turn on launch at login: no desktop entry can name this program's path";

std::string exec_line(const std::filesystem::path& executable) {
  return "Exec=" + exec_program(executable.string()) + " --hidden";
}

}  // namespace

// The Exec key quotes its program and escapes within the quotes; the desktop-entry reader then
// unescapes backslashes once more, and "%" introduces field codes, so a literal one is doubled.
// GLib looks the program up before it expands the field codes, so it would look for "100%%"; a
// path with "%" is therefore handed to env, which GLib finds and which receives the expanded path.
std::string exec_program(const std::string& program) {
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
  quoted += "\"";
  return program.find('%') == std::string::npos ? quoted : "env " + quoted;
}

std::string key_string(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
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
  text += "\n" + exec_line(executable);
  text += "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

quorvel::core::Result<void> enable(const std::filesystem::path& executable) {
  if (!process_path::nameable(executable)) return quorvel::core::fail(not_nameable);
  QV_TRY(auto path, entry_path());
  if (auto made = file_system::create_folders(path.parent_path()); !made)
    return quorvel::core::fail("Couldn't turn on launch at login: " + made.error().message);
  auto written = file_system::replace_file(path, entry_text(executable), 0644, ".partial", file_system::Existing::replaced);
  if (!written) return quorvel::core::fail("Couldn't turn on launch at login: " + written.error().message);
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

quorvel::core::Result<void> refresh(const std::filesystem::path& executable) {
  QV_TRY(auto path, entry_path());
  auto text = file_system::read_file(path);
  if (!text) return {};  // launch at login is off
  if (!process_path::nameable(executable)) return {};
  const std::string wanted = exec_line(executable);
  std::string updated;
  bool found = false;
  for (std::size_t start = 0; start < text->size();) {
    auto end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + start, end - start);
    if (!found && line.starts_with("Exec=")) {
      found = true;
      if (line == wanted) return {};
      updated += wanted;
    } else {
      updated += line;
    }
    updated += '\n';
    start = end + 1;
  }
  if (!found) updated = entry_text(executable);
  return file_system::replace_file(path, updated, 0644, ".partial", file_system::Existing::replaced);
}

}  // namespace quorvel::shell::autostart
