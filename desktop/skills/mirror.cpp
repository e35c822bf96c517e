/*
 * Brings the folders below the store's root in line with the server's list of skills, fetching an
 * archive only where the recorded version or the folder itself is out of date. sync drives the
 * rest: it reads the version record, downloads in groups, unpacks through write_partial, swaps
 * each finished folder in by a rename, clears away folders of skills no longer enabled and writes
 * the record near the end. The store's sync lock is held throughout, because the record and the
 * partial folder are shared by the syncs of one store.
 */
#include "skills/mirror.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "remote/skills.hpp"
#include "runtime/at_once.hpp"
#include "skills/archive.hpp"
#include "skills/store.hpp"
#include "storage/descriptor.hpp"
#include "storage/file_system.hpp"
#include "text/utf8.hpp"
#include "transport/cloud.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::skills::mirror {

namespace fs = std::filesystem;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::skills::Skill;

namespace {

constexpr std::size_t group_size = 4;  // archives in memory or in flight at once
constexpr std::string_view versions_file = ".versions.json";
// The leading dot keeps folders() from listing it, so the cleanup in sync leaves it alone.
constexpr std::string_view partial_folder = ".partial";

std::string unpack_failed(std::string_view what, const std::error_code& ec) {
  return std::string(what) + " can't be unpacked on this computer: " + ec.message();
}

// Reads errno, so it has to run before another call can change it.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

Result<void, std::error_code> write_file(const fs::path& path, std::string_view bytes, bool executable) {
  // O_NOFOLLOW makes the open fail when a link stands at the path, rather than write to what the
  // link points to.
  file_system::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.is_open()) return fail(last_error());
  const bool written = file_system::write_all(fd.get(), bytes);
  // Taken before close, which may set errno itself; the value counts only when written is false.
  const auto write_error = last_error();
  if (fd.close() != 0 && written) return fail(last_error());
  if (!written) return fail(write_error);
  // The mode given to open has no execute bits and is cut by the umask, so chmod sets 0755
  // outright.
  if (executable && ::chmod(path.c_str(), 0755) != 0) return fail(last_error());
  return {};
}

}  // namespace

// The unpacked files under the partial folder, which is emptied first; every path passed the path
// rule when the archive was checked, so none leaves it.
Result<void, std::error_code> write_partial(const fs::path& partial, const UnpackedSkill& skill) {
  // A sync that broke off may have left files here, and the later rename would carry them into the
  // skill's folder.
  QV_CHECK(remove_folder(partial));
  std::error_code ec;
  fs::create_directories(partial, ec);
  if (ec) return fail(ec);
  for (const auto& file : skill.files) {
    fs::path path = partial;
    std::string_view rest = file.path;
    // Takes the path apart at each slash: "scripts/run.sh" adds "scripts", then "run.sh", where no
    // slash is left and the loop ends.
    for (;;) {
      const auto slash = rest.find('/');
      path /= fs::path(std::string(rest.substr(0, slash)));
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail(ec);
    QV_CHECK(write_file(path, file.bytes, file.executable));
  }
  return {};
}

Result<std::vector<std::string>, std::error_code> folders(const fs::path& root) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  if (ec) return fail(ec);
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.' || !utf8::is_valid(name)) continue;
    // Kept apart from ec, so an entry that can't be examined is skipped and doesn't fail the whole
    // listing.
    std::error_code kind;
    if (fs::is_directory(it->path(), kind)) names.push_back(std::move(name));
  }
  if (ec) return fail(ec);
  return names;
}

Result<void, std::error_code> remove_folder(const fs::path& folder) {
  std::error_code ec;
  // remove_all takes a link away itself and never walks into what it points to.
  fs::remove_all(folder, ec);
  if (ec) return fail(ec);
  return {};
}

Versions read_versions(const fs::path& root) {
  auto bytes = file_system::read_file(root / versions_file);
  if (!bytes) return {};
  auto json = cloud::read_json_strictly(*bytes);
  if (!json || !json->is_object()) return {};
  Versions versions;
  for (const auto& [name, version] : json->items()) {
    // One value that is no text empties the whole record, names already read included; sync then
    // fetches the enabled skills again.
    if (!version.is_string()) return {};
    versions[name] = version.get<std::string>();
  }
  return versions;
}

