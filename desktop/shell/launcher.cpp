#include "shell/launcher.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>

#include "base/paths.hpp"
#include "core/product.hpp"
#include "integrations/process_path.hpp"
#include "shell/assets.hpp"
#include "shell/autostart.hpp"
#include "storage/file_system.hpp"
#include "storage/leftovers.hpp"

namespace quorvel::shell::launcher {

namespace {

namespace fs = std::filesystem;

std::string id() { return std::string(quorvel::core::product::bundle_identifier); }

std::string entry_name() { return id() + ".desktop"; }

// The program an entry's TryExec names, read as the desktop reads the entry: its escapes undone, however
// the key is spelled; none when the file is no key file or names none.
std::optional<std::string> try_exec_of(const fs::path& entry) {
  const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), g_key_file_free);
  if (!g_key_file_load_from_file(file.get(), entry.c_str(), G_KEY_FILE_NONE, nullptr)) return std::nullopt;
  const std::unique_ptr<char, decltype(&g_free)> program(
      g_key_file_get_string(file.get(), G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_TRY_EXEC, nullptr), g_free);
  if (!program) return std::nullopt;
  return std::string(program.get());
}

bool exists_here(const fs::path& path) {
  struct stat found {};
  return ::lstat(path.c_str(), &found) == 0;
}

}  // namespace

std::string entry_text(const fs::path& executable) {
  // StartupWMClass is the program's class, which the shell sets to the application id.
  // SingleMainWindow would need a newer desktop-file-validate than Debian 12's; GNOME reads its own key.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.4\n"
         "Name=" + std::string(quorvel::core::product::name) + "\n"
         "Comment=" + std::string(comment) + "\n"
         "TryExec=" + autostart::key_string(executable.string()) + "\n"
         "Exec=" + autostart::exec_program(executable.string()) + "\n"
         "Icon=" + id() + "\n"
         "Terminal=false\n"
         "StartupNotify=true\n"
         "X-GNOME-SingleWindow=true\n"
         "Categories=Office;\n"
         "Keywords=LinkedIn;posts;leads;publications;comments;Claude;MCP;\n"
         "StartupWMClass=" + id() + "\n";
}

std::vector<fs::path> installed_entry_folders(const fs::path& executable) {
  std::vector<fs::path> folders{executable.parent_path().parent_path() / "share" / "applications"};
  for (fs::path standard : {"/usr/local/share/applications", "/usr/share/applications"})
    if (standard != folders.front()) folders.push_back(standard);
  return folders;
}

bool installed_entry_names(const std::vector<fs::path>& folders, const fs::path& executable) {
  for (const auto& folder : folders) {
    const auto program = try_exec_of(folder / entry_name());
    std::error_code ec;
    if (program && fs::equivalent(*program, executable, ec)) return true;
  }
  return false;
}

std::vector<Icon> icons() {
  std::vector<Icon> out;
  for (const auto& entry : assets::icons().entries) {
    auto bytes = assets::decompress(entry);
    if (bytes) out.push_back({std::string(entry.key.substr(1)), std::move(*bytes)});
  }
  return out;
}

std::string icons_stamp() {
  // FNV-1a over the stored icons: another rendering gives another stamp.
  std::uint64_t hash = 0xcbf29ce484222325u;
  auto add = [&](std::span<const unsigned char> bytes) {
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  };
  for (const auto& entry : assets::icons().entries) {
    add({reinterpret_cast<const unsigned char*>(entry.key.data()), entry.key.size()});
    add(entry.stored);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(text) + "\n";
}

fs::path stamp_path(const fs::path& home) {
  return home / ".local" / "share" / "icons" / "hicolor" / ("." + id() + ".stamp");
}

quorvel::core::Result<void> install(const fs::path& home, const fs::path& executable,
                                    const std::vector<fs::path>& installed_folders) {
  if (installed_entry_names(installed_folders, executable)) return {};
  quorvel::core::Result<void> outcome;
  auto failed = [&](std::string why) {
    if (outcome) outcome = quorvel::core::fail(std::move(why));
  };
  // Every folder on the way to each file is looked at: any of them, a size folder of the icons say,
  // may be a link of its own.
  auto write = [&](const fs::path& path, const std::string& bytes) {
    if (auto refused = paths::refuse_foreign_way(home, path.parent_path()); !refused) return failed(refused.error().message);
    if (auto made = file_system::create_folders(path.parent_path()); !made) return failed(made.error().message);
    auto written = file_system::replace_file_through(path, leftovers::part_name(), bytes, 0644, file_system::Existing::replaced);
    if (!written) failed(path.string() + ": " + written.error().message);
  };

  const fs::path share = home / ".local" / "share";
  if (process_path::nameable(executable)) {
    const fs::path entry = share / "applications" / entry_name();
    const std::string text = entry_text(executable);
    auto there = file_system::read_file(entry);
    if (!there || *there != text) write(entry, text);
  }

  // The icons are rendered when the program is built, so they are compared by their stamp alone.
  const fs::path theme = share / "icons" / "hicolor";
  const std::string stamp = icons_stamp();
  auto stamped = file_system::read_file(stamp_path(home));
  bool current = stamped && *stamped == stamp;
  for (const auto& entry : assets::icons().entries) current = current && exists_here(theme / entry.key.substr(1));
  if (current) return outcome;
  for (const auto& icon : icons()) write(theme / icon.relative, icon.bytes);
  if (outcome) write(stamp_path(home), stamp);
  return outcome;
}

void remove_left_over(const fs::path& home) {
  const fs::path entry = home / ".local" / "share" / "applications" / entry_name();
  std::vector<fs::path> files{entry, stamp_path(home)};
  for (const auto& icon : assets::icons().entries)
    files.push_back(home / ".local" / "share" / "icons" / "hicolor" / icon.key.substr(1));
  for (const auto& file : files) {
    // Nothing is taken away through a link that writing would refuse either.
    auto folder = paths::open_own_way(home, file.parent_path());
    if (!folder || !folder->is_open()) continue;
    (void)leftovers::remove_left_over(*folder, leftovers::part_file);
    (void)leftovers::remove_own_file(*folder, file.filename().string() + ".partial");
  }
}

quorvel::core::Result<void> install(const fs::path& home, const fs::path& executable) {
  return install(home, executable, installed_entry_folders(executable));
}

}  // namespace quorvel::shell::launcher
