#pragma once
// Release versions: MAJOR.MINOR.PATCH with an optional pre-release and build, ordered by precedence
// (a pre-release comes before its release; build metadata never counts).

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::updates {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers after "-"

  // Nothing when the text is not such a version (no leading "v", no missing parts, no leading zeros).
  static std::optional<Version> parse(std::string_view text);
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
};

}  // namespace quorvel::updates