std::string versions_text(const Versions& versions) {
  if (versions.empty()) return "{}";
  std::string text = "{";
  bool first = true;
  // The map is sorted by name, so equal records give equal text.
  for (const auto& [name, version] : versions) {
    text += first ? "\n  " : ",\n  ";
    first = false;
    text += nlohmann::ordered_json(name).dump() + ": " + nlohmann::ordered_json(version).dump();
  }
  return text + "\n}";
}

Result<void> write_versions(const fs::path& root, const Versions& versions) {
  return file_system::replace_file(root / versions_file, versions_text(versions));
}

Task<void> sync(Store& store, const cloud::Scope& scope) {
  // Taken before the list is fetched, so a sync that had to wait sees the folders and the record
  // its predecessor left.
  auto held = co_await store.sync_lock().lock();
  QV_CO_TRY(auto listed, co_await remote::skills::list(scope));
  const fs::path& root = store.root();
  Versions versions = read_versions(root);

  std::set<std::string> enabled;
  std::vector<const Skill*> chosen;
  for (const auto& skill : listed) {
    const auto& name = skill.frontmatter.name;
    if (!skill.enabled) continue;
    if (!mirrored_name(name)) {
      log_left_out(name);
      continue;
    }
    // Entered even when the folder is current or its download later yields nothing, since the
    // cleanup below removes the folders not in this set.
    enabled.insert(name);
    auto known = versions.find(name);
    std::error_code ec;
    // The folder check catches one deleted by hand while its version is still recorded. The
    // pointers kept in chosen lead into listed, which must not be moved or changed until the
    // downloads are done.
    if (known == versions.end() || known->second != skill.version || !fs::is_directory(root / name, ec))
      chosen.push_back(&skill);
  }

  for (std::size_t start = 0; start < chosen.size(); start += group_size) {
    // Nine chosen skills make the groups 0 to 3, 4 to 7 and 8 alone.
    const std::size_t end = std::min(chosen.size(), start + group_size);
    std::vector<Task<std::optional<std::string>>> downloads;
    for (std::size_t i = start; i < end; ++i)
      downloads.push_back(remote::skills::bundle(scope, chosen[i]->id, chosen[i]->version));
    QV_CO_TRY(auto archives, co_await runtime::all_of(std::move(downloads)));

    for (std::size_t i = start; i < end; ++i) {
      const Skill& skill = *chosen[i];
      const std::string& name = skill.frontmatter.name;
      auto& archive = archives[i - start];
      if (!archive) continue;  // the version went meanwhile: the folder stays as it is
      const fs::path folder = root / name;
      auto unpacked = unzip(*archive);
      archive.reset();
      // An archive that won't unpack doesn't fail the sync: its folder and its record go, the
      // other skills carry on, and the next sync tries it again.
      if (!unpacked) {
        auto removed = remove_folder(folder);
        if (!removed) co_return fail(unpack_failed(name, removed.error()));
        versions.erase(name);
        continue;
      }
      const fs::path partial = root / partial_folder / name;
      auto written = write_partial(partial, *unpacked);
      if (!written) co_return fail(unpack_failed(name, written.error()));
      // The old folder stays until the new files are fully written, but has to go before the
      // rename, which can't replace a folder that has files in it.
      auto removed = remove_folder(folder);
      if (!removed) co_return fail(unpack_failed(name, removed.error()));
      std::error_code ec;
      fs::rename(partial, folder, ec);
      if (ec) co_return fail(unpack_failed(name, ec));
      versions[name] = skill.version;
    }
  }

  auto present = folders(root);
  if (!present) co_return fail(unpack_failed("the skills", present.error()));
  for (const auto& name : *present) {
    // Loose files and names beginning with a dot aren't in present, so neither is removed here.
    if (enabled.contains(name)) continue;
    auto removed = remove_folder(root / name);
    if (!removed) co_return fail(unpack_failed(name, removed.error()));
    versions.erase(name);
  }

  auto recorded = write_versions(root, versions);
  if (!recorded) co_return fail("the skills can't be unpacked on this computer: " + recorded.error().message);
  // Done last, so a failure above leaves the store's list as it was. The list goes in whole,
  // disabled skills included.
  store.replace_skills(std::move(listed));
  co_return Result<void>();
}

}  // namespace quorvel::skills::mirror
