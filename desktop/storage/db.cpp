#include "storage/db.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

#include "storage/descriptor.hpp"
#include "storage/sqlite.hpp"

namespace quorvel::db {
namespace {

Error error_of(sqlite3* db, int code) {
  Error e;
  e.code = code;
  e.message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return e;
}

Error error_of(sqlite3* db) { return error_of(db, sqlite3_extended_errcode(db)); }

constexpr int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(open_flags == 32838);

}  // namespace

// Statement

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// A failed bind shows again as the error of step(), which is where callers look.
Statement& Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  sqlite3_bind_int64(stmt_, index, number);
  return *this;
}

Statement& Statement::bind(int index, double number) {
  sqlite3_bind_double(stmt_, index, number);
  return *this;
}

Statement& Statement::bind(int index, std::span<const std::byte> blob) {
  sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind_null(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(error_of(sqlite3_db_handle(stmt_)));
}

Result<void> Statement::run() {
  for (;;) {
    QV_TRY(const bool row, step());
    if (!row) return {};
  }
}

int Statement::columns() const { return sqlite3_column_count(stmt_); }

std::string_view Statement::name(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name == nullptr ? std::string_view() : std::string_view(name);
}

Type Statement::type(int column) const {
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return Type::integer;
    case SQLITE_FLOAT: return Type::real;
    case SQLITE_TEXT: return Type::text;
    case SQLITE_BLOB: return Type::blob;
    default: return Type::null;
  }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return data == nullptr ? std::string() : std::string(data, sqlite3_column_bytes(stmt_, column));
}

std::string Statement::blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  return data == nullptr ? std::string() : std::string(data, sqlite3_column_bytes(stmt_, column));
}

// Connection

