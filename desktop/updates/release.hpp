#pragma once
// The release description that the update address serves, one JSON object:
//   { "version": "2.18.0", "notes": "…",
//     "platforms": { "linux-x86_64": { "url": "https://…/quorvel-2.18.0-linux-x86_64.zip",
//                                      "signature": "<the minisign signature file's text>" } } }
// The signature's trusted comment must name the version it was signed for ("version:2.18.0"), so an
// older signed package cannot be passed off under a newer number. A release is signed so:
//   minisign -S -m quorvel-2.18.0-linux-x86_64.zip -t "version:2.18.0"

#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::updates {

struct Release {
  std::string version;
  std::string url;
  std::string signature;
  std::string notes;
};

// The release for platform ("linux-x86_64") when it is newer than running; nothing when the
// description offers nothing newer, or nothing for this platform.
quorvel::core::Result<std::optional<Release>> newer_release(std::string_view description, std::string_view platform,
                                                           std::string_view running);

// The version a trusted comment names ("version:…" among its tab- or space-separated fields).
std::optional<std::string> signed_version(std::string_view trusted_comment);

}  // namespace quorvel::updates
