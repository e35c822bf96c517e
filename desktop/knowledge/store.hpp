#pragma once
// The knowledge store, one per run: the data folder's "knowledge" (its "files" hold the kept files,
// its "links" the saved link bodies), the local database, the organisation's links and the
// member's folder paths as the server last gave them, and the lock that keeps the store's own
// changes of the folder and of the folder list apart.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge.hpp"
#include "core/result.hpp"
#include "knowledge/names.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::db {
class Database;
}

namespace quorvel::knowledge {

class Store {
 public:
  // Creates "files" and then "links" inside the folder, each with missing parents.
  static quorvel::core::Result<std::shared_ptr<Store>> open(const asio::any_io_executor& ex,
                                                           const std::filesystem::path& folder,
                                                           std::shared_ptr<db::Database> database);

  Store(const asio::any_io_executor& ex, std::filesystem::path folder, std::shared_ptr<db::Database> database)
      : folder_(std::move(folder)), database_(std::move(database)), exclusive_(ex) {}

  const std::filesystem::path& folder() const { return folder_; }
  const std::shared_ptr<db::Database>& database() const { return database_; }

  // Each list is copied or replaced under its own lock, never held across anything else.
  std::vector<core::knowledge::Link> kept_links() const;
  void set_kept_links(std::vector<core::knowledge::Link> links);
  // In place of any link with its id, at the front.
  void put_link_first(core::knowledge::Link link);
  void drop_link(std::string_view id);
  std::vector<std::string> folder_paths() const;
  void set_folder_paths(std::vector<std::string> paths);

  // Held by a whole reader run, by a keeping from its choice of a free name to the end of its
  // upload, by a link body's local write and by each change of the folder list; so no run removes
  // a file being kept, no two keepings take one name and no folder change is lost. A task never
  // takes it twice.
  runtime::AsyncMutex& exclusive() { return exclusive_; }

  // The server names refused and logged this run.
  RefusedNames& refused_names() { return refused_; }
  // The member's folders refused and logged this run; a run only reads the store.
  RefusedNames& refused_folders() const { return refused_folders_; }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<db::Database> database_;
  mutable std::mutex links_lock_;
  std::vector<core::knowledge::Link> links_;
  mutable std::mutex folders_lock_;
  std::vector<std::string> folders_;
  runtime::AsyncMutex exclusive_;
  RefusedNames refused_;
  mutable RefusedNames refused_folders_;
};

// Writes the bytes to a hidden name beside `folder`/`name` and renames them into place, so that a
// reader of the folder sees the old file or the new one whole, never half of it. The name must be
// plain (plain_file_name). A failure is the "could not read or write the file" sentence.
quorvel::core::Result<void> write_body(const std::filesystem::path& folder, std::string_view name,
                                       std::string_view bytes);

}  // namespace quorvel::knowledge
