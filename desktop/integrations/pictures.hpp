#pragma once
// The account picture's image work: any PNG, JPEG, GIF or WebP in, its centre square out as a JPEG
// of at most 512 × 512 pixels. Pure computation; callers run it off the asynchronous threads.

#include <cstddef>
#include <cstdint>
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

// 8-bit RGB pixels, row by row.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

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
