#include "shell/launcher.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "integrations/claude_desktop.hpp"
#include "modes/chrome.hpp"
#include "shell/autostart.hpp"
#include "shell/gtk.hpp"
#include "storage/leftovers.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::shell::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

ino_t inode_of(const fs::path& path) {
  struct stat found {};
  return ::stat(path.c_str(), &found) == 0 ? found.st_ino : 0;
}

// The program's path on PATH, or none.
std::optional<fs::path> on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    auto candidate = fs::path(folder) / program;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

GdkPixbuf* decoded(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  read = gdk_pixbuf_loader_close(loader, nullptr) && read;
  GdkPixbuf* image = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (image) g_object_ref(image);
  g_object_unref(loader);
  return image;
}

// A program at a path below the folder that notes each start (its arguments) in the folder's "ran".
fs::path noting_program(const fs::path& folder, const std::string& name) {
  fs::path program = folder / name / "quorvel";
  fs::create_directories(program.parent_path());
  {
    std::ofstream out(program);
    out << "#!/bin/sh\necho \"$@\" >> '" << (folder / "ran").string() << "'\n";
  }
  fs::permissions(program, fs::perms(0755));
  return program;
}

std::string lines_of(const fs::path& folder) {
  std::string all;
  if (!fs::exists(folder)) return all;
  for (auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += entry.path().string() + "\n";
  return all;
}

TEST(Launcher, its_entry_names_the_program_its_icon_its_window_class_and_its_category) {
  EXPECT_EQ(entry_text("/opt/Quorvel 2/quorvel"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.4\n"
            "Name=Quorvel\n"
            "Comment=Run your organisation's presence on LinkedIn\n"
            "TryExec=/opt/Quorvel 2/quorvel\n"
            "Exec=\"/opt/Quorvel 2/quorvel\"\n"
            "Icon=net.veskand.quorvel\n"
            "Terminal=false\n"
            "StartupNotify=true\n"
            "X-GNOME-SingleWindow=true\n"
            "Categories=Office;\n"
            "Keywords=LinkedIn;posts;leads;publications;comments;Claude;MCP;\n"
            "StartupWMClass=net.veskand.quorvel\n");
  // The same quoting as the autostart entry's; "%" hands the program to nice, which GLib finds.
  EXPECT_NE(entry_text("/opt/a\"b$c\\d/quorvel").find("Exec=\"/opt/a\\\\\"b\\\\$c\\\\\\\\d/quorvel\"\n"), std::string::npos);
  EXPECT_NE(entry_text("/opt/a\"b$c\\d/quorvel").find("TryExec=/opt/a\"b$c\\\\d/quorvel\n"), std::string::npos);
  EXPECT_NE(entry_text("/opt/100%/quorvel").find("Exec=nice -n 0 \"/opt/100%%/quorvel\"\n"), std::string::npos);
}

TEST(Launcher, writes_the_entry_and_every_icon_once_and_again_only_what_is_missing_or_another_build_s) {
  testing::TempHome home;
  const fs::path exe = "/opt/quorvel/quorvel";
  ASSERT_TRUE(install(home.path(), exe, {}));
  const fs::path share = home.path() / ".local" / "share";
  const fs::path entry = share / "applications" / "net.veskand.quorvel.desktop";
  const fs::path theme = share / "icons" / "hicolor";
  EXPECT_EQ(testing::slurp(entry), entry_text(exe));
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all, fs::perms(0644));
  std::vector<fs::path> written{entry};
  std::vector<std::string> sizes;
  for (const auto& icon : icons()) {
    const fs::path file = theme / icon.relative;
    written.push_back(file);
    EXPECT_EQ(testing::slurp(file), icon.bytes) << file;
    if (!icon.relative.ends_with(".png")) continue;
    GdkPixbuf* image = decoded(icon.bytes);
    ASSERT_NE(image, nullptr) << file;
    const int size = gdk_pixbuf_get_width(image);
    sizes.push_back(std::to_string(size));
    EXPECT_EQ(icon.relative, std::to_string(size) + "x" + std::to_string(size) + "/apps/net.veskand.quorvel.png");
    EXPECT_EQ(gdk_pixbuf_get_height(image), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(image));
    const guchar* pixels = gdk_pixbuf_get_pixels(image);
    EXPECT_EQ(pixels[3], 0) << "the corner stays clear of the rounded tile";
    const guchar* middle = pixels + (size / 2) * gdk_pixbuf_get_rowstride(image) + (size / 2) * 4;
    EXPECT_EQ(middle[3], 255) << "the tile is opaque inside";
    g_object_unref(image);
  }
  std::sort(sizes.begin(), sizes.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); });
  EXPECT_EQ(sizes, (std::vector<std::string>{"48", "64", "128", "256", "512"}));
  EXPECT_TRUE(fs::exists(theme / "scalable" / "apps" / "net.veskand.quorvel.svg"));
  EXPECT_EQ(testing::slurp(stamp_path(home.path())), icons_stamp());

  // Again: nothing is rewritten.
  std::map<fs::path, ino_t> before;
  for (auto& f : written) before[f] = inode_of(f);
  ASSERT_TRUE(install(home.path(), exe, {}));
  for (auto& f : written) EXPECT_EQ(inode_of(f), before[f]) << f;
  // The executable moved: the entry alone.
  ASSERT_TRUE(install(home.path(), "/elsewhere/quorvel", {}));
  EXPECT_EQ(testing::slurp(entry), entry_text("/elsewhere/quorvel"));
  EXPECT_NE(inode_of(entry), before[entry]);
  for (std::size_t i = 1; i < written.size(); ++i) EXPECT_EQ(inode_of(written[i]), before[written[i]]) << written[i];
  // An icon missing, or the icons of another build: the icons again.
  // The missing icon is moved aside rather than deleted, so that the file written again cannot take
  // its freed inode number and look untouched.
  for (auto change : {std::function<void()>([&] { fs::rename(written[2], home.path() / "aside"); }),
                      std::function<void()>([&] { std::ofstream(stamp_path(home.path())) << "0123\n"; })}) {
    for (auto& f : written) before[f] = inode_of(f);
    change();
    ASSERT_TRUE(install(home.path(), "/elsewhere/quorvel", {}));
    EXPECT_EQ(inode_of(entry), before[entry]);
    for (std::size_t i = 1; i < written.size(); ++i) {
      EXPECT_TRUE(fs::exists(written[i]));
      EXPECT_NE(inode_of(written[i]), before[written[i]]) << written[i];
    }
    EXPECT_EQ(testing::slurp(stamp_path(home.path())), icons_stamp());
  }
  for (auto& f : fs::recursive_directory_iterator(share))
    EXPECT_EQ(f.path().string().find(".partial"), std::string::npos) << f.path();
}

