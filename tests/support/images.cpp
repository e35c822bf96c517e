#include "support/images.hpp"

#include <turbojpeg.h>
#include <webp/encode.h>

#include <stb/stb_image_write.h>

#include <vector>

namespace quorvel::testing {

namespace {

std::vector<std::uint8_t> pixels(int width, int height, const Paint& paint, int channels) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t rgba[4] = {0, 0, 0, 255};
      paint(x, y, rgba);
      for (int c = 0; c < channels; ++c) out[(static_cast<std::size_t>(y) * width + x) * channels + c] = rgba[c];
    }
  return out;
}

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

std::string jpeg(int width, int height, const Paint& paint) {
  auto px = pixels(width, height, paint, 3);
  std::string out;
  stbi_write_jpg_to_func(append, &out, width, height, 3, px.data(), 95);
  return out;
}

std::string webp(int width, int height, const Paint& paint) {
  auto px = pixels(width, height, paint, 4);
  std::uint8_t* encoded = nullptr;
  std::size_t size = WebPEncodeLosslessRGBA(px.data(), width, height, width * 4, &encoded);
  std::string out(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  return out;
}

std::string gif_red_pixel() {
  static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0,    1,    0,    0x80, 0,
                                        0,    0xFF, 0,    0,    0,    0,    0,    0x2C, 0,    0,    0,    0,
                                        1,    0,    1,    0,    0,    2,    2,    0x44, 0x01, 0,    0x3B};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

JpegFacts read_jpeg(const std::string& bytes) {
  JpegFacts facts;
  tjhandle handle = tjInitDecompress();
  if (!handle) return facts;
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  int w = 0, h = 0, sampling = 0, colours = 0;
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

}  // namespace quorvel::testing
