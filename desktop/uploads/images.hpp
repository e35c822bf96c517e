#pragma once
// The images a member sends with a chat message, checked before anything is posted: one of four
// kinds, named by its canonical media type, in canonical standard Base64, at most 700 KB decoded.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/chats.hpp"
#include "core/result.hpp"

namespace quorvel::images {

inline constexpr std::size_t max_image_bytes = 716'800;  // 700 KB of 1024 bytes, decoded

// "image/png", "image/gif", "image/jpeg" or "image/webp" for a type that is one of them before any
// ";", trimmed and lower-cased in ASCII; none for any other (image/jpg among them).
std::optional<std::string_view> supported_media_type(std::string_view media_type);

// The n-th image of a message (the first is 1) with its canonical media type and its data as sent,
// or the sentence refusing it. The decoded bytes are not kept.
quorvel::core::Result<core::chats::Image> check(std::size_t n, const core::chats::Sent& image);

}  // namespace quorvel::images
