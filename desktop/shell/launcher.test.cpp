#include "shell/launcher.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "shell/glyph.hpp"
#include "shell/gtk.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::shell::launcher {
namespace {

namespace fs = std::filesystem;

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

TEST(Launcher, its_entry_names_the_program_its_icon_its_window_class_and_its_categories) {
  EXPECT_EQ(entry_text("/opt/Quorvel 2/quorvel"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quorvel\n"
            "Comment=Run your organisation's presence on LinkedIn\n"
            "Exec=\"/opt/Quorvel 2/quorvel\"\n"
            "Icon=net.veskand.quorvel\n"
            "Terminal=false\n"
            "Categories=Office;Network;\n"
            "StartupWMClass=net.veskand.quorvel\n");
  // The same quoting as the autostart entry's.
  EXPECT_NE(entry_text("/opt/a\"b$c%d/quorvel").find("Exec=\"/opt/a\\\\\"b\\\\$c%%d/quorvel\"\n"), std::string::npos);
}

TEST(Launcher, writes_the_entry_and_every_icon_size_once_and_again_only_what_differs) {
  testing::TempHome home;
  const fs::path exe = "/opt/quorvel/quorvel";
  ASSERT_TRUE(install(home.path(), exe));
  const fs::path share = home.path() / ".local" / "share";
  const fs::path entry = share / "applications" / "net.veskand.quorvel.desktop";
  EXPECT_EQ(testing::slurp(entry), entry_text(exe));
  std::vector<fs::path> written{entry};
  for (int size : icon_sizes) {
    auto name = std::to_string(size) + "x" + std::to_string(size);
    auto png = share / "icons" / "hicolor" / name / "apps" / "net.veskand.quorvel.png";
    written.push_back(png);
    GdkPixbuf* image = decoded(testing::slurp(png));
    ASSERT_NE(image, nullptr) << png;
    EXPECT_EQ(gdk_pixbuf_get_width(image), size);
    EXPECT_EQ(gdk_pixbuf_get_height(image), size);
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(image));
    const guchar* pixels = gdk_pixbuf_get_pixels(image);
    EXPECT_EQ(pixels[3], 0) << "the corner stays clear of the rounded tile";
    const guchar* middle = pixels + (size / 2) * gdk_pixbuf_get_rowstride(image) + (size / 2) * 4;
    EXPECT_EQ(middle[3], 255) << "the tile is opaque inside";
    g_object_unref(image);
  }
  auto svg = share / "icons" / "hicolor" / "scalable" / "apps" / "net.veskand.quorvel.svg";
  written.push_back(svg);
  EXPECT_EQ(testing::slurp(svg), glyph::tile_svg());
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all, fs::perms(0644));

  // Again: nothing is rewritten. One file changed or one missing: only those.
  std::map<fs::path, ino_t> before;
  for (auto& f : written) before[f] = inode_of(f);
  ASSERT_TRUE(install(home.path(), exe));
  for (auto& f : written) EXPECT_EQ(inode_of(f), before[f]) << f;
  fs::remove(written[3]);
  ASSERT_TRUE(install(home.path(), "/elsewhere/quorvel"));
  EXPECT_EQ(testing::slurp(entry), entry_text("/elsewhere/quorvel"));
  EXPECT_NE(inode_of(entry), before[entry]);
  EXPECT_TRUE(fs::exists(written[3]));
  for (std::size_t i = 1; i < written.size(); ++i) {
    if (i != 3) {
      EXPECT_EQ(inode_of(written[i]), before[written[i]]) << written[i];
    }
  }
  for (auto& f : fs::recursive_directory_iterator(share))
    EXPECT_EQ(f.path().string().find(".partial"), std::string::npos) << f.path();
}

TEST(Launcher, the_svg_draws_the_same_figure_as_the_pixels) {
  // Where a loader for SVG is present, the SVG drawn at 64 pixels matches the PNG closely.
  GdkPixbufLoader* probe = gdk_pixbuf_loader_new_with_type("svg", nullptr);
  if (!probe) GTEST_SKIP() << "no SVG loader for gdk-pixbuf here";
  gdk_pixbuf_loader_close(probe, nullptr);
  g_object_unref(probe);
  GInputStream* svg = g_memory_input_stream_new_from_data(g_strdup(glyph::tile_svg().c_str()), -1, g_free);
  GdkPixbuf* drawn = gdk_pixbuf_new_from_stream_at_scale(svg, 64, 64, FALSE, nullptr, nullptr);
  g_object_unref(svg);
  ASSERT_NE(drawn, nullptr);
  auto ours = glyph::pixels(64, glyph::Backdrop::tile);
  const guchar* theirs = gdk_pixbuf_get_pixels(drawn);
  int stride = gdk_pixbuf_get_rowstride(drawn), far = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(theirs[y * stride + x * 4 + c]) - int(ours[(y * 64 + x) * 4 + c])) > 64) ++far;
  EXPECT_LT(far, 40) << "channels far apart";
  g_object_unref(drawn);
}

TEST(Launcher, its_entry_passes_desktop_file_validate) {
  auto validate = on_path("desktop-file-validate");
  ASSERT_TRUE(validate) << "desktop-file-validate is missing: scripts/test installs desktop-file-utils";
  testing::TempHome home;
  ASSERT_TRUE(install(home.path(), testing::quorvel_executable()));
  auto entry = home.path() / ".local" / "share" / "applications" / "net.veskand.quorvel.desktop";
  auto ran = testing::run_process(validate->string(), {entry.string()});
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  // Its hints are fine; an error or a warning is not.
  EXPECT_EQ(ran.out.find("error"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("warning"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace quorvel::shell::launcher