namespace {

Result<sqlite3*> open_handle(const std::filesystem::path& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    Error e = error_of(db, rc);
    sqlite3_close(db);
    return fail(std::move(e));
  }
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

Result<Connection> Connection::open(const std::filesystem::path& path) {
  QV_TRY(auto* db, open_handle(path, open_flags));
  return Connection(db);
}

Result<Connection> Connection::open_read_only(const std::filesystem::path& path) {
  QV_TRY(auto* db, open_handle(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX));
  return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() { sqlite3_close_v2(db_); }

Result<void> Connection::exec(std::string_view script) {
  // sqlite3_exec wants a terminated string.
  const std::string text(script);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(error_of(db_));
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    return fail(error_of(db_));
  }
  return Statement(stmt);
}

Result<std::int64_t> Connection::query_integer(std::string_view sql) {
  QV_TRY(auto stmt, prepare(sql));
  QV_TRY(const bool row, stmt.step());
  if (!row) return fail(Error{{"the query answered no row"}, SQLITE_ERROR});
  return stmt.integer(0);
}

bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

// Opening and migrating

Result<void> set_foreign_keys(Connection& connection, bool on) {
  return connection.exec(on ? "PRAGMA foreign_keys = 1" : "PRAGMA foreign_keys = 0");
}

namespace {

Result<void> apply(Connection& c, int version, const Step& step) {
  QV_CHECK(c.exec("BEGIN DEFERRED"));
  QV_CHECK(c.exec(step.sql));
  QV_TRY(const auto broken, c.query_integer("SELECT count(*) FROM pragma_foreign_key_check"));
  if (broken > 0) {
    return fail(Error{{"migration " + std::to_string(version) + " left " + std::to_string(broken) + " broken foreign keys"}, foreign_key_failure});
  }
  QV_CHECK(c.exec("PRAGMA user_version = " + std::to_string(version)));
  return c.exec("COMMIT");
}

// Each step commits whole or not at all: after the first failure, a failed COMMIT included, the
// transaction still open is rolled back and the loop ends.
Result<void> migrate_step_by_step(Connection& c, std::int64_t from, std::span<const Step> steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int version = static_cast<int>(i + 1);
    if (version <= from) continue;
    auto applied = apply(c, version, steps[i]);
    if (!applied) {
      if (c.in_transaction()) (void)c.exec("ROLLBACK");
      return applied;
    }
  }
  return {};
}

// A column added with ALTER TABLE: its table, and the expressions of its CHECK clauses. Known only
// for a column without a default, so that every row already there holds NULL in it.
struct AddedColumn {
  std::string table;
  std::vector<std::string> checks;
};

bool is_word_char(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; }

bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Where the comment or quoted piece that starts at `i` ends (its last character), `i` itself when
// none starts there, or npos when it never closes.
std::size_t skip_quoted(std::string_view sql, std::size_t i) {
  const char ch = sql[i];
  if (ch == '-' && sql.substr(i).starts_with("--")) {
    const auto end = sql.find('\n', i);
    return end == std::string_view::npos ? sql.size() - 1 : end;
  }
  if (ch == '/' && sql.substr(i).starts_with("/*")) {
    const auto end = sql.find("*/", i + 2);
    return end == std::string_view::npos ? std::string_view::npos : end + 1;
  }
  const char close = ch == '[' ? ']' : ch;
  if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') return sql.find(close, i + 1);
  return i;
}

// The text with its leading blanks and comments taken off.
std::string_view without_leading_comments(std::string_view sql) {
  for (;;) {
    const auto start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    sql.remove_prefix(start);
    if (!sql.starts_with("--") && !sql.starts_with("/*")) return sql;
    const auto end = skip_quoted(sql, 0);
    if (end == std::string_view::npos || end + 1 >= sql.size()) return {};
    sql.remove_prefix(end + 1);
  }
}

// Takes the next word off the text (letters, digits and "_"); empty when the text starts otherwise.
std::string_view next_word(std::string_view& sql) {
  sql = without_leading_comments(sql);
  std::size_t n = 0;
  while (n < sql.size() && is_word_char(sql[n])) ++n;
  const auto word = sql.substr(0, n);
  sql.remove_prefix(n);
  return word;
}

// The expressions of every CHECK clause of a CREATE TABLE text, a column's and the table's alike, or
// of one column's definition; none when one does not read as "CHECK (expression)" with its quotes and
// parentheses closed.
std::optional<std::vector<std::string>> checks_of(std::string_view create) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < create.size(); ++i) {
    if (const auto end = skip_quoted(create, i); end != i) {
      if (end == std::string_view::npos) return std::nullopt;
      i = end;
      continue;
    }
    if (!is_word_char(create[i])) continue;
    std::size_t n = i;
    while (n < create.size() && is_word_char(create[n])) ++n;
    const bool check = same_word(create.substr(i, n - i), "CHECK");
    i = n - 1;
    if (!check) continue;
    auto rest = without_leading_comments(create.substr(n));
    if (!rest.starts_with('(')) return std::nullopt;
    const std::size_t open = create.size() - rest.size();
    int depth = 0;
    for (i = open; i < create.size(); ++i) {
      if (const auto end = skip_quoted(create, i); end != i) {
        if (end == std::string_view::npos) return std::nullopt;
        i = end;
      } else if (create[i] == '(') {
        ++depth;
      } else if (create[i] == ')' && --depth == 0) {
        break;
      }
    }
    if (i == create.size()) return std::nullopt;
    out.emplace_back(create.substr(open + 1, i - open - 1));
  }
  return out;
}

