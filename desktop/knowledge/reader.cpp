/*
 * One run takes the store's lock, then settles the folder list and asks for the server's listing
 * side by side. The listing is compared with what is on disk: new bodies are fetched and written
 * first, and entries no longer listed are removed afterwards, for the kept files and then for the
 * links. The links list in memory is replaced last. A failed fetch, write or listing ends the run
 * with its error, so later steps can count on the earlier ones.
 */
#include "knowledge/reader.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "core/texts.hpp"
#include "knowledge/error.hpp"
#include "knowledge/names.hpp"
#include "knowledge/store.hpp"
#include "knowledge/walk.hpp"
#include "remote/knowledge.hpp"
#include "remote/settings.hpp"
#include "runtime/at_once.hpp"
#include "storage/db.hpp"

namespace quorvel::knowledge {

using core::knowledge::Kept;
using core::knowledge::Link;
using quorvel::core::fail;
using quorvel::core::Result;
using namespace asio::experimental::awaitable_operators;
using runtime::all_of;
using runtime::or_stop;

namespace {

struct Row {
  std::string id;
  std::string path;
};

Result<std::vector<Row>> folder_rows(db::Database& database) {
  auto connection = database.lock();
  auto statement = connection->prepare("SELECT * FROM folders ORDER BY created_at, path");
  if (!statement) return fail(database_error(statement.error().message));
  std::vector<Row> rows;
  for (;;) {
    auto step = statement->step();
    if (!step) return fail(database_error(step.error().message));
    if (!*step) break;
    // SELECT * fixes no column order, so the positions are looked up by name; -1 means not found,
    // as 0 is a real column.
    int id = -1, path = -1;
    for (int c = 0; c < statement->columns(); ++c) {
      if (statement->name(c) == "id") id = c;
      if (statement->name(c) == "path") path = c;
    }
    if (id < 0 || path < 0) return fail(database_error("the folders table has no id or path"));
    rows.push_back({statement->text(id), statement->text(path)});
  }
  return rows;
}

Result<void> delete_row(db::Database& database, const std::string& id) {
  auto connection = database.lock();
  auto statement = connection->prepare("DELETE FROM folders WHERE id = ?1");
  if (!statement) return fail(database_error(statement.error().message));
  statement->bind(1, id);
  auto ran = statement->run();
  if (!ran) return fail(database_error(ran.error().message));
  return {};
}

// The member's folders from their settings, with the rows of the local table moved into them.
Task<std::vector<std::string>> move_folders(Store& store, const cloud::Scope& scope) {
  QV_CO_TRY(auto settings, co_await remote::settings::member_settings(scope));
  std::vector<std::string> folders = std::move(settings.folders);
  std::vector<Row> rows;
  if (store.database()) {
    QV_CO_TRY(rows, folder_rows(*store.database()));
  }
  if (!rows.empty()) {
    std::vector<std::string> merged = folders;
    for (const auto& row : rows) {
      // The limit counts the folders already in the settings: with 18 there and 5 new rows, 2 are
      // appended. A path already in the list is not added twice.
      if (merged.size() >= moved_folders || std::ranges::find(merged, row.path) != merged.end() ||
          !check_folder_path(row.path))
        continue;
      merged.push_back(row.path);
    }
    // When the rows add nothing, no request is sent.
    if (merged != folders) {
      nlohmann::ordered_json change;
      change["folders"] = merged;
      QV_CO_TRY(auto answered, co_await remote::settings::update_member_settings(scope, std::move(change)));
      // The server's answer becomes the list, not the one that was sent.
      folders = std::move(answered.folders);
    }
    // Rows go only after the settings have taken the change. If the run stops in between, the next
    // one meets the same rows, finds their paths already in the list and just deletes them.
    for (const auto& row : rows) {
      QV_CO_CHECK(delete_row(*store.database(), row.id));
    }
  }
  store.set_folder_paths(folders);
  co_return folders;
}

// Fetches the bodies in groups, writing each group's bodies once all of them have come.
template <class Fetch>
Task<void> fetch_in_groups(const std::filesystem::path& folder, const std::vector<std::string>& names,
                           const Fetch& fetch) {
  // With 20 names and groups of 8 this makes groups of 8, 8 and 4. At most one group of bodies is
  // in memory at a time, and a failed fetch leaves that whole group unwritten.
  for (std::size_t start = 0; start < names.size(); start += fetch_group) {
    const std::size_t end = std::min(names.size(), start + fetch_group);
    std::vector<Task<std::string>> group;
    for (std::size_t i = start; i < end; ++i) group.push_back(fetch(i));
    QV_CO_TRY(auto bodies, co_await all_of(std::move(group)));
    for (std::size_t i = start; i < end; ++i) {
      // The bodies are numbered from 0 within the group, so name 10 of the second group takes body
      // 2.
      QV_CO_CHECK(write_body(folder, names[i], bodies[i - start]));
    }
  }
  co_return Result<void>();
}

// Removes each entry of the folder whose name is not kept; failures to remove are ignored.
Result<void> remove_links_but(const std::filesystem::path& folder, const std::set<std::string, std::less<>>& kept) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return fail(io_error(errno));
  std::vector<std::string> stale;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      // Kept aside because closedir may change errno.
      const int error = errno;
      if (error != 0) {
        ::closedir(dir);
        return fail(io_error(error));
      }
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || kept.contains(name)) continue;
    // Names are gathered first and removed after the loop, so the folder does not change while it
    // is being read.
    stale.emplace_back(name);
  }
  for (const auto& name : stale) (void)::unlinkat(::dirfd(dir), name.c_str(), 0);
  ::closedir(dir);
  return {};
}

}  // namespace

