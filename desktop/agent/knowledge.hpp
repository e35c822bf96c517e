#pragma once
// The knowledge store: the data folder's "knowledge" (with "files" and "links") and the local
// database. Its contents and commands come with the settings and knowledge work.

#include <filesystem>
#include <memory>

#include "core/result.hpp"

namespace quorvel::db {
class Database;
}

namespace quorvel::knowledge {

class Store {
 public:
  // Creates "files" and then "links" inside the folder, each with missing parents.
  static quorvel::core::Result<std::shared_ptr<Store>> open(const std::filesystem::path& folder,
                                                           std::shared_ptr<db::Database> database);

  Store(std::filesystem::path folder, std::shared_ptr<db::Database> database)
      : folder_(std::move(folder)), database_(std::move(database)) {}

  const std::filesystem::path& folder() const { return folder_; }
  const std::shared_ptr<db::Database>& database() const { return database_; }

 private:
  std::filesystem::path folder_;
  std::shared_ptr<db::Database> database_;
};

}  // namespace quorvel::knowledge
