#include "shell/autostart.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/paths.hpp"
#include "core/product.hpp"
#include "integrations/process_path.hpp"
#include "storage/file_system.hpp"
#include "storage/leftovers.hpp"

namespace quorvel::shell::autostart {

namespace {

const std::string not_nameable = "Couldn't turn on launch at login: no desktop entry can name this program's path";

std::string exec_line(const std::filesystem::path& executable) {
  return "Exec=" + exec_program(executable.string()) + " --hidden";
}

// The session skips an entry whose TryExec names no program, so a removed copy is not started.
std::string try_exec_line(const std::filesystem::path& executable) { return "TryExec=" + key_string(executable.string()); }

// Through a temporary of its own name, which a start sweeps away when a killed write left it.
quorvel::core::Result<void> write_entry(const std::filesystem::path& path, const std::string& text) {
  return file_system::replace_file_through(path, leftovers::part_name(), text, 0644, file_system::Existing::replaced);
}

}  // namespace

// The Exec key quotes its program and escapes within the quotes; the desktop-entry reader then
// unescapes backslashes once more, and "%" introduces field codes, so a literal one is doubled.
// GLib looks the program up before it expands the field codes, so it would look for "100%%"; a
// path with "%" is therefore started through a program GLib finds, which receives the expanded path.
// That is nice by nothing rather than env, which would take a path holding "=" for an assignment.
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
  return program.find('%') == std::string::npos ? quoted : "nice -n 0 " + quoted;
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
  text += "\n" + try_exec_line(executable);
  text += "\n" + exec_line(executable);
  text += "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

quorvel::core::Result<void> enable(const std::filesystem::path& executable) {
  if (!process_path::nameable(executable)) return quorvel::core::fail(not_nameable);
  QV_TRY(auto path, entry_path());
  QV_TRY(auto home, paths::home());
  if (auto refused = paths::refuse_foreign_way(home, path.parent_path()); !refused)
    return quorvel::core::fail("Couldn't turn on launch at login: " + refused.error().message);
  if (auto made = file_system::create_folders(path.parent_path()); !made)
    return quorvel::core::fail("Couldn't turn on launch at login: " + made.error().message);
  auto written = write_entry(path, entry_text(executable));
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

void remove_left_over() {
  auto path = entry_path();
  if (!path) return;
  (void)leftovers::remove_left_over(path->parent_path(), leftovers::part_file);
  (void)leftovers::remove_own_file(path->string() + ".partial");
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
  QV_TRY(auto home, paths::home());
  QV_CHECK(paths::refuse_foreign_way(home, path.parent_path()));
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text->size();) {
    auto end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    lines.emplace_back(text->data() + start, end - start);
    start = end + 1;
  }
  const auto first = [&](std::string_view key) {
    return std::ranges::find_if(lines, [&](std::string_view line) { return line.starts_with(key); });
  };
  const auto exec = first("Exec="), try_exec = first("TryExec=");
  if (exec == lines.end()) return write_entry(path, entry_text(executable));
  const std::string wanted_exec = exec_line(executable), wanted_try = try_exec_line(executable);
  std::string updated;
  for (auto line = lines.begin(); line != lines.end(); ++line) {
    // An entry an earlier version wrote has no TryExec: it goes before the Exec.
    if (line == exec && try_exec == lines.end()) updated += wanted_try + '\n';
    updated += line == exec ? std::string_view(wanted_exec) : line == try_exec ? std::string_view(wanted_try) : *line;
    updated += '\n';
  }
  if (updated == *text) return {};
  return write_entry(path, updated);
}

}  // namespace quorvel::shell::autostart