// "ALTER TABLE t ADD [COLUMN] c …" as the steps write it, up to its end: a plain table name and a
// column without DEFAULT, GENERATED or AS, every quote, comment and parenthesis closed. Anything else
// is none, and runs with SQLite's own checks.
std::optional<AddedColumn> added_column(std::string_view sql) {
  if (!same_word(next_word(sql), "ALTER") || !same_word(next_word(sql), "TABLE")) return std::nullopt;
  AddedColumn out;
  out.table = std::string(next_word(sql));
  if (out.table.empty() || !same_word(next_word(sql), "ADD")) return std::nullopt;
  std::string_view definition = without_leading_comments(sql);
  if (auto rest = definition; same_word(next_word(rest), "COLUMN")) definition = rest;
  int depth = 0;
  std::size_t i = 0;
  for (; i < definition.size(); ++i) {
    const char ch = definition[i];
    if (const auto end = skip_quoted(definition, i); end != i) {
      if (end == std::string_view::npos) return std::nullopt;
      i = end;
    } else if (ch == ';') {
      if (depth == 0) break;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      if (--depth < 0) return std::nullopt;
    } else if (is_word_char(ch)) {
      std::size_t n = i;
      while (n < definition.size() && is_word_char(definition[n])) ++n;
      const auto word = definition.substr(i, n - i);
      if (depth == 0 && (same_word(word, "DEFAULT") || same_word(word, "GENERATED") || same_word(word, "AS")))
        return std::nullopt;
      i = n - 1;
    }
  }
  if (depth != 0) return std::nullopt;
  auto checks = checks_of(definition.substr(0, i));
  if (!checks) return std::nullopt;
  out.checks = std::move(*checks);
  return out;
}

// A guard that holds one of the connection's on-off pragmas on for as long as it lives.
class PragmaOn {
 public:
  PragmaOn(Connection& c, std::string_view pragma)
      : c_(c), pragma_("PRAGMA " + std::string(pragma)), ok_(c.exec(pragma_ + " = 1")) {}
  ~PragmaOn() { (void)c_.exec(pragma_ + " = 0"); }
  PragmaOn(const PragmaOn&) = delete;
  PragmaOn& operator=(const PragmaOn&) = delete;
  bool ok() const { return ok_; }

 private:
  Connection& c_;
  std::string pragma_;
  bool ok_;
};

// The table's columns as SQLite reads them, one line each: name, type, NOT NULL, default, key and
// hidden.
std::optional<std::vector<std::string>> columns_of(Connection& c, const std::string& table) {
  auto stmt = c.prepare(R"sql(SELECT name, type, "notnull", quote(dflt_value), pk, hidden
                               FROM pragma_table_xinfo(?1) ORDER BY cid)sql");
  if (!stmt) return std::nullopt;
  stmt->bind(1, table);
  std::vector<std::string> out;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::nullopt;
    if (!*row) return out;
    std::string line;
    for (int i = 0; i < 6; ++i) line += stmt->text(i) + "|";
    out.push_back(std::move(line));
  }
}

// A table's CREATE text as sqlite_schema holds it, and its name as stored there.
struct StoredTable {
  std::string name;
  std::string sql;
};