TEST(Launcher, leaves_the_member_s_launcher_alone_where_an_installed_entry_names_the_program) {
  testing::TempHome home;
  const fs::path installed = home.path() / "usr";
  const fs::path exe = noting_program(installed, "bin");
  const fs::path applications = installed / "share" / "applications";
  fs::create_directories(applications);
  // An installed entry for another copy: this copy writes its own.
  std::ofstream(applications / "net.veskand.quorvel.desktop") << entry_text("/opt/other/quorvel");
  ASSERT_TRUE(install(home.path(), exe, {applications}));
  EXPECT_EQ(testing::slurp(home.path() / ".local/share/applications/net.veskand.quorvel.desktop"), entry_text(exe));
  // One that names this copy (through a link to its folder, say): nothing of the member's is written.
  testing::TempHome other;
  fs::create_directory_symlink(installed / "bin", home.path() / "bin-link");
  std::ofstream(applications / "net.veskand.quorvel.desktop") << entry_text(home.path() / "bin-link" / "quorvel");
  ASSERT_TRUE(install(other.path(), exe, {applications}));
  EXPECT_EQ(lines_of(other.path() / ".local"), "");
  // The entry read as the desktop reads it: its key however spelled, and only the entry's own group's.
  struct Installed {
    std::string text;
    bool names;
  };
  const std::string named = autostart::key_string(exe.string());
  for (const auto& [text, names] : std::vector<Installed>{
           {"[Desktop Entry]\nType=Application\nName=Quorvel\nExec=quorvel\nTryExec = " + named + "\n", true},
           {"# theirs\n[Desktop Entry]\nName=Quorvel\nTryExec=" + named + "\nExec=quorvel\n", true},
           {"[Desktop Entry]\nName=Quorvel\nExec=/opt/other/quorvel\n\n[Desktop Action Quiet]\nName=Quiet\nTryExec=" + named +
                "\nExec=quorvel --quiet\n", false},
           {"TryExec=" + named + "\n", false}}) {
    SCOPED_TRACE(text);
    testing::TempHome member;
    std::ofstream(applications / "net.veskand.quorvel.desktop") << text;
    ASSERT_TRUE(install(member.path(), exe, {applications}));
    EXPECT_EQ(fs::exists(member.path() / ".local/share/applications/net.veskand.quorvel.desktop"), !names);
  }
  EXPECT_EQ(installed_entry_folders("/usr/bin/quorvel"),
            (std::vector<fs::path>{"/usr/share/applications", "/usr/local/share/applications"}));
}

