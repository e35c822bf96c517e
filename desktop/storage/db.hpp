#pragma once
// The local database quorvel.db: one connection for the whole process, opened without SQLite's own
// mutex, so every user holds the Database lock for its own statements and no longer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/settings.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel::db {

// SQLite's extended result code beside its message; converts to the plain error by its message.
struct Error : quorvel::core::Error {
  int code = 0;
};

template <class T>
using Result = quorvel::core::Result<T, Error>;

inline constexpr int foreign_key_failure = 787;  // SQLITE_CONSTRAINT_FOREIGNKEY

// A value's storage class.
enum class Type { integer, real, text, blob, null };

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Parameters count from 1, as in the SQL text (?1, ?2, …).
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  Statement& bind(int index, double number);
  Statement& bind(int index, std::span<const std::byte> blob);
  Statement& bind_null(int index);

  // True while a row is ready, false once the statement is done.
  Result<bool> step();
  // Runs the statement to its end.
  Result<void> run();

  int columns() const;
  // The column's name as the result row has it.
  std::string_view name(int column) const;
  Type type(int column) const;
  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::string blob(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  // Read-write, created when missing, URI names allowed, no SQLite mutex.
  static Result<Connection> open(const std::filesystem::path& path);
  // Read-only, never created, no SQLite mutex.
  static Result<Connection> open_read_only(const std::filesystem::path& path);

  Connection() = default;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Runs every statement of a script in order.
  Result<void> exec(std::string_view script);
  Result<Statement> prepare(std::string_view sql);
  // The first column of the first row of a query that answers one integer.
  Result<std::int64_t> query_integer(std::string_view sql);
  bool in_transaction() const;

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// The connection under its lock. Nothing closes it before the process ends.
class Database {
 public:
  explicit Database(Connection connection);
  ~Database();

  class Lock {
   public:
    Lock(std::mutex& mutex, Connection& connection) : guard_(mutex), connection_(&connection) {}
    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_; }

   private:
    std::unique_lock<std::mutex> guard_;
    Connection* connection_;
  };

  Lock lock() { return Lock(mutex_, connection_); }

  // Copies what the write-ahead log holds into the file on a connection and thread of their own,
  // so that the upgrade's pages reach the file without holding up the window or the first write.
  void checkpoint_in_background(const std::filesystem::path& path);

 private:
  struct Checkpoint;
  std::mutex mutex_;
  Connection connection_;
  std::unique_ptr<Checkpoint> checkpoint_;  // last, so it ends before the connection closes
};

// Statements of a step whose work other steps take away again or do as well, such as a column
// filled that a later step drops, or one that a later step's pass over the same rows can fill: an
// upgrade that runs them all in one go leaves the statements out, or writes what replaces them in
// the steps' joint result.
struct Spared {
  std::string sql;        // as the step's script writes them, once
  std::vector<int> with;  // the numbers of the other steps, every one of them in the run
  std::string instead;    // written in their place; nothing when empty
};

// One numbered migration step: a script that brings a file from version N-1 to N.
struct Step {
  std::string name;  // "0001_monitor"
  std::string sql;
  std::vector<Spared> spared;
};

// The script of step `number` in an upgrade that runs steps `from` + 1 to the last of `steps` in one
// go: the step's own, less what it spares for other steps of the same run.
std::string planned_sql(std::span<const Step> steps, std::int64_t from, int number);

// Every step of this build, step N at position N-1.
const std::vector<Step>& steps();

// Opens quorvel.db and brings it to the version of this build.
Result<std::shared_ptr<Database>> open(const std::filesystem::path& path);

// As open, with the given steps in place of this build's: fixtures stop at an earlier version with it.
Result<std::shared_ptr<Database>> open_with(const std::filesystem::path& path, std::span<const Step> steps);

// The foreign_keys pragma, as one statement outside any transaction.
Result<void> set_foreign_keys(Connection& connection, bool on);

// The local settings' keys, in the order of their codes 0 to 17.
enum class SettingKey {
  apify_token,
  launch_at_login,
  zezarir_key,
  zezarir_platform,
  instructions,
  collect_comments,
  auto_react,
  auto_repost,
  advanced,
  auto_run,
  daily_limit,
  scheduling,
  model,
  effort,
  importance_high,
  importance_medium,
  importance_low,
  run_budget,
};

// The key as the settings table stores it ("launch-at-login").
std::string_view setting_name(SettingKey key);

// One local setting: its value, or none when unset.
Result<std::optional<std::string>> read_setting(Database& database, SettingKey key);
// Sets one local setting, replacing the value it had.
Result<void> write_setting(Database& database, SettingKey key, std::string_view value);

// How a switch reads when its row is absent. A switch off when absent is on only for exactly
// "true"; one on when absent is off only for exactly "false"; any other text is the absent value.
enum class WhenAbsent : bool { off, on };
bool switch_value(const std::optional<std::string>& stored, WhenAbsent absent);
// A count as stored: an optional "+", then digits only, at most 4294967295; anything else is none.
std::optional<std::uint32_t> count_value(const std::optional<std::string>& stored);

// The typed readers: each value by its rule, or the database's error.
Result<bool> read_launch_at_login(Database& database);  // on when absent
// importance-high, -medium and -low, in that order; the first error ends the reading.
Result<quorvel::core::settings::ImportanceLevels> read_importance_levels(Database& database);
Result<std::optional<std::uint32_t>> read_daily_limit(Database& database);
Result<bool> read_auto_react(Database& database);   // off when absent
Result<bool> read_auto_repost(Database& database);  // off when absent
Result<bool> read_scheduling(Database& database);   // on when absent
Result<bool> read_advanced(Database& database);     // off when absent

}  // namespace quorvel::db
