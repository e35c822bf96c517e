#include "shell/autostart.hpp"

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "base/paths.hpp"
#include "core/product.hpp"
#include "integrations/process_path.hpp"
#include "storage/file_system.hpp"
#include "storage/leftovers.hpp"

namespace quorvel::shell::autostart {

namespace {

const std::string not_nameable = "Couldn't turn on launch at login: no desktop entry can name this program's path";

std::string exec_value(const std::filesystem::path& executable) { return exec_program(executable.string()) + " --hidden"; }

std::string exec_line(const std::filesystem::path& executable) { return "Exec=" + exec_value(executable); }

// Far more than any desktop entry holds.
constexpr std::size_t entry_most = 1 << 20;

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
  const std::string failed = "Couldn't turn off launch at login: ";
  QV_TRY(auto path, entry_path());
  QV_TRY(auto home, paths::home());
  // Taken away only from the folder that was looked at, as it is written.
  auto folder = paths::open_own_way(home, path.parent_path());
  if (!folder) return quorvel::core::fail(failed + folder.error().message);
  if (!folder->is_open()) return {};
  if (::unlinkat(folder->get(), path.filename().c_str(), 0) != 0 && errno != ENOENT)
    return quorvel::core::fail(failed + std::error_code(errno, std::generic_category()).message());
  return {};
}

void remove_left_over() {
  auto path = entry_path();
  auto home = paths::home();
  if (!path || !home) return;
  // Nothing is taken away through a link that writing would refuse either.
  auto folder = paths::open_own_way(*home, path->parent_path());
  if (!folder || !folder->is_open()) return;
  (void)leftovers::remove_left_over(*folder, leftovers::part_file);
  (void)leftovers::remove_own_file(*folder, path->filename().string() + ".partial");
}

bool is_enabled() {
  auto path = entry_path();
  std::error_code ec;
  return path && std::filesystem::exists(*path, ec);
}

quorvel::core::Result<void> refresh(const std::filesystem::path& executable) {
  QV_TRY(auto path, entry_path());
  if (!is_enabled()) return {};  // launch at login is off, or a link that leads nowhere starts nothing
  if (!process_path::nameable(executable)) return {};
  QV_TRY(auto home, paths::home());
  QV_CHECK(paths::refuse_foreign_way(home, path.parent_path()));
  // An entry reached through a link may be another user's file: the program's own replaces the link,
  // and nothing of theirs is read into it.
  auto text = file_system::read_small_file(path, entry_most);
  if (!text && text.error() == std::errc::too_many_symbolic_link_levels) return write_entry(path, entry_text(executable));
  if (!text) return quorvel::core::fail(file_system::error_text(path, text.error()));

  // The member's own entry, which their desktop may have changed: its keys are set however they are
  // spelled, and the rest stays.
  const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
  constexpr auto kept = GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
  const char* group = G_KEY_FILE_DESKTOP_GROUP;
  if (!g_key_file_load_from_data(file.get(), text->data(), text->size(), kept, nullptr) ||
      !g_key_file_has_key(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr))
    return write_entry(path, entry_text(executable));
  const std::string wanted_exec = exec_value(executable), wanted_try = key_string(executable.string());
  const auto holds = [&](const char* key, const std::string& wanted) {
    const std::unique_ptr<char, decltype(&g_free)> value(g_key_file_get_value(file.get(), group, key, nullptr), g_free);
    return value && value.get() == wanted;
  };
  if (holds(G_KEY_FILE_DESKTOP_KEY_EXEC, wanted_exec) && holds(G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, wanted_try)) return {};
  // The values are written as the entry spells them, escapes and all.
  g_key_file_set_value(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, wanted_exec.c_str());
  g_key_file_set_value(file.get(), group, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, wanted_try.c_str());
  gsize size = 0;
  const std::unique_ptr<char, decltype(&g_free)> updated(g_key_file_to_data(file.get(), &size, nullptr), g_free);
  return write_entry(path, std::string(updated.get(), size));
}

}  // namespace quorvel::shell::autostart
