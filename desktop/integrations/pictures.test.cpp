/*
 * Checks the stages of the picture work one by one on generated images, then the whole chain from
 * file bytes to JPEG. Positions are painted into the colours, so a pixel of the result tells which
 * source pixel it came from. Results of square are compared exactly or within one step, while
 * JPEGs are read back and judged by size and rough colour, because the encoding is lossy. Broken
 * or cut input must give the fixed sentence or no size at all.
 */
#include "integrations/pictures.hpp"

#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "support/images.hpp"

namespace quorvel::pictures {
namespace {

using testing::read_jpeg;

// Each column's red channel holds its x (mod 256), each row's green its y.
void by_position(int x, int y, std::uint8_t rgba[4]) {
  // Wraps every 256 pixels, so column 300 holds 44; expected positions have to be reduced the same
  // way.
  rgba[0] = static_cast<std::uint8_t>(x % 256);
  rgba[1] = static_cast<std::uint8_t>(y % 256);
  // The fourth byte stays unset, so this painter suits only images without alpha.
  rgba[2] = 40;
}

Rgb painted(int width, int height) {
  Rgb image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t rgba[4];
      by_position(x, y, rgba);
      for (int c = 0; c < 3; ++c) image.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] = rgba[c];
    }
  return image;
}

std::uint8_t at(const Rgb& image, int x, int y, int c) {
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
}

TEST(Square, cuts_the_centre_square_with_the_corner_rounded_down) {
  struct Case {
    int width, height, x, y;
  };
  // The odd sizes show the rounding: 1001 - 600 leaves 401 and a corner at 200, and 301 - 200
  // leaves 101 and a corner at 50.
  for (auto c : {Case{1000, 600, 200, 0}, Case{1001, 600, 200, 0}, Case{300, 200, 50, 0}, Case{200, 301, 0, 50}}) {
    auto image = painted(c.width, c.height);
    int side = std::min(c.width, c.height);
    // Asking for the full side skips the resampling, so the pixels can be compared exactly.
    auto cut = square(image, side);
    ASSERT_EQ(cut.width, side);
    ASSERT_EQ(cut.height, side);
    EXPECT_EQ(at(cut, 0, 0, 0), c.x % 256) << c.width << "x" << c.height;
    EXPECT_EQ(at(cut, 0, 0, 1), c.y % 256) << c.width << "x" << c.height;
    // The opposite corner confirms the extent: for 1000 × 600 it is column 200 + 599 = 799, which
    // holds 31.
    EXPECT_EQ(at(cut, side - 1, side - 1, 0), (c.x + side - 1) % 256);
  }
}

TEST(Square, resamples_only_a_square_larger_than_asked) {
  auto flat = [](int side) {
    Rgb image{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3, 0)};
    for (std::size_t i = 0; i < image.pixels.size(); i += 3) image.pixels[i] = 200;
    return image;
  };
  auto same = painted(512, 512);
  EXPECT_EQ(square(same, 512).pixels, same.pixels);  // taken unchanged
  // One pixel over the limit is the smallest reduction that goes through the filter.
  auto down = square(flat(513), 512);
  EXPECT_EQ(down.width, 512);
  // A flat colour stays that colour through the normalised filter.
  EXPECT_EQ(at(down, 0, 0, 0), 200);
  // At the corners the filter window is cut off by the border, so this fails if the remaining
  // weights aren't brought back to a sum of 1.
  EXPECT_EQ(at(down, 511, 511, 0), 200);
  EXPECT_EQ(at(down, 256, 100, 1), 0);
}

TEST(Square, a_lanczos_reduction_keeps_a_ramp_in_order) {
  auto image = painted(1024, 1024);
  // Output 10 reads source columns 30 to 54, far from the jump at 256 where the painted ramp
  // restarts. The mean is 41.5, and the tolerance allows for rounding it either way.
  auto down = square(image, 256);
  // Four source columns per output column: the middle ones sit near the mean of theirs.
  EXPECT_NEAR(at(down, 10, 10, 0), (40 + 41 + 42 + 43) / 4.0, 1.0);
  EXPECT_NEAR(at(down, 30, 30, 1), (120 + 121 + 122 + 123) / 4.0, 1.0);
}

TEST(SquareJpeg, makes_a_full_chroma_jpeg_of_at_most_512) {
  struct Case {
    int width, height, side;
  };
  // The expected side is the shorter one, capped at 512: 300 × 200 stays at 200, and 513 drops to
  // 512.
  for (auto c : {Case{1000, 600, 512}, Case{300, 200, 200}, Case{512, 512, 512}, Case{513, 513, 512}}) {
    auto jpeg = square_jpeg(testing::png(c.width, c.height, by_position));
    ASSERT_TRUE(jpeg.ok()) << jpeg.error().message;
    auto facts = read_jpeg(*jpeg);
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.width, c.side) << c.width << "x" << c.height;
    EXPECT_EQ(facts.height, c.side);
    EXPECT_TRUE(facts.full_chroma);
  }
}