std::optional<StoredTable> stored_table(Connection& c, std::string_view name) {
  auto stmt = c.prepare("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  if (!stmt) return std::nullopt;
  stmt->bind(1, name);
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  return StoredTable{stmt->text(0), stmt->text(1)};
}

// What add_columns did with the run of statements it was given.
struct AddedColumns {
  const char* end = nullptr;        // where the run ended; the start when it was left to SQLite
  std::vector<std::string> checks;  // the added columns' CHECK expressions, to try on the rows
  std::vector<std::string> kept;    // the names of the columns the table had before
  std::vector<std::string> added;   // the names of the columns added
};

// Adds the run of nullable columns without a default that starts at `at`, all to one table, by
// writing the table's new CREATE text into sqlite_schema, as SQLite documents for a change that
// leaves every stored row as it is: SQLite's own ADD COLUMN adds nothing to the rows either, but
// checks every row of a STRICT table again after each column, which for a table of many rows is
// most of a long upgrade. The new text is the one ADD COLUMN writes, made by SQLite itself: the
// same statements run on an empty copy of the table in a database in memory. The file's format
// number, which ADD COLUMN raises to 3 at least, is already 4 in every file this SQLite made.
// Answers the run's end, or the start when nothing was changed and the statements are SQLite's to
// run (a NOT NULL column, say, which SQLite refuses on a table with rows); none after a failure
// once the file was written, which the caller's transaction then undoes.
std::optional<AddedColumns> add_columns(Connection& c, const char* at, const AddedColumn& first) {
  AddedColumns left_to_sqlite{at, {}};
  const auto table = stored_table(c, first.table);
  if (!table) return left_to_sqlite;
  auto copy = Connection::open(":memory:");
  if (!copy || !copy->exec(table->sql)) return left_to_sqlite;
  const auto before = columns_of(*copy, table->name);
  if (!before) return left_to_sqlite;

  AddedColumns added{at, {}};
  for (;;) {
    const auto column = added_column(added.end);
    if (!column || !same_word(column->table, first.table)) break;
    sqlite3_stmt* stmt = nullptr;
    const char* next = nullptr;
    if (sqlite3_prepare_v2(copy->handle(), added.end, -1, &stmt, &next) != SQLITE_OK) return left_to_sqlite;
    Statement statement(stmt);
    if (stmt == nullptr || !statement.run()) return left_to_sqlite;
    added.checks.insert(added.checks.end(), column->checks.begin(), column->checks.end());
    added.end = next;
  }
  const auto after = columns_of(*copy, table->name);
  if (added.end == at || !after || after->size() <= before->size() ||
      !std::equal(before->begin(), before->end(), after->begin()))
    return left_to_sqlite;
  // Every stored row reads as NULL in a column it lacks: NULL must be what each new column holds.
  for (auto line = after->begin() + std::ptrdiff_t(before->size()); line != after->end(); ++line)
    if (!line->ends_with("|0|NULL|0|0|")) return left_to_sqlite;
  const auto written = stored_table(*copy, table->name);
  if (!written) return left_to_sqlite;
  auto name_of = [](const std::string& line) { return line.substr(0, line.find('|')); };
  std::transform(before->begin(), before->end(), std::back_inserter(added.kept), name_of);
  std::transform(after->begin() + std::ptrdiff_t(before->size()), after->end(), std::back_inserter(added.added),
                 name_of);

  const auto version = c.query_integer("PRAGMA schema_version");
  if (!version) return std::nullopt;
  {
    PragmaOn writable(c, "writable_schema");
    if (!writable.ok()) return std::nullopt;
    auto update = c.prepare("UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2");
    if (!update) return std::nullopt;
    update->bind(1, written->sql).bind(2, table->name);
    if (!update->run() || sqlite3_changes(c.handle()) != 1) return std::nullopt;
    // The new version number makes the connection read the schema again at its next statement.
    if (!c.exec("PRAGMA schema_version = " + std::to_string(*version + 1))) return std::nullopt;
  }
  // The file now reads the table as the copy does.
  if (columns_of(c, table->name) != after) return std::nullopt;
  return added;
}

std::string quoted_name(std::string_view name) {
  std::string out = "\"";
  for (const char ch : name) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return out + "\"";
}

// Whether the expression reads none of the named columns nor the row's id: every word of it outside
// its string literals and comments is no such name, and it quotes no name (which a word would miss).
bool reads_none_of(std::string_view expression, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char ch = expression[i];
    if (ch == '"' || ch == '`' || ch == '[') return false;
    if (const auto end = skip_quoted(expression, i); end != i) {
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (is_word_char(ch)) {
      std::size_t n = i;
      while (n < expression.size() && is_word_char(expression[n])) ++n;
      const auto word = expression.substr(i, n - i);
      if (same_word(word, "rowid") || same_word(word, "oid") || same_word(word, "_rowid_")) return false;
      if (std::any_of(names.begin(), names.end(), [&](const std::string& name) { return same_word(word, name); }))
        return false;
      i = n - 1;
    }
  }
  return true;
}

// Whether every row of the table holds the added columns' CHECK expressions. A check that reads only
// added columns, NULL in every row, answers the same on every row: it is tried once, on a row of
// NULLs, when the table has a row at all; the others are tried on the rows, in one pass. A check
// the row of NULLs cannot answer (it names the table, say) is tried on the rows too.
bool rows_hold(Connection& c, const std::string& table, const AddedColumns& added) {
  std::string on_rows;
  std::string once;
  for (const auto& check : added.checks) {
    auto& into = reads_none_of(check, added.kept) ? once : on_rows;
    into += (into.empty() ? "NOT (" : " OR NOT (") + check + ")";
  }
  if (!once.empty()) {
    std::string nulls;
    for (const auto& name : added.added) nulls += (nulls.empty() ? "NULL AS " : ", NULL AS ") + quoted_name(name);
    auto broken = c.query_integer("SELECT count(*) FROM (SELECT " + nulls + ") WHERE EXISTS (SELECT 1 FROM " +
                                  quoted_name(table) + ") AND (" + once + ")");
    if (!broken) {
      on_rows += (on_rows.empty() ? "" : " OR ") + once;
    } else if (*broken != 0) {
      return false;
    }
  }
  if (on_rows.empty()) return true;
  auto broken = c.query_integer("SELECT count(*) FROM " + quoted_name(table) + " WHERE " + on_rows);
  return broken && *broken == 0;
}

// Whether the text holds the word outside its string literals, quoted names and comments; true too
// when a quote or comment never closes, so that a caller leaves such a text to SQLite.
bool has_word(std::string_view sql, std::string_view word) {
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (const auto end = skip_quoted(sql, i); end != i) {
      if (end == std::string_view::npos) return true;
      i = end;
    } else if (is_word_char(sql[i])) {
      std::size_t n = i;
      while (n < sql.size() && is_word_char(sql[n])) ++n;
      if (same_word(sql.substr(i, n - i), word)) return true;
      i = n - 1;
    }
  }
  return false;
}