bool check_folder_path(std::string_view path) {
  if (core::count_chars(path) > 1000) return false;
  // Must come before the network path test below, which would accept this prefix too.
  if (path.starts_with("\\\\?\\")) return false;
  if (path.starts_with("/") || path.starts_with("\\\\")) return true;
  const bool letter = !path.empty() && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // The separator is required: "C:notes" is relative to the drive's current folder and is refused,
  // as is a bare "C:".
  return letter && path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

Task<void> read_knowledge(Store& store, const cloud::Scope& scope) {
  // Held until the function returns, on failures as well.
  auto held = co_await store.exclusive().lock();
  auto moving = move_folders(store, scope);
  auto listing = remote::knowledge::kept(scope);
  QV_CO_TRY(auto fetched, co_await runtime::both(std::move(moving), std::move(listing)));
  Kept kept = std::move(fetched.second);

  // Kept files: fetch what is missing or of another size, then remove what the server no longer lists.
  QV_CO_TRY(auto local, kept_files(store.folder()));
  // The keys are views into the names in `local`, which must stay unchanged while the map is used.
  std::unordered_map<std::string_view, std::uint64_t> local_sizes;
  for (const auto& file : local) local_sizes.emplace(file.name, file.size);
  std::vector<std::string> names;
  std::unordered_set<std::string_view> listed;
  for (const auto& file : kept.files) {
    // Added before the name check, so a local file whose name the server lists is not removed
    // below, even if that name is refused.
    listed.insert(file.name);
    if (!server_file_name(file.name, store.refused_names())) continue;
    const auto here = local_sizes.find(file.name);
    // Only the size is compared: a local file of 10 bytes listed with 12 is fetched again, one of
    // equal size is left alone.
    if (here == local_sizes.end() || here->second != file.bytes) names.push_back(file.name);
  }
  const auto files = store.folder() / "files";
  // Fetching comes before removing, so a run that fails here has not removed anything yet.
  QV_CO_CHECK(co_await fetch_in_groups(files, names,
                                       [&](std::size_t i) { return remote::knowledge::file_bytes(scope, names[i]); }));
  for (const auto& file : local) {
    if (listed.contains(file.name)) continue;
    std::error_code ignored;
    // A file that could not be removed is listed again by the next run, which tries once more.
    std::filesystem::remove(files / file.name, ignored);
  }

  // Link bodies: fetch the missing ones, then remove every other entry of the links folder.
  auto missing = missing_link_bodies(kept.links, store.folder(), store.refused_names());
  std::vector<std::string> bodies;
  for (const auto& link : missing) bodies.push_back(link.file);
  const auto links = store.folder() / "links";
  QV_CO_CHECK(co_await fetch_in_groups(
      links, bodies, [&](std::size_t i) { return remote::knowledge::link_body(scope, missing[i].id); }));
  std::set<std::string, std::less<>> link_files;
  for (const auto& link : kept.links) link_files.insert(link.file);
  QV_CO_CHECK(remove_links_but(links, link_files));

  // Last, so that the new list appears only once its bodies have been fetched; a run that failed
  // earlier leaves the former list in place.
  store.set_kept_links(std::move(kept.links));
  co_return Result<void>();
}

}  // namespace quorvel::knowledge
