#include "storage/db.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>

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

// Every remaining step in one transaction, the foreign keys checked once at its end: one commit and
// one sync in all, and a crash anywhere leaves the file at the version it had. Answers whether it
// was all done; after any failure nothing of it stays.
bool migrate_at_once(Connection& c, std::int64_t from, std::span<const Step> steps) {
  if (!c.exec("BEGIN IMMEDIATE")) return false;
  auto all_done = [&] {
    for (std::size_t i = std::size_t(from); i < steps.size(); ++i)
      if (!c.exec(steps[i].sql)) return false;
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
  if (migrate_at_once(c, std::max<std::int64_t>(from, 0), steps)) return {};
  return migrate_step_by_step(c, from, steps);
}

}  // namespace

namespace {

// The database keeps the Apify token and the publishing key, so only its owner may read it. SQLite gives
// the -wal and -shm files the database file's mode, so setting it on the main file covers them.
void keep_private(const std::filesystem::path& path) {
  const std::string& p = path.native();
  if (p.empty() || p == ":memory:" || p.starts_with("file:")) return;
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;  // SQLite's own open reports the reason
  (void)::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace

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
  return std::make_shared<Database>(std::move(c));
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
