/*
 * Paints test pictures pixel by pixel, encodes them in memory, and decodes encoded pictures into
 * facts that a test can check. The encoders start from one kind of raw buffer, filled by calling
 * the paint function at each position. The stb writers pass their output to a callback that
 * appends to a string, while libwebp hands back a block of its own that is copied and freed. JPEG
 * facts come from TurboJPEG, which also tells the chroma sampling; the other readers use stb_image
 * and ask for three channels whatever the source holds. A failed decode shows in the returned
 * value.
 */
#include "support/images.hpp"

#include <turbojpeg.h>
#include <webp/encode.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
// Static: the application's picture code carries its own copy of the reader.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quorvel::testing {

namespace {

// Rows follow each other without padding, so a row is width * channels bytes long. With width 4
// and 3 channels, the pixel at x 1, y 2 starts at (2 * 4 + 1) * 3 = 27. channels may be at most 4,
// the size of the array that paint fills.
std::vector<std::uint8_t> pixels(int width, int height, const Paint& paint, int channels) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Set afresh for each pixel, so a paint function that sets only the colour gives opaque
      // black as its base and inherits nothing from the pixel before.
      std::uint8_t rgba[4] = {0, 0, 0, 255};
      paint(x, y, rgba);
      for (int c = 0; c < channels; ++c) out[(static_cast<std::size_t>(y) * width + x) * channels + c] = rgba[c];
    }
  return out;
}

// stb may deliver one picture in several pieces, so this adds to the string and never replaces it.
// context is the address of the caller's string.
void append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::string png(int width, int height, const Paint& paint, int channels) {
  auto px = pixels(width, height, paint, channels);
  std::string out;
  stbi_write_png_to_func(append, &out, width, height, channels, px.data(), width * channels);
  return out;
}

std::string png_declaring(std::uint32_t width, std::uint32_t height) {
  std::string bytes = png(2, 2, [](int, int, std::uint8_t rgba[4]) { rgba[0] = rgba[1] = rgba[2] = 128; });
  // IHDR's width and height, most significant byte first; the decoder never checks the CRC first.
  for (int i = 0; i < 4; ++i) {
    // The PNG signature takes 8 bytes and the chunk's length and type 4 each, so the width starts
    // at byte 16 and the height at 20. A width of 0x00012000 is written as 00 01 20 00.
    bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  return bytes;
}

std::string jpeg(int width, int height, const Paint& paint) {
  auto px = pixels(width, height, paint, 3);
  std::string out;
  stbi_write_jpg_to_func(append, &out, width, height, 3, px.data(), 95);
  return out;
}

std::string webp(int width, int height, const Paint& paint) {
  auto px = pixels(width, height, paint, 4);
  std::uint8_t* encoded = nullptr;
  // Lossless, so that opaque pixels decode to exactly the colours painted. The encoder allocates
  // the result, which must be copied before WebPFree releases it.
  std::size_t size = WebPEncodeLosslessRGBA(px.data(), width, height, width * 4, &encoded);
  std::string out(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  return out;
}

std::string gif_red_pixel() {
  static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,
                                        0,    0xFF, 0,    0,    0,    0,    0,    0x2C, 0,    0,    0,    0,
                                        1,    0,    1,    0,    0,    2,    2,    0x44, 0x01, 0,    0x3B};
  // The length is passed because the data holds zero bytes, at which a string built from the
  // pointer alone would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

JpegFacts read_jpeg(const std::string& bytes) {
  JpegFacts facts;
  tjhandle handle = tjInitDecompress();
  if (!handle) return facts;
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  int w = 0, h = 0, sampling = 0, colours = 0;
  // The header comes first because its width and height give the size of the pixel buffer. ok
  // stays false until the pixels have decoded too, so check it before using the other fields.
  if (tjDecompressHeader3(handle, data, bytes.size(), &w, &h, &sampling, &colours) == 0) {
    facts.width = w;
    facts.height = h;
    facts.full_chroma = sampling == TJSAMP_444;
    facts.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    facts.ok = tjDecompress2(handle, data, bytes.size(), reinterpret_cast<unsigned char*>(facts.rgb.data()), w, 0, h,
                             TJPF_RGB, 0) == 0;
  }
  tjDestroy(handle);
  return facts;
}

ImageLook look_of(const std::string& encoded) {
  ImageLook look;
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> px(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()), &w,
                            &h, &channels, 3),
      stbi_image_free);
  if (!px || w <= 0 || h <= 0) return look;
  std::unordered_map<std::uint32_t, std::size_t> counts;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  for (std::size_t i = 0; i < pixels; ++i) {
    const stbi_uc* p = px.get() + i * 3;
    // Packs the colour into one key: 255, 128, 0 becomes 0xFF8000. Alpha plays no part in what
    // counts as distinct.
    ++counts[std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]];
  }
  std::size_t commonest = 0;
  for (const auto& [colour, n] : counts) commonest = std::max(commonest, n);
  look.decoded = true;
  look.width = w;
  look.height = h;
  look.colours = counts.size();
  look.commonest_share = double(commonest) / double(pixels);
  return look;
}

Pixels pixels_of(const std::string& encoded) {
  Pixels pixels;
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> px(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()), static_cast<int>(encoded.size()), &w,
                            &h, &channels, 3),
      stbi_image_free);
  if (!px || w <= 0 || h <= 0) return pixels;
  pixels.width = w;
  pixels.height = h;
  // The bytes are copied here because px frees the decoder's buffer on return.
  pixels.rgb.assign(reinterpret_cast<const char*>(px.get()), static_cast<std::size_t>(w) * h * 3);
  return pixels;
}

// x must be below width and y below height, neither negative. The bytes are read as unsigned,
// since a signed char above 127 would spread its sign over the other colours' bits.
std::uint32_t Pixels::at(int x, int y) const {
  const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (static_cast<std::size_t>(y) * width + x) * 3;
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

::testing::AssertionResult drawn(const std::string& encoded) {
  ImageLook look = look_of(encoded);
  if (!look.decoded) return ::testing::AssertionFailure() << "the picture does not decode";
  char described[128];
  std::snprintf(described, sizeof described, "%d × %d, %zu colours, the commonest on %.1f%%", look.width, look.height,
                look.colours, look.commonest_share * 100);
  // Either test alone makes a picture blank. A 400 × 300 black picture with 19 stray pixels of
  // different reds has 20 colours, enough for the first test, but black covers 119981 of 120000
  // pixels, about 0.9998, and the second test catches it.
  if (look.colours < blank_colours || look.commonest_share > blank_share)
    return ::testing::AssertionFailure() << "the picture is blank: " << described;
  return ::testing::AssertionSuccess() << described;
}

}  // namespace quorvel::testing
