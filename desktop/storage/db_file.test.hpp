// The fixture and helpers the database file's tests share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "storage/db.hpp"
#include "support/db_files.hpp"
#include "support/temp_home.hpp"

namespace quorvel::db {

using testing::exec;
using testing::rows;
using testing::user_version;
using testing::value;

struct DbFile : ::testing::Test {
  testing::TempHome home;
  std::filesystem::path path = home.path() / "quorvel.db";

  std::shared_ptr<Database> open_fresh() {
    auto opened = open(path);
    EXPECT_TRUE(opened.ok()) << opened.error().message;
    return opened.ok() ? std::move(opened).value() : nullptr;
  }
};

// Removes a database file and its journals, so that the next open makes it anew.
inline void remove_with_journals(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// The schema as sqlite_master holds it, one statement after another.
inline std::string schema_dump(Database& database) {
  std::string out;
  for (const auto& line : rows(database,
                               "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                               "ORDER BY type DESC, name")) {
    out += line + ";\n\n";
  }
  return out;
}

}  // namespace quorvel::db
