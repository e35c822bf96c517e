#pragma once
// The account picture's image work: any PNG, JPEG, GIF or WebP in, its centre square out as a JPEG
// of at most 512 × 512 pixels. Pure computation; callers run it off the asynchronous threads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace quorvel::pictures {

inline constexpr std::size_t largest_file = 25u * 1024 * 1024;
inline constexpr int largest_side = 512;

inline constexpr std::string_view not_an_image = "That isn't a PNG, JPEG, GIF or WebP image.";
inline constexpr std::string_view too_large = "A picture is at most 25 MB.";
std::string not_made(std::string_view reason);  // "The picture couldn't be made: …"

// A small file can declare a huge canvas, which decoding would allocate: the header is read first.
inline constexpr std::uint64_t most_pixels = 100'000'000;
std::string too_many_pixels(std::string_view path);  // "{path} is too large a picture: at most 100 million pixels"

// 8-bit RGB pixels, row by row.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

struct Size {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

// The canvas a PNG, JPEG, GIF or WebP header declares, read without decoding anything; none when no
// such header reads.
std::optional<Size> declared_size(std::string_view bytes);

// The first frame of a PNG, JPEG, GIF or WebP, recognised by its content, as 8-bit RGB (grey spread,
// alpha dropped without compositing); the image sentence for anything else.
quorvel::core::Result<Rgb> decode(std::string_view bytes);

// The centre square, resampled with Lanczos-3 to n × n when it is larger than n.
Rgb square(const Rgb& image, int n);

// Quality 85, every channel at full resolution.
quorvel::core::Result<std::string> encode_jpeg(const Rgb& image);

// decode, square to min(side, 512), encode_jpeg.
quorvel::core::Result<std::string> square_jpeg(std::string_view bytes);

}  // namespace quorvel::pictures
