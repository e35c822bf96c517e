/*
 * Opens databases at a chosen schema version and runs SQL on them, reporting most trouble as a
 * gtest failure instead of throwing. Each helper takes the database's lock for its own length, so
 * no caller should hold it.
 */
#include "support/db_files.hpp"

#include <gtest/gtest.h>

#include <span>

namespace quorvel::testing {

std::shared_ptr<db::Database> open_at(const std::filesystem::path& path, int version) {
  // Version 2 takes the first two steps; version must lie between 0 and the number of steps, as
  // first() checks nothing.
  const auto all = std::span(db::steps());
  auto opened = db::open_with(path, all.first(static_cast<std::size_t>(version)));
  if (!opened) {
    // ADD_FAILURE does not end the test, so a caller goes on with the null pointer.
    ADD_FAILURE() << "opening at version " << version << ": " << opened.error().message;
    return nullptr;
  }
  return std::move(opened).value();
}

void exec(db::Database& database, std::string_view script) {
  auto c = database.lock();
  auto done = c->exec(script);
  if (!done) ADD_FAILURE() << done.error().message << "\nin: " << script;
}

std::vector<std::string> rows(db::Database& database, std::string_view sql) {
  auto c = database.lock();
  auto stmt = c->prepare(sql);
  if (!stmt) {
    ADD_FAILURE() << stmt.error().message << "\nin: " << sql;
    return {};
  }
  std::vector<std::string> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) {
      ADD_FAILURE() << row.error().message << "\nin: " << sql;
      // Rows read before the error are kept.
      return out;
    }
    if (!*row) return out;
    std::string line;
    for (int i = 0; i < stmt->columns(); ++i) {
      if (i > 0) line += "|";
      line += stmt->is_null(i) ? "NULL" : stmt->text(i);
    }
    out.push_back(std::move(line));
  }
}

std::optional<std::string> value(db::Database& database, std::string_view sql) {
  auto c = database.lock();
  auto stmt = c->prepare(sql);
  if (!stmt) {
    ADD_FAILURE() << stmt.error().message << "\nin: " << sql;
    return std::nullopt;
  }
  auto row = stmt->step();
  // A null first column answers none, just as no row does.
  if (!row || !*row || stmt->is_null(0)) return std::nullopt;
  return stmt->text(0);
}

std::int64_t user_version(db::Database& database) {
  auto c = database.lock();
  return c->query_integer("PRAGMA user_version").value_or(-1);
}

}  // namespace quorvel::testing
