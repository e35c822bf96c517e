/*
 * Turns the bytes of a picture into a small square JPEG: the leading bytes choose a decoder, the
 * decoded samples become 8-bit RGB, the centre square is cut and, when larger than asked,
 * resampled, and TurboJPEG encodes the result. Failures travel back as results with a message.
 * Library objects and buffers sit in a unique_ptr with their matching release function, so early
 * returns free them. declared_size only reports a canvas; comparing it with most_pixels before
 * decoding is up to the caller.
 */
#include "integrations/pictures.hpp"

#include <turbojpeg.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace quorvel::pictures {

namespace {

using quorvel::core::fail;

enum class Format { png, jpeg, gif, webp, other };

// Decides by signature alone, so a file name or media type has no say. Each test checks the length
// first or uses starts_with, so short and empty input falls through to other.
Format sniff(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) return Format::png;
  // The casts matter where char is signed: there the byte 0xFF reads as -1 and would never equal
  // 0xFF.
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return Format::jpeg;
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return Format::gif;
  // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are skipped.
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") return Format::webp;
  return Format::other;
}

// Channels of 8 or 16 bits to RGB: grey spread over three, alpha dropped as it stands.
template <class Sample>
Rgb to_rgb(const Sample* data, int width, int height, int channels, int shift) {
  // The cast comes first so that the product is computed in size_t; width * height * 3 as int
  // could overflow.
  Rgb out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  std::size_t count = static_cast<std::size_t>(width) * height;
  for (std::size_t i = 0; i < count; ++i) {
    const Sample* px = data + i * channels;
    // A shift of 8 keeps the high byte of a 16-bit sample, so 0xABCD becomes 0xAB; 8-bit samples
    // use a shift of 0.
    auto at = [&](int c) { return static_cast<std::uint8_t>(px[c] >> shift); };
    std::uint8_t r, g, b;
    // One channel is grey and two are grey with alpha, so px[1] must not be read as a colour here.
    if (channels <= 2) {
      r = g = b = at(0);
    } else {
      r = at(0), g = at(1), b = at(2);
    }
    out.pixels[i * 3] = r;
    out.pixels[i * 3 + 1] = g;
    out.pixels[i * 3 + 2] = b;
  }
  return out;
}

quorvel::core::Result<Rgb> decode_stb(std::string_view bytes) {
  // stb takes the length as an int, so anything longer is refused before the narrowing below.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return fail(std::string(not_an_image));
  auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (stbi_is_16_bit_from_memory(data, len)) {
    // The final 0 asks for the channels the file has; to_rgb needs that reported count as its step
    // from pixel to pixel.
    std::unique_ptr<stbi_us, void (*)(void*)> px(stbi_load_16_from_memory(data, len, &w, &h, &channels, 0),
                                                 stbi_image_free);
    if (!px || w <= 0 || h <= 0) return fail(std::string(not_an_image));
    return to_rgb(px.get(), w, h, channels, 8);
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> px(stbi_load_from_memory(data, len, &w, &h, &channels, 0), stbi_image_free);
  if (!px || w <= 0 || h <= 0) return fail(std::string(not_an_image));
  return to_rgb(px.get(), w, h, channels, 0);
}

quorvel::core::Result<Rgb> decode_webp(std::string_view bytes) {
  auto data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK) return fail(std::string(not_an_image));
  if (!features.has_animation) {
    int w = 0, h = 0;
    std::unique_ptr<std::uint8_t, void (*)(void*)> px(WebPDecodeRGBA(data, bytes.size(), &w, &h), WebPFree);
    if (!px || w <= 0 || h <= 0) return fail(std::string(not_an_image));
    return to_rgb(px.get(), w, h, 4, 0);
  }
  // An animation: its first frame as the demuxer composes it.
  WebPData whole{data, bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return fail(std::string(not_an_image));
  // Fixes four channels per pixel in R, G, B, A order, which the 4 passed to to_rgb relies on.
  options.color_mode = MODE_RGBA;
  std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&whole, &options),
                                                                       WebPAnimDecoderDelete);
  WebPAnimInfo info;
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return fail(std::string(not_an_image));
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || info.canvas_width == 0 || info.canvas_height == 0)
    return fail(std::string(not_an_image));
  // The frame belongs to the decoder, so it is copied into an Rgb before the decoder is destroyed
  // on return.
  return to_rgb(frame, static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height), 4, 0);
}

