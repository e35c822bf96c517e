#pragma once
// Small images made in memory for the picture tests, the facts read back from a JPEG, and the check
// that a screenshot shows something drawn.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::testing {

// Each pixel's RGBA from its position.
using Paint = std::function<void(int x, int y, std::uint8_t rgba[4])>;

std::string png(int width, int height, const Paint& paint, int channels = 3);
std::string jpeg(int width, int height, const Paint& paint);
std::string webp(int width, int height, const Paint& paint);
// A 2 × 2 PNG whose header declares width × height instead: a small file that claims a huge canvas.
std::string png_declaring(std::uint32_t width, std::uint32_t height);
// A 1 × 1 GIF of one red pixel.
std::string gif_red_pixel();

struct JpegFacts {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool full_chroma = false;  // 4:4:4
  std::string rgb;           // decoded pixels, 3 bytes each
};
JpegFacts read_jpeg(const std::string& bytes);

// What an encoded picture (PNG, JPEG, …) shows, in brief.
struct ImageLook {
  bool decoded = false;
  int width = 0;
  int height = 0;
  std::size_t colours = 0;      // distinct RGB colours
  double commonest_share = 0;   // the share of the pixels that the commonest colour covers
};
ImageLook look_of(const std::string& encoded);

// An encoded picture's pixels, 3 bytes each, row after row; empty when it does not decode.
struct Pixels {
  int width = 0;
  int height = 0;
  std::string rgb;
  // The colour at x, y as 0xRRGGBB.
  std::uint32_t at(int x, int y) const;
};
Pixels pixels_of(const std::string& encoded);

// Success when the picture shows something drawn. A screen with text on it has hundreds of colours
// from the smoothing of its letters, even when one short line is all it shows; a view that painted
// nothing is one colour, or a few flat ones where a frame or a bare panel shows. So a picture is
// blank when it does not decode, has fewer than blank_colours colours, or when one colour covers all
// of it but a few stray pixels (more than blank_share).
inline constexpr std::size_t blank_colours = 16;
inline constexpr double blank_share = 0.999;
::testing::AssertionResult drawn(const std::string& encoded);

}  // namespace quorvel::testing
