/*
 * Derives folder paths from the environment; HOME unset or empty makes the data folder fail with
 * home's error.
 */
#include "paths.hpp"

#include <cstdlib>

#include "core/product.hpp"

namespace quorvel::paths {

quorvel::core::Result<std::filesystem::path> home() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) return quorvel::core::fail("could not find the user's data folder");
  return std::filesystem::path(h);
}

quorvel::core::Result<std::filesystem::path> data_folder() {
  QV_TRY(auto h, home());
  return h / "Library" / "Application Support" / std::string(quorvel::core::product::bundle_identifier);
}

// Cannot fail: an unset or empty TMPDIR gives /tmp.
std::filesystem::path temp_folder() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

}  // namespace quorvel::paths