double sinc(double x) {
  // The limit at zero; the formula below would give 0/0, which is NaN.
  if (x == 0.0) return 1.0;
  double p = std::numbers::pi * x;
  return std::sin(p) / p;
}

// Between 1 and 2 the weight is negative. That keeps edges crisp but lets a sum fall below 0 or
// rise above 255, hence the clamp in square.
double lanczos3(double t) { return std::abs(t) < 3.0 ? sinc(t) * sinc(t / 3.0) : 0.0; }

// weights[k] belongs to source sample first + k.
struct Tap {
  int first = 0;
  std::vector<double> weights;
};

// For each output position, the source samples it reads and their normalised weights; the kernel
// widens with the reduction so that it filters rather than skips.
std::vector<Tap> taps(int from, int to) {
  // From 1024 to 256 the scale is 4 and the support 12. Output 10 is then centred on 42 and reads
  // samples 30 to 54.
  double scale = static_cast<double>(from) / to;
  double width = std::max(1.0, scale);
  double support = 3.0 * width;
  std::vector<Tap> out(static_cast<std::size_t>(to));
  for (int i = 0; i < to; ++i) {
    double centre = (i + 0.5) * scale;
    // Near a border the window is cut to samples that exist, so nothing reads outside the row.
    int first = std::max(0, static_cast<int>(std::floor(centre - support)));
    int last = std::min(from - 1, static_cast<int>(std::ceil(centre + support)));
    Tap tap{first, {}};
    double sum = 0;
    for (int j = first; j <= last; ++j) {
      double w = lanczos3((j + 0.5 - centre) / width);
      tap.weights.push_back(w);
      sum += w;
    }
    // Brings the weights to a sum of 1, also where the border cut some off; without this, flat
    // areas would shift in brightness.
    if (sum != 0)
      for (auto& w : tap.weights) w /= sum;
    out[static_cast<std::size_t>(i)] = std::move(tap);
  }
  return out;
}

}  // namespace

std::string not_made(std::string_view reason) { return "The picture couldn't be made: " + std::string(reason); }

std::string too_many_pixels(std::string_view path) {
  return std::string(path) + " is too large a picture: at most 100 million pixels";
}

std::optional<Size> declared_size(std::string_view b) {
  // Through unsigned char so that bytes from 0x80 up don't turn negative, and into 64 bits so that
  // a shift by 24 can't overflow. The bytes 00 00 EA 60 read as 60000.
  auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(b[i])); };
  switch (sniff(b)) {
    case Format::png:
      // The first chunk is IHDR: width and height, four bytes each, most significant first.
      if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
      return Size{byte(16) << 24 | byte(17) << 16 | byte(18) << 8 | byte(19),
                  byte(20) << 24 | byte(21) << 16 | byte(22) << 8 | byte(23)};
    case Format::gif:
      // The logical screen, which the decoder allocates whatever the frames hold.
      if (b.size() < 10) return std::nullopt;
      // Least significant byte first, unlike PNG: 2C 01 is 300.
      return Size{byte(6) | byte(7) << 8, byte(8) | byte(9) << 8};
    case Format::jpeg: {
      std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
      int w = 0, h = 0, subsampling = 0, colours = 0;
      if (!handle || tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(b.data()),
                                         static_cast<unsigned long>(b.size()), &w, &h, &subsampling, &colours) != 0 ||
          w <= 0 || h <= 0)
        return std::nullopt;
      return Size{static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)};
    }
    case Format::webp: {
      WebPBitstreamFeatures features;
      if (WebPGetFeatures(reinterpret_cast<const std::uint8_t*>(b.data()), b.size(), &features) != VP8_STATUS_OK)
        return std::nullopt;
      return Size{static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height)};
    }
    case Format::other: break;
  }
  return std::nullopt;
}

