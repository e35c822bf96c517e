#pragma once
// A link that opens an asset's file without signing in, until it expires.

#include <cstdint>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::assets {

// The server's answer to a link request: where the file opens on the server, and until when.
struct FileLink {
  std::string path;
  std::int64_t expires = 0;

  static constexpr auto describe() {
    return json::record<FileLink>("", json::field<&FileLink::path>("path"), json::field<&FileLink::expires>("expires"));
  }
};
QV_JSON(FileLink);

struct AssetLink {
  std::string url;
  std::int64_t expires = 0;

  static constexpr auto describe() {
    return json::record<AssetLink>(
        "A link to an asset's file that opens without signing in, for anyone who holds it, until it expires.",
        json::field<&AssetLink::url>("url", "The link."),
        json::field<&AssetLink::expires>("expires", "When it stops opening the file, in milliseconds since 1970."));
  }
};
QV_JSON(AssetLink);

}  // namespace quorvel::core::assets
