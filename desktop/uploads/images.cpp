/*
 * Checks one image of a message by media type, Base64 and decoded size, in that order, and answers
 * with the data still encoded.
 */
#include "uploads/images.hpp"

#include <array>
#include <string>

#include "core/base64.hpp"
#include "core/texts.hpp"

namespace quorvel::images {

using quorvel::core::fail;

namespace {

constexpr std::array<std::string_view, 4> canonical{"image/png", "image/gif", "image/jpeg", "image/webp"};

}  // namespace

std::optional<std::string_view> supported_media_type(std::string_view media_type) {
  const auto type = core::ascii_lowered(core::trim(media_type.substr(0, media_type.find(';'))));
  // The view returned is of the constant list, so it outlives the argument.
  for (auto word : canonical)
    if (type == word) return word;
  return std::nullopt;
}

quorvel::core::Result<core::chats::Image> check(std::size_t n, const core::chats::Sent& image) {
  const std::string number = std::to_string(n);
  const auto type = supported_media_type(image.media_type);
  if (!type) return fail("image " + number + " is " + image.media_type + ": send a JPEG, PNG, GIF or WebP");
  const auto bytes = core::base64::decode(image.data);
  if (!bytes) return fail("image " + number + " is not valid base64");
  // The size is rounded up, so that one byte over the limit, 716,801, reads as 701 KB and not as
  // the 700 KB allowed.
  if (bytes->size() > max_image_bytes)
    return fail("image " + number + " is " + std::to_string((bytes->size() + 1023) / 1024) + " KB; at most " +
                std::to_string(max_image_bytes / 1024) + " KB");
  return core::chats::Image{std::string(*type), image.data};
}

}  // namespace quorvel::images