// The table a statement copies rows into, and the table's CHECK expressions, when they can be tried
// on the rows once the statement is done rather than on each row as it goes in: the statement is a
// plain "INSERT INTO t", the table is empty and has checks, and nothing takes a row out or changes
// it again before the statement ends (no conflict clause of the statement's or the table's, no
// trigger). Then every row of the table afterwards is one the statement put in, as SQLite checked it.
struct CheckedCopy {
  std::string table;
  std::vector<std::string> checks;
};

std::optional<CheckedCopy> checked_copy(Connection& c, std::string_view statement) {
  auto rest = statement;
  if (!same_word(next_word(rest), "INSERT") || !same_word(next_word(rest), "INTO")) return std::nullopt;
  const auto name = next_word(rest);
  if (name.empty() || has_word(statement, "CONFLICT")) return std::nullopt;
  const auto table = stored_table(c, name);
  if (!table || has_word(table->sql, "CONFLICT")) return std::nullopt;
  auto checks = checks_of(table->sql);
  if (!checks || checks->empty()) return std::nullopt;
  auto others = c.prepare(R"sql(SELECT EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE)
                                   OR EXISTS (SELECT 1 FROM )sql" + quoted_name(table->name) + ")");
  if (!others) return std::nullopt;
  others->bind(1, table->name);
  auto row = others->step();
  if (!row || !*row || others->integer(0) != 0) return std::nullopt;
  return CheckedCopy{table->name, std::move(*checks)};
}

// Runs a statement that checked_copy found, with the table's checks tried in one query at its end.
bool run_checked_copy(Connection& c, const std::string& statement, const CheckedCopy& copy) {
  {
    // Statements prepared while it is on leave the table's CHECK constraints out.
    PragmaOn off(c, "ignore_check_constraints");
    if (!off.ok()) return false;
    auto stmt = c.prepare(statement);
    if (!stmt || !stmt->run()) return false;
  }
  std::string broken;
  for (const auto& check : copy.checks) broken += (broken.empty() ? "NOT (" : " OR NOT (") + check + ")";
  auto count = c.query_integer("SELECT count(*) FROM " + quoted_name(copy.table) + " WHERE " + broken);
  return count && *count == 0;
}

