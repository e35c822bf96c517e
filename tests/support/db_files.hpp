#pragma once
// Database files for tests: a file stopped at an earlier version, and one-line reads.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/db.hpp"

namespace quorvel::testing {

// Opens (creating) the file and migrates it to `version` only.
std::shared_ptr<db::Database> open_at(const std::filesystem::path& path, int version);

// Runs a script, failing the test with SQLite's message when it fails.
void exec(db::Database& database, std::string_view script);

// The rows of a query, each column as text ("NULL" for a null), columns joined by "|".
std::vector<std::string> rows(db::Database& database, std::string_view sql);

// The first column of the first row, or none when the query answers no row.
std::optional<std::string> value(db::Database& database, std::string_view sql);

std::int64_t user_version(db::Database& database);

}  // namespace quorvel::testing