TEST(SquareJpeg, recognises_the_formats_by_content_alone) {
  auto red = [](int, int, std::uint8_t rgba[4]) { rgba[0] = 230, rgba[1] = 10, rgba[2] = 10; };
  struct Case {
    std::string name, bytes;
  };
  const Case images[] = {{"png", testing::png(8, 6, red)},
                         {"grey png", testing::png(8, 6, red, 1)},
                         {"jpeg", testing::jpeg(8, 6, red)},
                         {"webp", testing::webp(8, 6, red)},
                         {"gif", testing::gif_red_pixel()}};
  for (const auto& c : images) {
    auto jpeg = square_jpeg(c.bytes);
    ASSERT_TRUE(jpeg.ok()) << c.name << ": " << jpeg.error().message;
    auto facts = read_jpeg(*jpeg);
    ASSERT_TRUE(facts.ok) << c.name;
    // The generated pictures are 8 × 6, so their square is 6 wide; the GIF is a single pixel.
    EXPECT_EQ(facts.width, c.name == "gif" ? 1 : 6) << c.name;
    // Grey has no red to find, since all three channels carry the same value.
    if (c.name != "grey png") {
      EXPECT_GT(static_cast<unsigned char>(facts.rgb[0]), 180) << c.name;
    }
  }
  // The third string has a full PNG signature, so it is the decoder that refuses it, not the
  // recognition by content. The last needs its explicit length because it contains NUL bytes.
  for (std::string junk : {std::string("just some text"), std::string(), std::string("\x89PNG\r\n\x1a\nbroken"),
                           std::string("BM\x36\0\0\0", 6)}) {
    auto refused = square_jpeg(junk);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "That isn't a PNG, JPEG, GIF or WebP image.");
  }
}

TEST(SquareJpeg, drops_alpha_without_compositing) {
  // Fully transparent, but storing blue: blue must survive, not turn white.
  auto clear_blue = [](int, int, std::uint8_t rgba[4]) { rgba[0] = 0, rgba[1] = 0, rgba[2] = 250, rgba[3] = 0; };
  auto jpeg = square_jpeg(testing::png(16, 16, clear_blue, 4));
  ASSERT_TRUE(jpeg.ok());
  auto facts = read_jpeg(*jpeg);
  ASSERT_TRUE(facts.ok);
  // Compositing onto white would bring red close to 255; the margins leave room for JPEG loss.
  EXPECT_LT(static_cast<unsigned char>(facts.rgb[0]), 30);
  EXPECT_GT(static_cast<unsigned char>(facts.rgb[2]), 220);
}

TEST(EncodeJpeg, an_empty_image_is_refused_with_the_encoder_reason) {
  // Zero width and height, which TurboJPEG rejects. Its own wording may vary, so only the prefix
  // is compared.
  auto refused = encode_jpeg(Rgb{});
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().message.starts_with("The picture couldn't be made: ")) << refused.error().message;
}

TEST(DeclaredSize, reads_each_formats_header_without_decoding) {
  auto red = [](int, int, std::uint8_t rgba[4]) { rgba[0] = 230, rgba[1] = 10, rgba[2] = 10; };
  struct Case {
    std::string name, bytes;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> size;
  };
  // The forged PNG declares 3.6 billion pixels, over 10 GB as RGB, so its size has to come from
  // the header alone. The cut PNG ends at 20 bytes, short of the 24 that hold both dimensions, and
  // the cut JPEG keeps its signature but loses the part that states its size.
  const Case cases[] = {{"png", testing::png(8, 6, red), {{8, 6}}},
                        {"jpeg", testing::jpeg(8, 6, red), {{8, 6}}},
                        {"webp", testing::webp(8, 6, red), {{8, 6}}},
                        {"gif", testing::gif_red_pixel(), {{1, 1}}},
                        {"forged png", testing::png_declaring(60000, 60000), {{60000, 60000}}},
                        {"cut png", testing::png(8, 6, red).substr(0, 20), std::nullopt},
                        {"cut jpeg", testing::jpeg(8, 6, red).substr(0, 4), std::nullopt},
                        {"text", "just some text", std::nullopt}};
  for (const auto& c : cases) {
    auto size = declared_size(c.bytes);
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.name;
    if (size) {
      EXPECT_EQ(std::make_pair(size->width, size->height), *c.size) << c.name;
    }
  }
}

}  // namespace
}  // namespace quorvel::pictures