// Runs one step's statements in order, each run of columns added to one table through add_columns,
// whose checks are then tried on the rows in one query. A row that broke another of the table's
// checks is not looked for again, as SQLite's ADD COLUMN would: only a writer with checks off could
// have left one. A copy into an empty table tries the table's checks in one query at its end too:
// SQLite tries a CHECK on each row as it goes in, and builds the list of an IN again for every row,
// which for a table of many rows is a large part of its copy. Answers whether every statement ran
// and every row holds the checks.
bool run_step(Connection& c, std::string_view script) {
  const std::string text(script);
  const char* at = text.c_str();
  while (*at != '\0') {
    if (const auto column = added_column(at)) {
      const auto added = add_columns(c, at, *column);
      if (!added) return false;
      if (added->end != at) {
        if (!rows_hold(c, column->table, *added)) return false;
        at = added->end;
        continue;
      }
    }
    sqlite3_stmt* stmt = nullptr;
    const char* next = nullptr;
    if (sqlite3_prepare_v2(c.handle(), at, -1, &stmt, &next) != SQLITE_OK) return false;
    Statement statement(stmt);
    if (stmt != nullptr) {
      const std::string sql(at, next);
      if (const auto copy = checked_copy(c, sql)) {
        statement = Statement();
        if (!run_checked_copy(c, sql, *copy)) return false;
      } else if (!statement.run()) {
        return false;
      }
    }
    at = next;
  }
  return true;
}

}  // namespace

std::string planned_sql(std::span<const Step> steps, std::int64_t from, int number) {
  std::string sql = steps[std::size_t(number - 1)].sql;
  auto runs = [&](int other) { return other > from && other <= std::int64_t(steps.size()); };
  for (const auto& spared : steps[std::size_t(number - 1)].spared) {
    if (!std::all_of(spared.with.begin(), spared.with.end(), runs)) continue;
    if (const auto at = sql.find(spared.sql); at != std::string::npos) sql.replace(at, spared.sql.size(), spared.instead);
  }
  return sql;
}

