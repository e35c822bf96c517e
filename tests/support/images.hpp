#pragma once
// Small images made in memory for the picture tests, and the facts read back from a JPEG.

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::testing {

// Each pixel's RGBA from its position.
using Paint = std::function<void(int x, int y, std::uint8_t rgba[4])>;

std::string png(int width, int height, const Paint& paint, int channels = 3);
std::string jpeg(int width, int height, const Paint& paint);
std::string webp(int width, int height, const Paint& paint);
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

}  // namespace quorvel::testing
