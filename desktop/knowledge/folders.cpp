#include "knowledge/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/texts.hpp"
#include "knowledge/error.hpp"
#include "knowledge/store.hpp"
#include "storage/logs.hpp"
#include "text/utf8.hpp"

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

bool strictly_inside(const fs::path& path, const fs::path& folder) { return path != folder && begins_with(path, folder); }

std::optional<fs::path> canonical_or_none(const std::optional<fs::path>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  auto resolved = fs::canonical(*path, ec);
  if (ec) return std::nullopt;
  return resolved;
}

bool is_root(const fs::path& folder) { return !folder.has_relative_path(); }

bool wider_than_allowed(const fs::path& folder, const Places& places) {
  if (is_root(folder)) return true;
  if (places.home && begins_with(*places.home, folder)) return true;  // the home folder or above it
  return places.data && (begins_with(folder, *places.data) || begins_with(*places.data, folder));
}

bool hidden(const fs::path& folder) {
  return std::ranges::any_of(folder.relative_path(), [](const fs::path& part) { return part.native().starts_with('.'); });
}

// The trees as written and where they lead, should one of them be a link.
const std::vector<fs::path>& system_tree_paths() {
  static const std::vector<fs::path> paths = [] {
    std::vector<fs::path> out;
    for (auto tree : system_trees) {
      out.emplace_back(tree);
      if (auto resolved = canonical_or_none(fs::path(tree)); resolved && *resolved != out.back() && !is_root(*resolved))
        out.push_back(*resolved);
    }
    return out;
  }();
  return paths;
}

bool in_system_tree(const fs::path& folder, const Places& places) {
  // A home kept under one of them (root's is /root) leaves the member's own folders readable.
  if (places.home && !is_root(*places.home) && strictly_inside(folder, *places.home)) return false;
  return std::ranges::any_of(system_tree_paths(), [&](const fs::path& tree) { return begins_with(folder, tree); });
}

bool near_others_home(const fs::path& folder, const Places& places) {
  return std::ranges::any_of(places.other_homes, [&](const fs::path& other) {
    return begins_with(folder, other) || begins_with(other, folder);
  });
}

// The user database is walked by one caller at a time: its position is the process's own.
std::vector<fs::path> other_homes(const std::optional<fs::path>& home, const std::optional<fs::path>& data) {
  static std::mutex walking;
  std::vector<std::string> found;
  {
    std::lock_guard held(walking);
    const uid_t self = ::getuid();
    ::setpwent();
    while (passwd* entry = ::getpwent())
      if (entry->pw_uid != self && entry->pw_dir && entry->pw_dir[0] == '/') found.emplace_back(entry->pw_dir);
    ::endpwent();
  }
  std::vector<fs::path> out;
  for (const auto& dir : found) {
    auto other = canonical_or_none(fs::path(dir));
    // A home of "/" or one above this user's own (a system user's) would refuse everything.
    if (!other || is_root(*other) || (home && begins_with(*home, *other)) || (data && begins_with(*data, *other)))
      continue;
    if (std::ranges::find(out, *other) == out.end()) out.push_back(std::move(*other));
  }
  return out;
}

// The refusal of a canonical folder, or none.
std::optional<std::string> refusal(const fs::path& folder, const Places& places) {
  if (wider_than_allowed(folder, places)) return std::string(too_wide);
  const std::string path = folder.string();
  // Checked before the others, since their sentences quote the path.
  if (!utf8::is_valid(path)) return std::string(not_storable);
  if (hidden(folder)) return path + std::string(hidden_folder);
  if (in_system_tree(folder, places)) return path + std::string(system_folder);
  if (near_others_home(folder, places)) return path + std::string(others_home);
  return std::nullopt;
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return path.starts_with('/') && fs::is_directory(fs::status(path, ec));
}

// The absolute folder path at its canonical form, or why it may not be read.
Result<std::string> checked_path(const std::string& path, const Places& places) {
  std::error_code ec;
  const fs::path folder = fs::canonical(path, ec);
  if (ec) return fail(io_error(ec));
  if (auto refused = refusal(folder, places)) return fail(std::move(*refused));
  return folder.string();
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

Places places_here(const fs::path& knowledge_folder) {
  Places places;
  places.home = canonical_or_none(home_folder());
  places.data = canonical_or_none(knowledge_folder.parent_path());
  places.other_homes = other_homes(places.home, places.data);
  return places;
}

Result<std::string> checked_folder(std::string_view text, const Places& places) {
  const std::string trimmed(core::trim(text));
  if (!is_folder(trimmed)) return fail(trimmed + std::string(not_a_folder));
  return checked_path(trimmed, places);
}

Result<std::string> checked_folder(std::string_view text, const fs::path& knowledge_folder) {
  return checked_folder(text, places_here(knowledge_folder));
}

std::vector<fs::path> usable_folders(const Store& store) {
  const auto paths = store.folder_paths();
  std::vector<fs::path> out;
  if (paths.empty()) return out;
  const auto places = places_here(store.folder());
  for (const auto& path : paths) {
    // The list follows the member to every device: a folder of another one is simply not here.
    if (!is_folder(path)) continue;
    auto checked = checked_path(path, places);
    if (checked) {
      out.emplace_back(std::move(checked).value());
    } else if (store.refused_folders().first_time(path)) {
      logs::record(logs::Level::warn, "knowledge-folder-refused", checked.error().message,
                   nlohmann::ordered_json{{"path", utf8::lossy(path)}});
    }
  }
  return out;
}

}  // namespace quorvel::knowledge