// The paths a copy may be unpacked into: each that an entry can name is launched by gio as written;
// one that none can (a newline would start a key of its own, bytes that are not UTF-8 no key file
// holds) gets no launcher, no autostart entry and no host manifest.
TEST(DesktopEntries, name_every_path_gio_can_launch_and_nothing_for_one_they_cannot_hold) {
  auto gio = on_path("gio");
  if (!gio) GTEST_SKIP() << "gio is missing (libglib2.0-bin)";
  struct Case {
    std::string name;
    bool nameable;
  };
  const std::vector<Case> cases{{"with spaces", true},      {"double \"quotes\"", true}, {"single 'quotes'", true},
                                {"100% sure", true},         {"%f and %%u", true},        {"$HOME and `id`", true},
                                {"back\\slash", true},       {"Téléchargements", true},   {"a=b", true},
                                {"a=b%c", true},             {"100%=%%", true},
                                {"line\nExec=touch INJECTED", false}, {"tab\there", false}, {"latin1 \xe9t\xe9", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempHome home;
    testing::HomeVariable variable(home.path());
    const fs::path exe = noting_program(home.path(), c.name);
    fs::create_directories(home.path() / ".config" / "chromium");
    ASSERT_TRUE(install(home.path(), exe, {}));
    auto autostarted = autostart::enable(exe);
    (void)chrome::write_host_manifest(exe);
    const fs::path entry = home.path() / ".local/share/applications/net.veskand.quorvel.desktop";
    const fs::path login = home.path() / ".config/autostart/net.veskand.quorvel.desktop";
    const fs::path manifest = home.path() / ".config/chromium/NativeMessagingHosts/net.veskand.quorvel.json";
    if (!c.nameable) {
      EXPECT_FALSE(autostarted);
      EXPECT_FALSE(fs::exists(entry));
      EXPECT_FALSE(fs::exists(login));
      EXPECT_FALSE(fs::exists(manifest));
      EXPECT_TRUE(fs::exists(stamp_path(home.path()))) << "the icons name no path";
      continue;
    }
    ASSERT_TRUE(autostarted) << autostarted.error().message;
    EXPECT_TRUE(fs::exists(manifest));
    for (const auto& [file, args] : {std::pair{entry, std::string("")}, std::pair{login, std::string("--hidden")}}) {
      fs::remove(home.path() / "ran");
      auto launched = testing::run_process(gio->string(), {"launch", file.string()}, {.env = home.env()});
      EXPECT_EQ(launched.status, 0) << file << launched.err;
      EXPECT_TRUE(testing::eventually([&] { return fs::exists(home.path() / "ran"); })) << testing::slurp(file);
      EXPECT_EQ(testing::slurp(home.path() / "ran"), args + "\n");
    }
  }
}

TEST(DesktopEntries, replace_a_link_where_they_go_and_write_through_none) {
  testing::TempHome home;
  testing::HomeVariable variable(home.path());
  const fs::path exe = noting_program(home.path(), "bin");
  const fs::path victim = home.path() / "victim";
  std::ofstream(victim) << "theirs";
  fs::create_directories(home.path() / ".config" / "google-chrome");
  const std::vector<fs::path> files{home.path() / ".local/share/applications/net.veskand.quorvel.desktop",
                                    home.path() / ".config/autostart/net.veskand.quorvel.desktop",
                                    home.path() / ".config/google-chrome/NativeMessagingHosts/net.veskand.quorvel.json"};
  auto write_all = [&] {
    ASSERT_TRUE(install(home.path(), exe, {}));
    ASSERT_TRUE(autostart::enable(exe));
    ASSERT_TRUE(chrome::write_host_manifest(exe));
  };
  // Each file a link to /dev/null, then each temporary copy a link to another file: the manifest's
  // one name, and the desktop entries' next names in this process (after the one asked for here).
  for (auto& file : files) {
    fs::create_directories(file.parent_path());
    fs::create_symlink("/dev/null", file);
  }
  write_all();
  const std::string asked = leftovers::part_name();
  const std::string stem = asked.substr(0, asked.rfind('-') + 1);
  const int counter = std::stoi(asked.substr(stem.size()));
  for (auto& file : files) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0644)) << file;
    fs::remove(file);
    fs::create_symlink(victim, file.string() + ".partial");
    for (int next = counter + 1; next <= counter + 4; ++next)
      fs::create_symlink(victim, file.parent_path() / (stem + std::to_string(next) + ".part"));
  }
  write_all();
  EXPECT_EQ(testing::slurp(victim), "theirs");
  for (auto& file : files) EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << file;
  EXPECT_FALSE(fs::exists(fs::symlink_status(files[2].string() + ".partial")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The folders whose files another program starts or shows: the launcher's (and its icons', each
// folder on the way down to each), the autostart
// entry's and Claude Desktop's. A link on their way of the member's own to a folder another user
// owns, or one that user owns, would let them change what runs: nothing is written through it.
// Giving a folder or a link to another user needs root.
TEST(DesktopEntries, write_nothing_through_a_link_to_another_user_s_folder) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder or a link to another user needs root";
  constexpr uid_t other = 65534;
  struct Case {
    std::string link;  // below HOME
    bool their_link;   // the link is theirs, to a folder of the member's; else the member's, to theirs
  };
  const std::vector<Case> cases{{".config/autostart", false}, {".config/Claude", false}, {".config", false},
                                {".local/share/applications", false}, {".local/share", false}, {".local", false},
                                {".local/share/icons/hicolor/48x48", false}, {".local/share/icons/hicolor/512x512/apps", false},
                                {".local/share/icons", false}, {".config/autostart", true}, {".local", true},
                                {".local/share/icons/hicolor/48x48", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link + (c.their_link ? ", their link" : ", their folder"));
    testing::TempHome home;
    testing::HomeVariable variable(home.path());
    const fs::path exe = noting_program(home.path(), "bin");
    // Where the link leads, laid out as HOME is.
    const fs::path there = home.path() / "there";
    for (auto folder : {".config/autostart", ".config/Claude", ".local/share/applications",
                        ".local/share/icons/hicolor/48x48/apps", ".local/share/icons/hicolor/512x512/apps"})
      fs::create_directories(there / folder);
    for (auto& entry : fs::recursive_directory_iterator(there)) {
      if (!c.their_link) {
        ASSERT_EQ(::chown(entry.path().c_str(), other, other), 0) << std::strerror(errno);
      }
      fs::permissions(entry.path(), fs::perms(0777));
    }
    fs::permissions(there, fs::perms(0777));
    const fs::path link = home.path() / c.link;
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(there / c.link, link);
    if (c.their_link) {
      ASSERT_EQ(::lchown(link.c_str(), other, other), 0) << std::strerror(errno);
    }
    const std::string refusal = link.string() + (c.their_link ? " is a link that another user owns" :
                                                                " is a link to a folder that another user owns") +
                                ", so Quorvel writes nothing through it: remove the link, or make it a folder of your own";
    const auto on_way = [&](const std::string& folder) { return folder.starts_with(c.link); };

    auto launcher = install(home.path(), exe, {});
    auto login = autostart::enable(exe);
    auto claude = claude_desktop::add();
    if (on_way(".local/share/applications") || on_way(".local/share/icons/hicolor/48x48/apps") ||
        on_way(".local/share/icons/hicolor/512x512/apps")) {
      ASSERT_FALSE(launcher);
      EXPECT_EQ(launcher.error().message, refusal);
    } else {
      EXPECT_TRUE(launcher) << launcher.error().message;
    }
    if (on_way(".config/autostart")) {
      ASSERT_FALSE(login);
      EXPECT_EQ(login.error().message, "Couldn't turn on launch at login: " + refusal);
    } else {
      EXPECT_TRUE(login) << login.error().message;
    }
    if (on_way(".config/Claude")) {
      ASSERT_FALSE(claude);
      EXPECT_EQ(claude.error().message, refusal);
    }
    if (!c.their_link) {
      EXPECT_EQ(lines_of(there), "") << "written where another user can change it";
    }
  }
}

// What is taken away from those folders (turning launch at login off, and a start's sweep of what a
// killed write left) goes as what is written there: nothing through a link of another user's or to
// a folder of theirs, the member's own link to a folder of their own followed. Needs root as above.
TEST(DesktopEntries, take_nothing_away_through_a_link_to_another_user_s_folder) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder or a link to another user needs root";
  constexpr uid_t other = 65534;
  enum class Whose { their_folder, their_link, own };
  struct Case {
    std::string link;  // below HOME
    Whose whose;
  };
  const std::vector<Case> cases{{".config/autostart", Whose::their_folder}, {".config", Whose::their_folder},
                                {".local/share/applications", Whose::their_folder}, {".local", Whose::their_folder},
                                {".local/share/icons/hicolor/48x48/apps", Whose::their_folder},
                                {".config/autostart", Whose::their_link}, {".local", Whose::their_link},
                                {".config/autostart", Whose::own}, {".local", Whose::own}};
  const std::string entry_name = "net.veskand.quorvel.desktop";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link + (c.whose == Whose::own ? ", own" : c.whose == Whose::their_link ? ", their link" : ", their folder"));
    testing::TempHome home;
    testing::HomeVariable variable(home.path());
    // Where the link leads, laid out as HOME is: the entry for launch at login, and beside it and the
    // launcher's files what a killed write of the member's left (theirs by their owner, the member).
    const fs::path there = home.path() / "there";
    const std::vector<std::string> folders{".config/autostart", ".local/share/applications", ".local/share/icons/hicolor/48x48/apps"};
    std::vector<fs::path> files;
    for (const auto& folder : folders) {
      fs::create_directories(there / folder);
      files.push_back(there / folder / ".quorvel-4194304-0.part");
      files.push_back(there / folder / ((folder.ends_with("apps") ? std::string("net.veskand.quorvel.png") : entry_name) + ".partial"));
    }
    files.push_back(there / ".config/autostart" / entry_name);
    for (const auto& file : files) std::ofstream(file) << "[Desktop Entry]\n";
    for (auto& entry : fs::recursive_directory_iterator(there)) {
      if (c.whose == Whose::their_folder && entry.is_directory()) {
        ASSERT_EQ(::chown(entry.path().c_str(), other, other), 0) << std::strerror(errno);
      }
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms(0777));
    }
    const fs::path link = home.path() / c.link;
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(there / c.link, link);
    if (c.whose == Whose::their_link) {
      ASSERT_EQ(::lchown(link.c_str(), other, other), 0) << std::strerror(errno);
    }
    const std::string refusal = link.string() + (c.whose == Whose::their_link ? " is a link that another user owns" :
                                                                              " is a link to a folder that another user owns") +
                                ", so Quorvel writes nothing through it: remove the link, or make it a folder of your own";

    autostart::remove_left_over();
    remove_left_over(home.path());
    auto off = autostart::disable();
    if (c.whose == Whose::own) {
      EXPECT_TRUE(off) << off.error().message;
      for (const auto& file : files) {
        const bool below = file.string().starts_with((there / c.link).string() + "/");
        EXPECT_EQ(fs::exists(fs::symlink_status(file)), !below) << file << (below ? " is left" : " was reached");
      }
      continue;
    }
    if (".config/autostart"s.starts_with(c.link)) {
      ASSERT_FALSE(off);
      EXPECT_EQ(off.error().message, "Couldn't turn off launch at login: " + refusal);
    } else {
      EXPECT_TRUE(off) << off.error().message;
    }
    for (const auto& file : files) EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << file << " taken through the link";
  }
}