namespace {

// Every remaining step in one transaction, less the work a later step of it undoes, the foreign keys
// checked once at its end: one commit and one sync in all, and a crash anywhere leaves the file at
// the version it had. Answers whether it was all done; after any failure nothing of it stays, and
// the steps one by one run their whole scripts.
bool migrate_at_once(Connection& c, std::int64_t from, std::span<const Step> steps) {
  if (!c.exec("BEGIN IMMEDIATE")) return false;
  auto all_done = [&] {
    for (std::size_t i = std::size_t(from); i < steps.size(); ++i)
      if (!run_step(c, planned_sql(steps, from, int(i + 1)))) return false;
    auto broken = c.query_integer("SELECT count(*) FROM pragma_foreign_key_check");
    if (!broken || *broken > 0) return false;
    return c.exec("PRAGMA user_version = " + std::to_string(steps.size())) && c.exec("COMMIT");
  };
  if (all_done()) return true;
  if (c.in_transaction()) (void)c.exec("ROLLBACK");
  return false;
}

// The steps at once; after a failure, again one by one, so that the steps before the failing one
// stay and the failure names its step.
Result<void> migrate(Connection& c, std::int64_t from, std::span<const Step> steps) {
  if (from >= std::int64_t(steps.size())) return {};
  // The steps pass over whole tables again and again, and a file of many leads is larger than the
  // default page cache: with room for 256 MiB of pages, and sorts in memory, a page is read from the
  // file once. The commit leaves its pages in the write-ahead log, without the checkpoint that
  // would copy them into the file at once: that is about half of a long upgrade's commit, and
  // open_with has it done in the background. Nor does the commit wait for the log to reach the
  // disk, which for a long upgrade is most of what is left of it: a power cut before the log is
  // synced loses the upgrade whole, never part of it (the file opens at the version it had and
  // upgrades again), and the checkpoint, or the next commit, syncs the log before anything after it.
  // The settings are the connection's own and come back afterwards.
  QV_TRY(const auto cache_size, c.query_integer("PRAGMA cache_size"));
  QV_TRY(const auto temp_store, c.query_integer("PRAGMA temp_store"));
  QV_TRY(const auto autocheckpoint, c.query_integer("PRAGMA wal_autocheckpoint"));
  QV_TRY(const auto synchronous, c.query_integer("PRAGMA synchronous"));
  QV_CHECK(c.exec("PRAGMA cache_size = -262144; PRAGMA temp_store = memory; PRAGMA wal_autocheckpoint = 0; "
                  "PRAGMA synchronous = normal"));
  auto migrated = migrate_at_once(c, std::max<std::int64_t>(from, 0), steps) ? Result<void>()
                                                                             : migrate_step_by_step(c, from, steps);
  auto restored = c.exec("PRAGMA cache_size = " + std::to_string(cache_size) +
                         "; PRAGMA temp_store = " + std::to_string(temp_store) +
                         "; PRAGMA wal_autocheckpoint = " + std::to_string(autocheckpoint) +
                         "; PRAGMA synchronous = " + std::to_string(synchronous));
  QV_CHECK(migrated);
  return restored;
}

// Whether the write-ahead log holds more than the connection's automatic checkpoint lets it grow to
// before copying it into the file, as a long upgrade leaves it.
bool log_is_long(Connection& c, const std::filesystem::path& path) {
  auto pages = c.query_integer("PRAGMA wal_autocheckpoint");
  auto page_size = c.query_integer("PRAGMA page_size");
  if (!pages || !page_size || *pages <= 0) return false;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(path.string() + "-wal", ec);
  return !ec && bytes > std::uintmax_t(*pages * *page_size);
}

}  // namespace

namespace {

// The database keeps the Apify token and the publishing key, so only its owner may read it. SQLite gives
// the -wal and -shm files the database file's mode, so setting it on the main file covers them.
void keep_private(const std::filesystem::path& path) {
  const std::string& p = path.native();
  if (p.empty() || p == ":memory:" || p.starts_with("file:")) return;
  const file_system::Descriptor fd(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.is_open()) return;  // SQLite's own open reports the reason
  (void)::fchmod(fd.get(), 0600);
}

}  // namespace

struct Database::Checkpoint {
  std::thread thread;
  ~Checkpoint() {
    if (thread.joinable()) thread.join();
  }
};

Database::Database(Connection connection) : connection_(std::move(connection)) {}

Database::~Database() = default;

// A checkpoint that fails or finds the log in use leaves the pages in the log, where every reader
// finds them, and the next automatic checkpoint copies them; a crash during one leaves the file as
// SQLite's own checkpoint would.
void Database::checkpoint_in_background(const std::filesystem::path& path) {
  if (checkpoint_) return;
  checkpoint_ = std::make_unique<Checkpoint>();
  checkpoint_->thread = std::thread([path] {
    if (auto c = Connection::open(path)) (void)c->exec("PRAGMA wal_checkpoint(PASSIVE)");
  });
}