quorvel::core::Result<Rgb> decode(std::string_view bytes) {
  switch (sniff(bytes)) {
    case Format::png:
    case Format::jpeg:
    case Format::gif: return decode_stb(bytes);
    case Format::webp: return decode_webp(bytes);
    case Format::other: break;
  }
  return fail(std::string(not_an_image));
}

Rgb square(const Rgb& image, int n) {
  // A 1001 × 600 picture gives a side of 600 and x0 = 401 / 2 = 200, so the odd column is left
  // over on the right.
  int side = std::min(image.width, image.height);
  int x0 = (image.width - side) / 2;
  int y0 = (image.height - side) / 2;
  Rgb cut{side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 3)};
  for (int y = 0; y < side; ++y) {
    const auto* from = image.pixels.data() + (static_cast<std::size_t>(y0 + y) * image.width + x0) * 3;
    std::memcpy(cut.pixels.data() + static_cast<std::size_t>(y) * side * 3, from, static_cast<std::size_t>(side) * 3);
  }
  // Never enlarges: the result is then side × side, which may be smaller than n × n.
  if (n >= side) return cut;

  // Rows first into floating point, then columns, rounded once at the end. The square is resampled
  // alike both ways, so one set of taps serves rows and columns.
  const auto kernel = taps(side, n);
  // Holds side rows of n columns. Doubles keep the negative and oversized sums of the first pass,
  // which bytes would cut off before the second.
  std::vector<double> wide(static_cast<std::size_t>(side) * n * 3);
  for (int y = 0; y < side; ++y) {
    const auto* row = cut.pixels.data() + static_cast<std::size_t>(y) * side * 3;
    for (int x = 0; x < n; ++x) {
      const auto& tap = kernel[static_cast<std::size_t>(x)];
      double acc[3] = {0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const auto* px = row + static_cast<std::size_t>(tap.first + static_cast<int>(k)) * 3;
        for (int c = 0; c < 3; ++c) acc[c] += tap.weights[k] * px[c];
      }
      for (int c = 0; c < 3; ++c) wide[(static_cast<std::size_t>(y) * n + x) * 3 + c] = acc[c];
    }
  }
  Rgb out{n, n, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * n * 3)};
  for (int y = 0; y < n; ++y) {
    const auto& tap = kernel[static_cast<std::size_t>(y)];
    for (int x = 0; x < n; ++x) {
      double acc[3] = {0, 0, 0};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const double* px = wide.data() + (static_cast<std::size_t>(tap.first + static_cast<int>(k)) * n + x) * 3;
        for (int c = 0; c < 3; ++c) acc[c] += tap.weights[k] * px[c];
      }
      for (int c = 0; c < 3; ++c)
        out.pixels[(static_cast<std::size_t>(y) * n + x) * 3 + c] =
            static_cast<std::uint8_t>(std::clamp(std::lround(acc[c]), 0L, 255L));
    }
  }
  return out;
}

quorvel::core::Result<std::string> encode_jpeg(const Rgb& image) {
  std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitCompress(), tjDestroy);
  if (!handle) return fail(not_made(tjGetErrorStr2(nullptr)));
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // A pitch of 0 means rows packed without padding, as Rgb stores them. With jpeg null, TurboJPEG
  // allocates the buffer itself.
  int rc = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height, TJPF_RGB, &jpeg, &size,
                       TJSAMP_444, 85, TJFLAG_ACCURATEDCT);
  // Taken over before the result is checked, so a buffer left by a failed call is freed too.
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
  if (rc != 0 || !jpeg) return fail(not_made(tjGetErrorStr2(handle.get())));
  return std::string(reinterpret_cast<const char*>(jpeg), size);
}

// A 1000 × 600 picture comes out at 512 × 512, and a 300 × 200 one at 200 × 200.
quorvel::core::Result<std::string> square_jpeg(std::string_view bytes) {
  auto image = decode(bytes);
  if (!image.ok()) return fail(std::move(image).error());
  int side = std::min(image->width, image->height);
  return encode_jpeg(square(*image, std::min(side, largest_side)));
}

}  // namespace quorvel::pictures
