/*
 * Finds a file's media type by looking up the part of its name after the last dot in a fixed
 * table. That part is lowered first, so the case of the name does not matter, and a name with no
 * known extension gets the table's last entry. The returned views point at string literals and
 * stay valid for the whole run.
 */
#include "core/mime.hpp"

#include <array>
#include <string>
#include <utility>

#include "core/texts.hpp"

namespace quorvel::core::mime {

namespace {

// The empty extension must stay last, as the fallback is taken from types.back(). New keys must be
// lower case, and the 28 must grow with each row.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> types{{
    {"md", "text/markdown"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"heic", "image/heic"},
    {"svg", "image/svg+xml"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"mov", "video/quicktime"},
    {"webm", "video/webm"},
    {"pdf", "application/pdf"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"key", "application/vnd.apple.keynote"},
    {"csv", "text/csv"},
    {"txt", "text/plain"},
    {"json", "application/json"},
    {"zip", "application/zip"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"", "application/octet-stream"},
}};

}  // namespace

std::string_view of_extension(std::string_view file_name) {
  auto dot = file_name.rfind('.');
  // The second test catches a final dot, as in "notes.". Slashes get no special care:
  // "folder.v2/image" gives "v2/image", which matches no row.
  if (dot == std::string_view::npos || dot + 1 == file_name.size()) return types.back().second;
  const std::string extension = ascii_lowered(file_name.substr(dot + 1));
  for (const auto& [ext, type] : types)
    if (ext == extension) return type;
  return types.back().second;
}

}  // namespace quorvel::core::mime