Result<std::shared_ptr<Database>> open_with(const std::filesystem::path& path, std::span<const Step> steps) {
  keep_private(path);
  QV_TRY(auto c, Connection::open(path));
  QV_CHECK(set_foreign_keys(c, true));
  QV_CHECK(c.exec("PRAGMA journal_mode = wal"));
  if (const int rc = sqlite3_busy_timeout(c.handle(), 5000); rc != SQLITE_OK) return fail(error_of(c.handle(), rc));
  QV_TRY(const auto version, c.query_integer("PRAGMA user_version"));
  QV_CHECK(set_foreign_keys(c, false));
  auto migrated = migrate(c, version, steps);
  // Enforcement comes back whatever the steps did; its own failure is the one reported.
  QV_CHECK(set_foreign_keys(c, true));
  QV_CHECK(migrated);
  const bool long_log = version < std::int64_t(steps.size()) && log_is_long(c, path);
  auto database = std::make_shared<Database>(std::move(c));
  if (long_log) database->checkpoint_in_background(path);
  return database;
}

Result<std::shared_ptr<Database>> open(const std::filesystem::path& path) { return open_with(path, steps()); }

// Settings

namespace {

constexpr std::array<std::string_view, 18> setting_names = {
    "apify-token",  "launch-at-login", "zezarir-key",      "zezarir-platform", "instructions",
    "collect-comments", "auto-react",  "auto-repost",      "advanced",         "auto-run",
    "daily-limit",  "scheduling",      "model",            "effort",           "importance-high",
    "importance-medium", "importance-low", "run-budget",
};

}  // namespace

std::string_view setting_name(SettingKey key) { return setting_names.at(static_cast<std::size_t>(key)); }

Result<std::optional<std::string>> read_setting(Database& database, SettingKey key) {
  auto c = database.lock();
  QV_TRY(auto stmt, c->prepare("SELECT value FROM settings WHERE key = ?1"));
  stmt.bind(1, setting_name(key));
  QV_TRY(const bool row, stmt.step());
  if (!row) return std::optional<std::string>();
  return std::optional<std::string>(stmt.text(0));
}

Result<void> write_setting(Database& database, SettingKey key, std::string_view value) {
  auto c = database.lock();
  QV_TRY(auto stmt, c->prepare(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
  stmt.bind(1, setting_name(key)).bind(2, value);
  return stmt.run();
}

bool switch_value(const std::optional<std::string>& stored, WhenAbsent absent) {
  if (absent == WhenAbsent::on) return !stored || *stored != "false";
  return stored && *stored == "true";
}

std::optional<std::uint32_t> count_value(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  std::string_view digits = *stored;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // from_chars takes no sign of its own here, so a second sign or a space fails below.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  std::uint32_t out = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return out;
}

namespace {

Result<bool> read_switch(Database& database, SettingKey key, WhenAbsent absent) {
  QV_TRY(auto stored, read_setting(database, key));
  return switch_value(stored, absent);
}

}  // namespace

Result<bool> read_launch_at_login(Database& database) {
  return read_switch(database, SettingKey::launch_at_login, WhenAbsent::on);
}

Result<quorvel::core::settings::ImportanceLevels> read_importance_levels(Database& database) {
  quorvel::core::settings::ImportanceLevels out;
  QV_TRY(out.high, read_setting(database, SettingKey::importance_high));
  QV_TRY(out.medium, read_setting(database, SettingKey::importance_medium));
  QV_TRY(out.low, read_setting(database, SettingKey::importance_low));
  return out;
}

Result<std::optional<std::uint32_t>> read_daily_limit(Database& database) {
  QV_TRY(auto stored, read_setting(database, SettingKey::daily_limit));
  return count_value(stored);
}

Result<bool> read_auto_react(Database& database) {
  return read_switch(database, SettingKey::auto_react, WhenAbsent::off);
}
Result<bool> read_auto_repost(Database& database) {
  return read_switch(database, SettingKey::auto_repost, WhenAbsent::off);
}
Result<bool> read_scheduling(Database& database) {
  return read_switch(database, SettingKey::scheduling, WhenAbsent::on);
}
Result<bool> read_advanced(Database& database) { return read_switch(database, SettingKey::advanced, WhenAbsent::off); }

}  // namespace quorvel::db
