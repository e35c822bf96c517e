#include "support/images.hpp"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// A screen-like picture: a panel down the left, and lines of grey letters smoothed at their edges.
void screen(int x, int y, std::uint8_t rgba[4]) {
  std::uint8_t v = x < 60 ? 240 : 255;
  if (y % 20 < 10 && x % 7 < 5 && x > 70 && x < 300) v = std::uint8_t(40 + (x * 13 + y * 7) % 180);
  rgba[0] = rgba[1] = rgba[2] = v;
}

TEST(Screenshots, a_blank_or_nearly_blank_picture_is_not_drawn) {
  struct Case {
    const char* name;
    Paint paint;
  };
  const Case blank[] = {
      {"all black", [](int, int, std::uint8_t rgba[4]) { rgba[0] = rgba[1] = rgba[2] = 0; }},
      {"all white", [](int, int, std::uint8_t rgba[4]) { rgba[0] = rgba[1] = rgba[2] = 255; }},
      {"two flat panels", [](int x, int, std::uint8_t rgba[4]) { rgba[0] = rgba[1] = rgba[2] = x < 100 ? 30 : 250; }},
      {"one colour but a few stray pixels",
       [](int x, int y, std::uint8_t rgba[4]) {
         rgba[0] = rgba[1] = rgba[2] = 0;
         if (y == 0 && x < 20) rgba[0] = std::uint8_t(x * 12);
       }},
  };
  for (const auto& c : blank) {
    auto result = drawn(png(400, 300, c.paint));
    EXPECT_FALSE(result) << c.name;
    EXPECT_TRUE(std::string(result.message()).starts_with("the picture is blank: 400 × 300, ")) << result.message();
  }
  EXPECT_FALSE(drawn("not a picture"));
  EXPECT_FALSE(drawn(""));
}

TEST(Screenshots, a_screen_with_text_on_it_is_drawn) {
  EXPECT_TRUE(drawn(png(400, 300, screen)));
  EXPECT_TRUE(drawn(png(400, 300, screen, 4)));
  // One short line of text on a large empty screen is still a drawn screen.
  EXPECT_TRUE(drawn(png(1200, 800, [](int x, int y, std::uint8_t rgba[4]) {
    rgba[0] = rgba[1] = rgba[2] = 255;
    if (y >= 400 && y < 412 && x >= 500 && x < 700 && x % 3) rgba[0] = rgba[1] = rgba[2] = std::uint8_t((x * 31 + y) % 200);
  })));
}

}  // namespace
}  // namespace quorvel::testing
