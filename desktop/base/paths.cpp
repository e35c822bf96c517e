#include "base/paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "core/product.hpp"
#include "storage/file_system.hpp"

namespace quorvel::paths {

quorvel::core::Result<std::filesystem::path> home() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) return quorvel::core::fail("could not find the user's data folder");
  return std::filesystem::path(h);
}

quorvel::core::Result<std::filesystem::path> data_folder() {
  QV_TRY(auto h, home());
  return data_folder_in(h);
}

std::filesystem::path data_folder_in(const std::filesystem::path& home) {
  return home / ".local" / "share" / std::string(quorvel::core::product::bundle_identifier);
}

std::filesystem::path old_data_folder_in(const std::filesystem::path& home) {
  return home / "Library" / "Application Support" / std::string(quorvel::core::product::bundle_identifier);
}

quorvel::core::Result<void> make_data_folder(const std::filesystem::path& folder) {
  using quorvel::core::fail;
  QV_CHECK(file_system::create_folders(folder.parent_path()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(file_system::error_text(folder, std::error_code(errno, std::generic_category())));
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    return fail(file_system::error_text(folder, std::make_error_code(std::errc::not_a_directory)));
  if (::chmod(folder.c_str(), 0700) != 0)
    return fail(file_system::error_text(folder, std::error_code(errno, std::generic_category())));
  return {};
}

std::filesystem::path temp_folder() {
  const char* t = std::getenv("TMPDIR");
  return (t && *t) ? std::filesystem::path(t) : std::filesystem::path("/tmp");
}

}  // namespace quorvel::paths
