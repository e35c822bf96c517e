#pragma once
// Reading the local tables and the knowledge files for the move, from the read-only safety copy:
// keyed pages (rows after a key, in byte order of the key), the keys alone, and rows by key. Each
// row becomes the record the server's import takes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "move/move.hpp"
#include "core/result.hpp"

namespace quorvel {

namespace db {
class Database;
}

// What the move reads from.
struct MoveSource {
  std::filesystem::path knowledge;     // the data folder's "knowledge"
  std::shared_ptr<db::Database> copy;  // the safety copy, read-only, behind its own lock
};

// Opens the safety copy read-only without SQLite's mutex; the error names what SQLite said.
quorvel::core::Result<std::shared_ptr<db::Database>> open_copy(const std::string& path);

struct Row {
  std::string key;
  nlohmann::ordered_json record;
};

// How many rows one page holds for the kind.
std::size_t rows_per_batch(TableKind kind);

class LocalTables {
 public:
  explicit LocalTables(const MoveSource& source) : source_(source) {}

  quorvel::core::Result<std::uint64_t> count(TableKind kind);
  quorvel::core::Result<std::vector<std::string>> keys_after(TableKind kind, std::string_view after, std::size_t limit);
  quorvel::core::Result<std::vector<Row>> rows_after(TableKind kind, std::string_view after, std::size_t limit);
  // The rows whose keys are listed, in key order; keys no row has are left out.
  quorvel::core::Result<std::vector<Row>> rows_with_keys(TableKind kind, const std::vector<std::string>& keys);

 private:
  const MoveSource& source_;
};

// The local table's columns in the order its record lists them, for checks against the schema.
std::vector<std::string> record_columns(TableKind kind);
std::string_view local_table(TableKind kind);

namespace move {

// The regular files of knowledge/files with plain UTF-8 names, sorted by their bytes.
quorvel::core::Result<std::vector<std::string>> list_files(const std::filesystem::path& knowledge);
// {name, data} for each name, in the order given; the first file that can't be read fails the call.
quorvel::core::Result<std::vector<Row>> read_files(const std::filesystem::path& knowledge,
                                                  const std::vector<std::string>& names);

}  // namespace move
}  // namespace quorvel