TEST(Launcher, its_entries_pass_desktop_file_validate) {
  auto validate = on_path("desktop-file-validate");
  ASSERT_TRUE(validate) << "desktop-file-validate is missing: scripts/test installs desktop-file-utils";
  testing::TempHome home;
  testing::HomeVariable variable(home.path());
  ASSERT_TRUE(install(home.path(), testing::quorvel_executable(), {}));
  ASSERT_TRUE(autostart::enable(testing::quorvel_executable()));
  for (auto entry : {home.path() / ".local/share/applications/net.veskand.quorvel.desktop",
                     home.path() / ".config/autostart/net.veskand.quorvel.desktop"}) {
    auto ran = testing::run_process(validate->string(), {entry.string()});
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    // Its hints are fine; an error or a warning is not.
    EXPECT_EQ(ran.out.find("error"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find("warning"), std::string::npos) << ran.out;
  }
}

TEST(Launcher, the_appstream_file_beside_the_executable_passes_appstreamcli) {
  auto appstream = on_path("appstreamcli");
  ASSERT_TRUE(appstream) << "appstreamcli is missing: scripts/test installs appstream";
  auto metainfo = fs::path(testing::quorvel_executable()).parent_path() / "net.veskand.quorvel.metainfo.xml";
  auto ran = testing::run_process(appstream->string(), {"validate", "--no-net", "--pedantic", metainfo.string()});
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  EXPECT_NE(ran.out.find("Validation was successful"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace quorvel::shell::launcher
