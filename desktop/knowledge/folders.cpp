#include "knowledge/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "core/texts.hpp"
#include "knowledge/error.hpp"

namespace quorvel::knowledge {

namespace fs = std::filesystem;
using quorvel::core::fail;
using quorvel::core::Result;

namespace {

// Whether the first path's components begin with all of the second's. Both are canonical.
bool begins_with(const fs::path& path, const fs::path& start) {
  auto [p, s] = std::mismatch(path.begin(), path.end(), start.begin(), start.end());
  return s == start.end();
}

std::optional<fs::path> canonical_or_none(const std::optional<fs::path>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  auto resolved = fs::canonical(*path, ec);
  if (ec) return std::nullopt;
  return resolved;
}

bool wider_than_allowed(const fs::path& folder, const fs::path& knowledge_folder) {
  if (!folder.has_relative_path()) return true;  // the root of the file system
  if (auto home = canonical_or_none(home_folder()); home && folder == *home) return true;
  if (auto data = canonical_or_none(knowledge_folder.parent_path()))
    return begins_with(folder, *data) || begins_with(*data, folder);
  return false;
}

bool hidden(const fs::path& folder) {
  return std::ranges::any_of(folder.relative_path(), [](const fs::path& part) { return part.native().starts_with('.'); });
}

}  // namespace

std::optional<fs::path> home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      !*found->pw_dir)
    return std::nullopt;
  return fs::path(found->pw_dir);
}

Result<std::string> checked_folder(std::string_view text, const fs::path& knowledge_folder, Asker asker) {
  const std::string trimmed(core::trim(text));
  std::error_code ec;
  if (!trimmed.starts_with('/') || !fs::is_directory(fs::status(trimmed, ec)))
    return fail(trimmed + std::string(not_a_folder));
  const fs::path folder = fs::canonical(trimmed, ec);
  if (ec) return fail(io_error(ec));
  if (wider_than_allowed(folder, knowledge_folder)) return fail(std::string(too_wide));
  std::string path = folder.string();
  if (!core::is_utf8(path)) return fail(std::string(not_storable));
  // Checked after the name is known to be text, since the sentence quotes it.
  if (asker == Asker::assistant && hidden(folder))
    return fail(path + " is a hidden folder or inside one: add it in Quorvel's Settings if the AI engine may read it");
  return path;
}

}  // namespace quorvel::knowledge
