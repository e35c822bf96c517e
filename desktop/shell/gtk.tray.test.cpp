/*
 * Drives a real tray's menu through on_menu_event, with counters as its handlers, then decodes the
 * glyph and samples single pixels. Both tests are skipped where GTK is not ready.
 */
#include "shell/gtk.tray.hpp"

#include <gtest/gtest.h>

#include "shell/gtk.hpp"
#include "shell/gtk.testing.hpp"

namespace quorvel::shell {
namespace {

TEST(Tray, builds_open_a_separator_and_quit_and_answers_its_menu) {
  if (!testing::gtk_ready()) GTEST_SKIP() << "no display";
  // Declared before the tray, whose handlers refer to them, so they outlive it.
  int opened = 0, quit = 0;
  auto tray = Tray::build({.open = [&] { ++opened; }, .quit = [&] { ++quit; }});
  ASSERT_TRUE(tray) << tray.error().message;
  EXPECT_EQ((*tray)->menu_ids(), (std::vector<std::string>{"open", "", "quit"}));
  EXPECT_EQ((*tray)->menu_labels(), (std::vector<std::string>{"Open Quorvel", "", "Quit Quorvel"}));
  (*tray)->on_menu_event("open");
  (*tray)->on_menu_event("another");
  (*tray)->on_menu_event("Open");
  // Ids match exactly: "Open" is as unknown as "another", so three calls count once.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(quit, 0);
  (*tray)->on_menu_event("quit");
  EXPECT_EQ(quit, 1);
  (*tray)->refresh_image();
}

TEST(Tray, its_glyph_is_a_64_pixel_png_with_transparency) {
  if (!testing::gtk_ready()) GTEST_SKIP() << "no display";
  std::string png = tray_glyph_png();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  // The loader owns the pixbuf: image and pixels are valid until the loader is released below.
  GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
  EXPECT_EQ(gdk_pixbuf_get_width(image), 64);
  EXPECT_EQ(gdk_pixbuf_get_height(image), 64);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(image));
  const guchar* pixels = gdk_pixbuf_get_pixels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  // Four bytes a pixel, alpha last; rows lie stride bytes apart, padding included, so at(30, 9) is
  // 9 * stride + 120 bytes in.
  const auto at = [&](int x, int y) { return pixels + y * stride + x * 4; };
  EXPECT_EQ(at(0, 0)[3], 0);  // the corner is transparent
  // The icon's figure without its tile, unscaled: the ring about (30, 29) of radius 20, its middle
  // empty, and the tail towards (55, 56), all in near-black ink.
  for (auto [x, y] : {std::pair{30, 9}, {10, 29}, {50, 29}, {30, 49}, {50, 52}}) {
    // The first four points sit on the ring, such as its top at y = 29 - 20 = 9; (50, 52) is on
    // the tail.
    EXPECT_EQ(at(x, y)[3], 255) << x << "," << y;
    EXPECT_EQ(at(x, y)[0], 0x1a) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{30, 29}, {3, 60}, {60, 3}}) EXPECT_EQ(at(x, y)[3], 0) << x << "," << y;
  g_object_unref(loader);
}

}  // namespace
}  // namespace quorvel::shell
