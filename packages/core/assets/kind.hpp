#pragma once
// What a file of the organisation's library is; file refs and the library's own records share it.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::assets {

enum class Kind : std::uint8_t { image, video, file };
constexpr auto describe(Kind) {
  using enum Kind;
  return json::enumeration<Kind>("", json::word(image, "image"), json::word(video, "video"), json::word(file, "file"));
}
QV_JSON(Kind);

}  // namespace quorvel::core::assets
