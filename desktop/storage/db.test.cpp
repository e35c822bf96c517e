#include "storage/db.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string_view>
#include <tuple>

#include "storage/sqlite.hpp"
#include "support/db_files.hpp"
#include "support/golden.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::db {
namespace {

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
void remove_with_journals(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// The schema as sqlite_master holds it, one statement after another.
std::string schema_dump(Database& database) {
  std::string out;
  for (const auto& line : rows(database,
                               "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                               "ORDER BY type DESC, name")) {
    out += line + ";\n\n";
  }
  return out;
}

TEST_F(DbFile, the_database_and_its_journal_are_readable_by_the_owner_only) {
  {
    std::ofstream(path) << "";
    std::filesystem::permissions(path, std::filesystem::perms(0644));
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  exec(*database, "INSERT INTO settings (key, value) VALUES ('apify-token', 'secret')");
  for (const auto* suffix : {"", "-wal"}) {
    auto file = path.string() + suffix;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms(0600))
        << file;
  }
}

TEST_F(DbFile, a_new_file_reaches_the_last_version_with_the_golden_schema) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(steps().size(), 58u);
  EXPECT_EQ(user_version(*database), 58);
  EXPECT_EQ(value(*database, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(value(*database, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "24");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                             "AND name NOT LIKE 'sqlite_%' AND strict = 1"),
            "24");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"),
            "24");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), "0");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name LIKE '%\\_next' ESCAPE '\\' OR name = 'feedback'"),
            "0");

  testing::expect_golden("tests/golden/db_schema.sql", schema_dump(*database));
}

TEST_F(DbFile, a_file_at_the_last_version_runs_no_step_and_keeps_its_rows) {
  {
    auto database = open_fresh();
    ASSERT_TRUE(database);
    ASSERT_TRUE(write_setting(*database, SettingKey::instructions, "Be brief.").ok());
    // Leave enforcement and the journal in the state a crash might leave them.
    exec(*database, "PRAGMA foreign_keys = 0; PRAGMA journal_mode = delete;");
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 58);
  EXPECT_EQ(value(*database, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(value(*database, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(value(*database, "SELECT value FROM settings WHERE key = 'instructions'"), "Be brief.");
}

TEST_F(DbFile, a_file_from_a_newer_build_opens_and_runs_no_step) {
  {
    auto c = Connection::open(path);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->exec("CREATE TABLE later (id TEXT) STRICT; PRAGMA user_version = 70;").ok());
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 70);
  EXPECT_EQ(rows(*database, "SELECT name FROM sqlite_master"), std::vector<std::string>{"later"});
}

TEST_F(DbFile, a_file_at_an_earlier_version_runs_the_remaining_steps) {
  {
    auto database = testing::open_at(path, 30);
    ASSERT_TRUE(database);
    EXPECT_EQ(user_version(*database), 30);
    EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name = 'blocklist'"), "0");
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 58);
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "24");
}

TEST_F(DbFile, a_failing_step_rolls_back_to_the_version_before_it) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_broken", "CREATE TABLE half (id TEXT) STRICT; INSERT INTO nowhere VALUES (1);"});
  some.push_back({"0005_never", "CREATE TABLE never (id TEXT) STRICT;"});
  auto opened = open_with(path, some);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "no such table: nowhere");

  auto database = testing::open_at(path, 3);
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 3);
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name IN ('half', 'never')"), "0");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name = 'leads'"), "1");
}

// The keys are checked once, after the last step: a reference left dangling by one step and
// removed by a later one is no fault of the file that results.
TEST_F(DbFile, checks_the_foreign_keys_once_after_the_steps) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_dangling", R"sql(
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s1', 'r1', 'gone', 'posts', 1);
)sql"});
  some.push_back({"0005_mended", "DELETE FROM scrapes WHERE lead_id = 'gone';"});
  auto opened = open_with(path, some);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(user_version(**opened), 5);
  EXPECT_EQ(value(**opened, "SELECT count(*) FROM runs"), "1");
  EXPECT_EQ(value(**opened, "PRAGMA foreign_keys"), "1");
}

// A fault that no later step mends is refused, named by the step that left it, and the steps before
// that one stay done.
TEST_F(DbFile, a_fault_left_by_an_earlier_step_is_refused_by_its_name) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_fine", "CREATE TABLE fine (id TEXT) STRICT;"});
  some.push_back({"0005_dangling", R"sql(
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s1', 'r1', 'gone', 'posts', 1);
)sql"});
  some.push_back({"0006_later", "CREATE TABLE later (id TEXT) STRICT;"});
  auto opened = open_with(path, some);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "migration 5 left 1 broken foreign keys");
  EXPECT_EQ(opened.error().code, foreign_key_failure);

  auto database = testing::open_at(path, 4);
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 4);
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name IN ('fine', 'later')"), "1");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM runs"), "0");
}

TEST_F(DbFile, a_step_that_leaves_dangling_references_is_rolled_back) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_dangling", R"sql(
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s1', 'r1', 'gone', 'posts', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s2', 'r1', 'gone', 'comments', 1);
)sql"});
  auto opened = open_with(path, some);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "migration 4 left 2 broken foreign keys");
  EXPECT_EQ(opened.error().code, foreign_key_failure);

  auto database = testing::open_at(path, 3);
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 3);
  EXPECT_EQ(value(*database, "SELECT count(*) FROM runs"), "0");
}

// The rows of the monitor's tables, each table's in its own order.
std::vector<std::string> monitor_dump(Database& database) {
  std::vector<std::string> out;
  for (const auto* table : {"leads", "runs", "scrapes", "activities"}) {
    out.push_back(table);
    for (auto& row : rows(database, std::string("SELECT * FROM ") + table + " ORDER BY id")) out.push_back(row);
  }
  return out;
}

// A file left at any earlier version, rows and all, ends with the schema of a new file, and with the
// rows that a file taken there from the first version in one go holds.
TEST_F(DbFile, every_earlier_version_upgrades_to_the_schema_of_a_new_file) {
  const std::string fresh = schema_dump(*open_fresh());
  constexpr std::string_view first_rows = R"sql(
INSERT INTO leads (id, linkedin_url, name, created_at) VALUES ('l1', 'https://www.linkedin.com/in/ada', 'Ada', 1);
INSERT INTO runs (id, "trigger", status, started_at, finished_at) VALUES ('r1', 'manual', 'succeeded', 1, 2);
INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at)
  VALUES ('s1', 'r1', 'l1', 'posts', 'succeeded', 2, 2, 1, 2);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, text, occurred_at, raw, created_at) VALUES
  ('a1', 'l1', 's1', 'post', '7001', 'https://example.test/a1', 'Hello', 5,
   '{"shareUrn":"urn:li:share:42","engagement":{"id":7001,"likes":3,"comments":1,"shares":0,"reactions":[{"type":"LIKE","count":3}]}}', 10);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, text, occurred_at, target_url, raw, created_at)
  VALUES ('a2', 'l1', 's1', 'comment', '7002', 'https://example.test/a2', 'Agreed', 6, 'https://example.test/p',
          '{"actor":{"picture":{"url":"https://img.test/ada.jpg"},"position":"Founder"}}', 11);
)sql";
  std::vector<std::string> straight;
  {
    const auto one_go = home.path() / "one-go.db";
    exec(*testing::open_at(one_go, 1), first_rows);
    auto database = testing::open_at(one_go, int(steps().size()));
    ASSERT_TRUE(database);
    straight = monitor_dump(*database);
  }
  ASSERT_EQ(straight.size(), 9u);
  for (int version = 1; version < int(steps().size()); ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    const auto file = home.path() / ("at-" + std::to_string(version) + ".db");
    exec(*testing::open_at(file, 1), first_rows);
    ASSERT_TRUE(testing::open_at(file, version));
    auto opened = open(file);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(user_version(**opened), int(steps().size()));
    EXPECT_EQ(schema_dump(**opened), fresh);
    EXPECT_EQ(monitor_dump(**opened), straight);
  }
}

// An added column is NULL in every row there is: a row that its checks refuse so fails its step, in
// however the step writes it, and the steps before it stay done.
TEST_F(DbFile, a_column_added_with_a_check_a_row_breaks_fails_its_step) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"a plain check", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (flag IS NOT NULL);"},
      {"lower case", "alter table leads add flag text check (flag is not null);"},
      {"a comment before the check's expression", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK -- why\n (flag IS NOT NULL);"},
      {"a block comment inside the expression", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (/* ) */ flag IS NOT NULL);"},
      {"quoted parentheses and words", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (coalesce(flag, ')check(') = 'x');"},
      {"the second of two checks",
       "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (length(flag) > 0) CHECK ((flag IS NULL) = (name IS NULL));"},
      {"a named check", "ALTER TABLE leads ADD COLUMN flag TEXT CONSTRAINT flag_set CHECK (flag IS NOT NULL);"},
      {"the last of a run of columns",
       "ALTER TABLE leads ADD COLUMN a TEXT; ALTER TABLE leads ADD COLUMN b TEXT CHECK (b IS NOT NULL);"},
      {"a run that moves to another table",
       "ALTER TABLE leads ADD COLUMN a TEXT CHECK (a IS NOT NULL); ALTER TABLE runs ADD COLUMN b TEXT;"},
      {"a row set right only after", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (flag IS NOT NULL); UPDATE leads SET flag = 'set';"},
      {"a default", "ALTER TABLE leads ADD COLUMN flag TEXT DEFAULT 'no' CHECK (flag = 'yes');"},
      {"a check naming the table", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (leads.flag IS NOT NULL);"},
      {"a check on the row's id", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (flag IS NOT NULL OR rowid > 1);"},
      {"a quoted old column", "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (flag IS NOT NULL OR \"name\" <> 'Ada');"},
      {"an old column in another case",
       "ALTER TABLE leads ADD COLUMN flag TEXT CHECK (flag IS NOT NULL OR NAME <> 'Ada');"},
      {"a check that holds beside one that does not",
       "ALTER TABLE leads ADD COLUMN a TEXT CHECK (a IS NULL); ALTER TABLE leads ADD COLUMN b TEXT CHECK (b IS NOT NULL OR name = 'Bo');"},
  };
  for (const auto& [what, sql] : cases) {
    SCOPED_TRACE(what);
    remove_with_journals(path);
    std::vector<Step> some(steps().begin(), steps().begin() + 3);
    some.push_back({"0004_rows", R"sql(
INSERT INTO leads (id, linkedin_url, name, created_at) VALUES ('l1', 'https://www.linkedin.com/in/ada', 'Ada', 1);
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
)sql"});
    some.push_back({"0005_column", std::string(sql)});
    auto opened = open_with(path, some);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message, "CHECK constraint failed");

    auto database = testing::open_at(path, 4);
    ASSERT_TRUE(database);
    EXPECT_EQ(user_version(*database), 4);
    EXPECT_EQ(rows(*database, "SELECT id FROM leads"), std::vector<std::string>{"l1"});
    EXPECT_EQ(value(*database, "SELECT count(*) FROM pragma_table_info('leads') WHERE name IN ('flag', 'a', 'b')"), "0");
  }
}

// A copy into a new table has its rows checked as SQLite checks each row it puts in: a row that
// breaks any of the table's checks fails the step, however the check is written, and whatever the
// statement or the table would do with the row afterwards.
TEST_F(DbFile, a_copy_whose_rows_break_a_check_of_its_table_fails_its_step) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"a column's check with a list",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (name IN ('Bo', 'Cy', 'Di'))) STRICT;"},
      {"a table's check", "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT, CHECK (name <> 'Ada')) STRICT;"},
      {"lower case", "create table t (id text primary key, name text check (name <> 'Ada')) strict;"},
      {"a comment before the check's expression",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK -- why\n (name <> 'Ada')) STRICT;"},
      {"a block comment inside the expression",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (/* ) */ name <> 'Ada')) STRICT;"},
      {"quoted parentheses and words",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (coalesce(name, ')check(') <> 'Ada')) STRICT;"},
      {"the second of two checks",
       "CREATE TABLE t (id TEXT PRIMARY KEY CHECK (length(id) > 0), name TEXT CHECK (name <> 'Ada')) STRICT;"},
      {"a named check", "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT, CONSTRAINT no_ada CHECK (name <> 'Ada')) STRICT;"},
      {"a check naming the table", "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (t.name <> 'Ada')) STRICT;"},
      {"a column the copy leaves NULL",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT, note TEXT CHECK (note IS NOT NULL OR name = 'Bo')) STRICT;"},
      {"a row set right only after",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (name <> 'Ada')) STRICT;\n{copy}\nUPDATE t SET name = 'Cy';"},
      {"a table that holds rows already",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (name <> 'Ada')) STRICT;\n"
       "INSERT INTO t (id, name) VALUES ('z', 'Zed');"},
      {"an upsert that mends the row",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (name <> 'Ada')) STRICT;\n"
       "INSERT INTO t (id, name) SELECT 'x', name FROM leads WHERE true ORDER BY id\n"
       "  ON CONFLICT (id) DO UPDATE SET name = excluded.name;"},
      {"a table that replaces a row on a conflict",
       "CREATE TABLE t (id TEXT PRIMARY KEY ON CONFLICT REPLACE, name TEXT CHECK (name <> 'Ada')) STRICT;\n"
       "INSERT INTO t (id, name) SELECT 'x', name FROM leads ORDER BY id;"},
      {"a trigger that mends the row",
       "CREATE TABLE t (id TEXT PRIMARY KEY, name TEXT CHECK (name <> 'Ada')) STRICT;\n"
       "CREATE TRIGGER t_mend AFTER INSERT ON t BEGIN UPDATE t SET name = 'Cy' WHERE id = new.id; END;"},
  };
  for (const auto& [what, sql] : cases) {
    SCOPED_TRACE(what);
    remove_with_journals(path);
    std::vector<Step> some(steps().begin(), steps().begin() + 3);
    some.push_back({"0004_rows", R"sql(
INSERT INTO leads (id, linkedin_url, name, created_at) VALUES
  ('l1', 'https://www.linkedin.com/in/ada', 'Ada', 1), ('l2', 'https://www.linkedin.com/in/bo', 'Bo', 2);
)sql"});
    // The copy goes where the case puts it, else after the case's statements; a case that copies in
    // its own way says so with "SELECT".
    std::string script(sql);
    const std::string copy = "INSERT INTO t (id, name) SELECT id, name FROM leads ORDER BY id;";
    if (const auto at = script.find("{copy}"); at != std::string::npos) {
      script.replace(at, 6, copy);
    } else if (script.find("SELECT") == std::string::npos) {
      script += "\n" + copy;
    }
    some.push_back({"0005_copy", script});
    auto opened = open_with(path, some);
    EXPECT_FALSE(opened.ok());
    if (opened.ok()) continue;
    EXPECT_TRUE(opened.error().message.starts_with("CHECK constraint failed")) << opened.error().message;

    auto database = testing::open_at(path, 4);
    ASSERT_TRUE(database);
    EXPECT_EQ(user_version(*database), 4);
    EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name = 't'"), "0");
  }
}

// The virtual machine steps of the statements that insert into the tables named t_…, by table,
// from every connection opened while it lives.
class InsertSteps {
 public:
  InsertSteps() {
    counted_ = &steps_;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&InsertSteps::trace));
  }
  ~InsertSteps() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&InsertSteps::trace));
    counted_ = nullptr;
  }
  InsertSteps(const InsertSteps&) = delete;
  InsertSteps& operator=(const InsertSteps&) = delete;
  std::int64_t of(const std::string& table) const { return steps_.contains(table) ? steps_.at(table) : -1; }

 private:
  static int trace(sqlite3* db, char**, const sqlite3_api_routines*) {
    return sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &InsertSteps::profiled, nullptr);
  }
  static int profiled(unsigned, void*, void* statement, void*) {
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    std::string_view sql = sqlite3_sql(stmt);
    sql.remove_prefix(std::min(sql.size(), sql.find_first_not_of(" \n")));
    constexpr std::string_view insert = "INSERT INTO ";
    if (counted_ != nullptr && sql.starts_with(std::string(insert) + "t_")) {
      const auto name = sql.substr(insert.size(), sql.find(' ', insert.size()) - insert.size());
      (*counted_)[std::string(name)] += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
    }
    return 0;
  }
  static inline std::map<std::string, std::int64_t>* counted_ = nullptr;
  std::map<std::string, std::int64_t> steps_;
};

// SQLite tries a table's CHECK on each row it puts in, and builds the list of an IN again for every
// row; an upgrade's copy into a new table is run without them and tries them once on the rows at its
// end. The copy itself then does no more than the same copy into a table without checks.
TEST_F(DbFile, a_copy_into_a_new_table_leaves_its_checks_to_one_query_at_its_end) {
  InsertSteps counted;
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_leads", R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
  INSERT INTO leads (id, linkedin_url, name, created_at)
  SELECT 'lead-' || i, 'https://www.linkedin.com/in/person-' || i, 'Person ' || i, i FROM n;
)sql"});
  some.push_back({"0005_copies", R"sql(
CREATE TABLE t_plain (id TEXT PRIMARY KEY, name TEXT) STRICT;
CREATE TABLE t_checked (
  id TEXT PRIMARY KEY CHECK (id GLOB 'lead-*'),
  name TEXT CHECK (name IN ('Ada', 'Bo', 'Cy') OR name GLOB 'Person *')
) STRICT;
INSERT INTO t_plain (id, name) SELECT id, name FROM leads;
INSERT INTO t_checked (id, name) SELECT id, name FROM leads;
)sql"});
  auto opened = open_with(path, some);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(value(**opened, "SELECT count(*) FROM t_checked"), "200");
  ASSERT_GT(counted.of("t_plain"), 0);
  EXPECT_EQ(counted.of("t_checked"), counted.of("t_plain"));
  // The checks are the table's as ever.
  EXPECT_FALSE((*opened)->lock()->exec("INSERT INTO t_checked (id, name) VALUES ('lead-x', 'Dee')").ok());
}

TEST_F(DbFile, columns_added_with_checks_every_row_holds_keep_the_rows) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_rows", R"sql(
INSERT INTO leads (id, linkedin_url, name, created_at) VALUES
  ('l1', 'https://www.linkedin.com/in/ada', 'Ada', 1), ('l2', 'https://www.linkedin.com/in/bo', NULL, 2);
)sql"});
  some.push_back({"0005_columns", R"sql(
-- Checks that hold while the new columns are NULL, one of them on a column the rows had before.
ALTER TABLE leads ADD COLUMN note TEXT CHECK (note IS NULL OR name IS NOT NULL);
ALTER TABLE leads ADD b TEXT check (length(b) > 0);
ALTER TABLE leads ADD COLUMN a TEXT CHECK ((a IS NULL) = (b IS NULL));
UPDATE leads SET note = 'Met at a fair', a = 'x', b = 'y' WHERE id = 'l1';
)sql"});
  auto opened = open_with(path, some);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(user_version(**opened), 5);
  EXPECT_EQ(rows(**opened, "SELECT id, name, note, a, b FROM leads ORDER BY id"),
            (std::vector<std::string>{"l1|Ada|Met at a fair|x|y", "l2|NULL|NULL|NULL|NULL"}));
  // The checks hold afterwards as they always do.
  EXPECT_FALSE((*opened)->lock()->exec("UPDATE leads SET a = 'x' WHERE id = 'l2'").ok());
  EXPECT_FALSE((*opened)->lock()->exec("UPDATE leads SET note = 'n' WHERE id = 'l2'").ok());
}

// With no row to try it on, a check that every NULL breaks is added as SQLite's ADD COLUMN adds it.
TEST_F(DbFile, a_check_no_row_could_hold_is_added_to_an_empty_table) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  some.push_back({"0004_column", "ALTER TABLE runs ADD COLUMN note TEXT CHECK (note IS NOT NULL);"});
  auto opened = open_with(path, some);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(value(**opened, "SELECT count(*) FROM pragma_table_info('runs') WHERE name = 'note'"), "1");
  EXPECT_FALSE((*opened)->lock()->exec("INSERT INTO runs (id, \"trigger\", started_at) VALUES ('r1', 'manual', 1)").ok());
}

// A run of columns added to a table that holds rows leaves the table as SQLite's own ADD COLUMN
// leaves it: the same CREATE text, the same columns, the same rows, and the checks in force.
TEST_F(DbFile, a_run_of_added_columns_leaves_the_table_as_add_column_leaves_it) {
  struct Case {
    std::string_view what, table, added;
  };
  const std::vector<Case> cases = {
      {"a strict table with constraints after its columns",
       "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER NOT NULL CHECK (n >= 0), UNIQUE (n), CHECK (id <> '')) STRICT;",
       "ALTER TABLE t ADD COLUMN a TEXT CHECK (a IS NULL OR n > 0);\nALTER TABLE t ADD COLUMN b INTEGER;"},
      {"a constraint named first, and comments", "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER -- the count\n, CONSTRAINT positive CHECK (n >= 0)) STRICT;",
       "-- why\nALTER TABLE t ADD COLUMN a TEXT /* kept */ CHECK (a <> 'x');"},
      {"a table without rowid", "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER) STRICT, WITHOUT ROWID;",
       "alter table t add a text; alter table t add column b real check (b > 0);"},
      {"a check on a column added just before", "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER) STRICT;",
       "ALTER TABLE t ADD COLUMN a TEXT;\nALTER TABLE t ADD COLUMN b TEXT CHECK ((a IS NULL) = (b IS NULL));"},
      {"a reference and a collation", "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER);",
       "ALTER TABLE t ADD COLUMN other TEXT REFERENCES t (id) ON DELETE SET NULL;\nALTER TABLE t ADD COLUMN c TEXT COLLATE NOCASE;"},
      {"columns filled at once", "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER) STRICT;",
       "ALTER TABLE t ADD COLUMN a INTEGER CHECK (a IS NULL OR a > n);\nUPDATE t SET a = n + 1 WHERE id = 'r2';\n"
       "ALTER TABLE t ADD COLUMN b TEXT;"},
      {"a default, added by SQLite alone", "CREATE TABLE t (id TEXT PRIMARY KEY, n INTEGER) STRICT;",
       "ALTER TABLE t ADD COLUMN a TEXT; ALTER TABLE t ADD COLUMN d INTEGER NOT NULL DEFAULT 7;"},
  };
  const std::string_view rows_in = "INSERT INTO t (id, n) VALUES ('r1', 0), ('r2', 5);";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto by_hand = home.path() / "by-hand.db";
    for (const auto& file : {path, by_hand})
      remove_with_journals(file);
    std::vector<Step> some = {{"0001_table", std::string(c.table) + std::string(rows_in)}, {"0002_columns", std::string(c.added)}};
    auto opened = open_with(path, some);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    auto plain = testing::open_at(by_hand, 0);
    ASSERT_TRUE(plain);
    exec(*plain, std::string(c.table) + std::string(rows_in) + std::string(c.added));

    for (const char* sql : {"SELECT sql FROM sqlite_schema WHERE name = 't'",
                            "SELECT * FROM pragma_table_xinfo('t')", "SELECT * FROM t ORDER BY id",
                            "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"}) {
      EXPECT_EQ(rows(**opened, sql), rows(*plain, sql)) << sql;
    }
    // The added columns' checks hold from here on.
    const bool refused = !(*opened)->lock()->exec("UPDATE t SET a = 'x', b = -1 WHERE id = 'r1'").ok();
    EXPECT_EQ(refused, !plain->lock()->exec("UPDATE t SET a = 'x', b = -1 WHERE id = 'r1'").ok());
  }
}

// A column SQLite refuses on a table with rows is refused in SQLite's words, and added to an empty one.
TEST_F(DbFile, a_not_null_column_without_a_default_is_added_only_to_an_empty_table) {
  for (const bool with_rows : {true, false}) {
    SCOPED_TRACE(with_rows ? "with rows" : "empty");
    remove_with_journals(path);
    std::vector<Step> some = {
        {"0001_table", std::string("CREATE TABLE t (id TEXT PRIMARY KEY) STRICT;") + (with_rows ? "INSERT INTO t VALUES ('r1');" : "")},
        {"0002_columns", "ALTER TABLE t ADD COLUMN a TEXT; ALTER TABLE t ADD COLUMN b TEXT NOT NULL;"}};
    auto opened = open_with(path, some);
    if (with_rows) {
      ASSERT_FALSE(opened.ok());
      EXPECT_EQ(opened.error().message, "Cannot add a NOT NULL column with default value NULL");
      auto database = testing::open_at(path, 1);
      EXPECT_EQ(value(*database, "SELECT group_concat(name) FROM pragma_table_info('t')"), "id");
    } else {
      ASSERT_TRUE(opened.ok()) << opened.error().message;
      EXPECT_EQ(value(**opened, "SELECT group_concat(name || ':' || \"notnull\") FROM pragma_table_info('t')"), "id:1,a:0,b:1");
    }
  }
}

// The upgrade's own settings of the connection do not outlive it.
TEST_F(DbFile, the_upgrade_leaves_the_connection_as_it_found_it) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(value(*database, "PRAGMA cache_size"), "-2000");
  EXPECT_EQ(value(*database, "PRAGMA temp_store"), "0");
  EXPECT_EQ(value(*database, "PRAGMA ignore_check_constraints"), "0");
  EXPECT_EQ(value(*database, "PRAGMA writable_schema"), "0");
  EXPECT_EQ(value(*database, "PRAGMA wal_autocheckpoint"), "1000");
  EXPECT_EQ(value(*database, "PRAGMA synchronous"), "2");
}

// A first-version file of many leads, each with a scrape and a post: its upgrade leaves a log far
// longer than the automatic checkpoint's limit.
void first_version_file_of(const std::filesystem::path& path, int leads) {
  auto database = testing::open_at(path, 1);
  exec(*database, "BEGIN");
  exec(*database, "INSERT INTO runs (id, \"trigger\", status, started_at, finished_at) "
                  "VALUES ('run-1', 'manual', 'succeeded', 1, 2)");
  exec(*database, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(leads) +
                      ") INSERT INTO leads (id, linkedin_url, name, created_at) "
                      "SELECT 'lead-' || i, 'https://www.linkedin.com/in/person-' || i, 'Person ' || i, i FROM n");
  exec(*database, R"sql(
    INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at)
      SELECT 'scrape-' || id, 'run-1', id, 'posts', 'succeeded', 1, 1, 1, 2 FROM leads;
    INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, text, occurred_at, raw, created_at)
      SELECT 'activity-' || id, id, 'scrape-' || id, 'post', 'urn:li:activity:' || rowid,
             'https://www.linkedin.com/feed/update/urn:li:activity:' || rowid, 'A post', 1, '{}', rowid FROM leads;
    COMMIT;)sql");
}

TEST_F(DbFile, a_long_upgrade_reaches_the_file_itself_without_waiting_for_a_write) {
  first_version_file_of(path, 20'000);
  {
    auto database = open_fresh();
    ASSERT_TRUE(database);
    EXPECT_EQ(user_version(*database), 58);
    // The commit left the pages in the log; they reach the file with no further commit to copy them.
    const auto pages = std::stoull(*value(*database, "PRAGMA page_count"));
    const auto page_size = std::stoull(*value(*database, "PRAGMA page_size"));
    ASSERT_GT(std::filesystem::file_size(path.string() + "-wal"), 1000 * page_size);
    ASSERT_TRUE(testing::eventually([&] { return std::filesystem::file_size(path) == pages * page_size; }))
        << "the file never reached the upgraded size";
    // Meanwhile and after, the connection reads and writes as ever.
    EXPECT_EQ(value(*database, "SELECT count(*) FROM activities"), "20000");
    ASSERT_TRUE(write_setting(*database, SettingKey::launch_at_login, "true").ok());
  }
  auto again = open_fresh();
  ASSERT_TRUE(again);
  EXPECT_EQ(value(*again, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(value(*again, "SELECT count(*) FROM leads l JOIN activities a ON a.lead_id = l.id"), "20000");
  EXPECT_EQ(read_setting(*again, SettingKey::launch_at_login)->value_or(""), "true");
}

// seen_at is filled and indexed only to be dropped: an upgrade in one go from before its column
// writes each post once, in the copy of its table, where filling the column wrote it twice.
TEST_F(DbFile, an_upgrade_from_the_first_version_writes_each_post_once) {
  std::vector<std::int64_t> changes;
  for (const int leads : {10, 30}) {
    const auto file = home.path() / ("leads-" + std::to_string(leads) + ".db");
    first_version_file_of(file, leads);
    auto opened = open(file);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    changes.push_back(std::stoll(*value(**opened, "SELECT total_changes()")));
  }
  EXPECT_EQ(changes[1] - changes[0], 20);
}

// What a step spares depends on the steps that run with it: from before step 8 all of the column's
// work goes; from 8 to 15 the copy of step 16 still drops the index it would build; from 16 on only
// keeping the column up goes; without step 41 nothing does. A run of 16 and 41 copies the rows
// without the column, with step 19's column in its place, so 19 adds no column and 41 drops none.
// Likewise for the settings' rebuilds.
TEST(UpgradePlan, a_step_spares_only_the_work_another_step_of_the_same_run_undoes) {
  const std::span all(steps());
  const auto fill = std::string("UPDATE activities SET seen_at = created_at;");
  const auto build_index = std::string("CREATE INDEX activities_unseen");
  const auto keep_up = std::string("UPDATE activities SET seen_at =");
  const auto drop_index = std::string("DROP INDEX activities_unseen;");
  const auto drop_column = std::string("ALTER TABLE activities DROP COLUMN seen_at;");
  const auto add_summary = std::string("ALTER TABLE activities ADD COLUMN summary TEXT CHECK (length(summary) > 0);");
  auto has = [](const std::string& sql, const std::string& part) { return sql.find(part) != std::string::npos; };
  // Each step is looked at only where it runs: after `from`, up to `last`.
  struct Case {
    std::int64_t from;
    std::size_t last;
    bool fills, builds_again, keeps_up, drops, adds_summary;
  };
  for (const auto& c : std::initializer_list<Case>{{0, all.size(), false, false, false, false, false},
                                                   {7, all.size(), false, false, false, false, false},
                                                   {8, all.size(), true, false, false, false, false},
                                                   {15, all.size(), true, false, false, false, false},
                                                   {16, all.size(), true, true, false, true, true},
                                                   {22, all.size(), true, true, false, true, true},
                                                   {1, 40, true, true, true, true, true},
                                                   {1, 16, true, true, true, true, true}}) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.last));
    const auto run = all.first(c.last);
    auto runs = [&](int number) { return number > c.from && std::size_t(number) <= c.last; };
    if (runs(8)) {
      const auto step_8 = planned_sql(run, c.from, 8);
      EXPECT_EQ(has(step_8, fill), c.fills);
      EXPECT_EQ(has(step_8, build_index), c.fills);
      EXPECT_TRUE(has(step_8, "ALTER TABLE activities ADD COLUMN seen_at INTEGER;"));
    }
    if (runs(9)) {
      EXPECT_EQ(has(planned_sql(run, c.from, 9), "DELETE FROM activities WHERE kind = 'reaction';"), !runs(16));
    }
    if (runs(16)) {
      const auto step_16 = planned_sql(run, c.from, 16);
      EXPECT_EQ(has(step_16, build_index), c.builds_again);
      EXPECT_TRUE(has(step_16, "INSERT INTO activities_next"));
      // The copy keeps seen_at exactly when it builds the column's index again.
      EXPECT_EQ(has(step_16, "  seen_at INTEGER,\n"), c.builds_again);
      EXPECT_EQ(has(step_16, "raw, created_at, seen_at\n  FROM activities"), c.builds_again);
      // The reactions that step 9 deletes are left out of the copy instead.
      EXPECT_EQ(has(step_16, "FROM activities WHERE kind IS NOT 'reaction';"), runs(9));
      EXPECT_EQ(has(step_16, "  summary TEXT CHECK (length(summary) > 0),\n"), !c.builds_again);
    }
    if (runs(19)) {
      EXPECT_EQ(has(planned_sql(run, c.from, 19), add_summary), c.adds_summary);
    }
    if (runs(23)) {
      EXPECT_EQ(has(planned_sql(run, c.from, 23), keep_up), c.keeps_up);
    }
    if (runs(41)) {
      const auto step_41 = planned_sql(run, c.from, 41);
      EXPECT_EQ(has(step_41, drop_index), c.drops);
      EXPECT_EQ(has(step_41, drop_column), c.drops);
      EXPECT_TRUE(has(step_41, "ALTER TABLE activities RENAME COLUMN done_at TO settled_at;"));
    }
  }
  // A settings rebuild that only lets more keys in is left to the next one of the same run.
  for (const auto& [from, last, rebuilding] :
       std::initializer_list<std::tuple<std::int64_t, std::size_t, std::vector<int>>>{
           {0, all.size(), {3, 18, 55, 57}}, {0, 30, {3, 18, 29}}, {40, all.size(), {55, 57}}, {44, 50, {45}}}) {
    SCOPED_TRACE("settings from " + std::to_string(from) + " to " + std::to_string(last));
    std::vector<int> found;
    for (int number = int(from) + 1; number <= int(last); ++number)
      if (has(planned_sql(all.first(last), from, number), "CREATE TABLE settings_next")) found.push_back(number);
    EXPECT_EQ(found, rebuilding);
  }
  // Each spared statement is the step's own, once, and names other steps of the list.
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const auto& spared : all[i].spared) {
      SCOPED_TRACE(all[i].name + " spares " + spared.sql);
      const auto at = all[i].sql.find(spared.sql);
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(all[i].sql.find(spared.sql, at + 1), std::string::npos);
      ASSERT_FALSE(spared.with.empty());
      for (const int other : spared.with) {
        EXPECT_NE(other, int(i + 1));
        EXPECT_GE(other, 1);
        EXPECT_LE(other, int(all.size()));
      }
    }
  }
}

TEST_F(DbFile, refuses_a_file_that_is_not_a_database) {
  std::ofstream(path) << std::string(4096, 'x');
  auto opened = open(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "file is not a database");
}

TEST_F(DbFile, settings_read_back_what_was_written_and_replace_on_a_second_write) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  auto unset = read_setting(*database, SettingKey::launch_at_login);
  ASSERT_TRUE(unset.ok());
  EXPECT_FALSE(unset->has_value());

  ASSERT_TRUE(write_setting(*database, SettingKey::launch_at_login, "false").ok());
  ASSERT_TRUE(write_setting(*database, SettingKey::launch_at_login, "true").ok());
  auto got = read_setting(*database, SettingKey::launch_at_login);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got->value_or(""), "true");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM settings"), "1");

  auto refused = write_setting(*database, SettingKey::run_budget, "1.50");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code & 0xff, 19);  // SQLITE_CONSTRAINT
  EXPECT_FALSE(read_setting(*database, SettingKey::run_budget)->has_value());
}

TEST(SettingKeys, every_key_is_allowed_by_the_table_in_code_order) {
  testing::TempHome home;
  auto opened = open(home.path() / "quorvel.db");
  ASSERT_TRUE(opened.ok());
  auto& database = **opened;
  const std::vector<std::pair<SettingKey, std::string_view>> keys = {
      {SettingKey::apify_token, "apify-token"},         {SettingKey::launch_at_login, "launch-at-login"},
      {SettingKey::zezarir_key, "zezarir-key"},         {SettingKey::zezarir_platform, "zezarir-platform"},
      {SettingKey::instructions, "instructions"},       {SettingKey::collect_comments, "collect-comments"},
      {SettingKey::auto_react, "auto-react"},           {SettingKey::auto_repost, "auto-repost"},
      {SettingKey::advanced, "advanced"},               {SettingKey::auto_run, "auto-run"},
      {SettingKey::daily_limit, "daily-limit"},         {SettingKey::scheduling, "scheduling"},
      {SettingKey::model, "model"},                     {SettingKey::effort, "effort"},
      {SettingKey::importance_high, "importance-high"}, {SettingKey::importance_medium, "importance-medium"},
      {SettingKey::importance_low, "importance-low"},   {SettingKey::run_budget, "run-budget"},
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto [key, name] = keys[i];
    EXPECT_EQ(static_cast<std::size_t>(key), i);
    EXPECT_EQ(setting_name(key), name);
    const std::string_view sample = key == SettingKey::model    ? "claude-haiku-5-5"
                                    : key == SettingKey::effort ? "max"
                                    : key == SettingKey::run_budget ? "100"
                                                                    : "";
    EXPECT_TRUE(write_setting(database, key, sample).ok()) << name;
  }
}

// Rows most cases build on: a lead with a run, a scrape, a post and a comment, a proposal on the post
// with an engagement, a chat with a message, and a tag.
constexpr std::string_view base_rows = R"sql(
INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1', 'https://www.linkedin.com/in/ada', 1);
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s1', 'r1', 'l1', 'posts', 1);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at)
  VALUES ('a1', 'l1', 's1', 'post', '100', 'u', '{}', 1);
INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, target_url, raw, created_at)
  VALUES ('a2', 'l1', 's1', 'comment', '200', 'u', 't', '{}', 1);
INSERT INTO proposals (id, activity_id, kind, created_at, updated_at) VALUES ('p1', 'a1', 'comment', 1, 1);
INSERT INTO engagements (id, activity_id, part, text, source, made_at, created_at)
  VALUES ('e1', 'a1', 'comment', 'Well said', 'manual', 1, 1);
INSERT INTO chats (id, created_at, updated_at) VALUES ('c1', 1, 1);
INSERT INTO messages (id, chat_id, role, text, created_at) VALUES ('m1', 'c1', 'user', 'hi', 1);
INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t1', 'Job post', 'Hiring', 1, 1);
)sql";

struct Case {
  std::string_view what;
  std::string_view sql;  // the last statement is the one judged; any before it must pass
  bool accepted;
};

TEST_F(DbFile, the_tables_hold_their_rules) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  const std::vector<Case> cases = {
      // settings
      {"run-budget 0", "INSERT INTO settings VALUES ('run-budget', '0')", true},
      {"run-budget 250", "INSERT INTO settings VALUES ('run-budget', '250')", true},
      {"run-budget 1.50", "INSERT INTO settings VALUES ('run-budget', '1.50')", false},
      {"run-budget empty", "INSERT INTO settings VALUES ('run-budget', '')", false},
      {"run-budget -5", "INSERT INTO settings VALUES ('run-budget', '-5')", false},
      {"run-budget with a space", "INSERT INTO settings VALUES ('run-budget', '1 0')", false},
      {"an earlier key", "INSERT INTO settings VALUES ('posts-budget', '5')", false},
      {"the old daily budget", "INSERT INTO settings VALUES ('daily-budget', '5')", false},
      {"an unknown key", "INSERT INTO settings VALUES ('theme', 'dark')", false},
      {"a known model", "INSERT INTO settings VALUES ('model', 'claude-fable-5-1')", true},
      {"an unknown model", "INSERT INTO settings VALUES ('model', 'claude-sonnet')", false},
      {"a known effort", "INSERT INTO settings VALUES ('effort', 'xhigh')", true},
      {"an unknown effort", "INSERT INTO settings VALUES ('effort', 'extreme')", false},
      {"empty instructions", "INSERT INTO settings VALUES ('instructions', '')", true},
      {"a null value", "INSERT INTO settings VALUES ('instructions', NULL)", false},
      // leads
      {"a lead link in other letter case",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'HTTPS://WWW.LINKEDIN.COM/IN/bo', 1)", true},
      {"a lead link over http",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'http://www.linkedin.com/in/bo', 1)", false},
      {"a lead link with no slug",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/in/', 1)", false},
      {"a company page as a lead",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/company/x', 1)",
       false},
      {"the same lead twice",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/in/ada', 1)", false},
      {"a blob as a lead's name",
       "INSERT INTO leads (id, linkedin_url, name, created_at) VALUES ('l2', 'https://www.linkedin.com/in/bo', x'00', 1)",
       false},
      // runs
      {"a scheduled run with its slot",
       "INSERT INTO runs (id, \"trigger\", slot, started_at) VALUES ('r2', 'scheduled', '2026-10-10T08:00', 1)", true},
      {"a manual run with a slot",
       "INSERT INTO runs (id, \"trigger\", slot, started_at) VALUES ('r2', 'manual', '2026-10-10T08:00', 1)", false},
      {"a scheduled run without a slot",
       "INSERT INTO runs (id, \"trigger\", started_at) VALUES ('r2', 'scheduled', 1)", false},
      {"a slot in another form",
       "INSERT INTO runs (id, \"trigger\", slot, started_at) VALUES ('r2', 'scheduled', '2026-10-10 08:00', 1)",
       false},
      {"a running run with its end",
       "INSERT INTO runs (id, \"trigger\", started_at, finished_at) VALUES ('r2', 'manual', 1, 2)", false},
      {"a finished run without its end",
       "INSERT INTO runs (id, \"trigger\", status, started_at) VALUES ('r2', 'manual', 'succeeded', 1)", false},
      {"planned tiers that are not JSON", "UPDATE runs SET planned_tiers = '{fresh' WHERE id = 'r1'", false},
      // scrapes
      {"a succeeded scrape with its counts",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'succeeded', 3, 2, 1, 2)",
       true},
      {"a succeeded scrape without counts",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'succeeded', 1, 2)",
       false},
      {"a failed scrape without its error",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'failed', 1, 2)",
       false},
      {"more added than found",
       "INSERT INTO scrapes (id, run_id, lead_id, source, status, found, added, started_at, finished_at) "
       "VALUES ('s2', 'r1', 'l1', 'comments', 'succeeded', 2, 3, 1, 2)",
       false},
      {"a second scrape of one source",
       "INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s2', 'r1', 'l1', 'posts', 1)", false},
      {"a scrape of a lead that does not exist",
       "INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s2', 'r1', 'nobody', 'comments', 1)",
       false},
      // activities
      {"a post counted with all its counts",
       "UPDATE activities SET counted_at = 5, reaction_count = 1, comment_count = 0, share_count = 0, like_count = 1, "
       "celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0, funny_count = 0 WHERE id = 'a1'",
       true},
      {"a post counted with a count missing",
       "UPDATE activities SET counted_at = 5, reaction_count = 1, comment_count = 0, share_count = 0, like_count = 1, "
       "celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0 WHERE id = 'a1'",
       false},
      {"a count without counted_at", "UPDATE activities SET like_count = 1 WHERE id = 'a1'", false},
      {"a negative count",
       "UPDATE activities SET counted_at = 5, reaction_count = -1, comment_count = 0, share_count = 0, like_count = 1, "
       "celebrate_count = 0, support_count = 0, love_count = 0, insightful_count = 0, funny_count = 0 WHERE id = 'a1'",
       false},
      {"a comment with counted_at", "UPDATE activities SET counted_at = 5 WHERE id = 'a2'", false},
      {"a comment without its target", "UPDATE activities SET target_url = NULL WHERE id = 'a2'", false},
      {"a repost with its target", "UPDATE activities SET target_url = 't' WHERE id = 'a1'", true},
      {"the same activity found twice",
       "INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at) "
       "VALUES ('a3', 'l1', 's1', 'post', '100', 'u', '{}', 1)",
       false},
      {"a raw item that is not JSON", "UPDATE activities SET raw = 'not json' WHERE id = 'a1'", false},
      {"an unknown importance", "UPDATE activities SET importance = 'urgent' WHERE id = 'a1'", false},
      {"a snooze at 0", "UPDATE activities SET snoozed_until = 0 WHERE id = 'a1'", false},
      {"an empty summary", "UPDATE activities SET summary = '' WHERE id = 'a1'", false},
      // tags
      {"a tag differing only in letter case",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'job post', 'd', 1, 1)", false},
      {"two tags at one priority",
       "UPDATE tags SET priority = 0 WHERE id = 't1';"
       "INSERT INTO tags (id, name, description, created_at, updated_at, priority) VALUES ('t2', 'Funding', 'd', 1, 1, 0)",
       false},
      {"several tags without a priority",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'Funding', 'd', 1, 1);"
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t3', 'Launch', 'd', 1, 1)",
       true},
      {"a negative priority", "UPDATE tags SET priority = -1 WHERE id = 't1'", false},
      {"a tag with an empty description",
       "INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'Funding', '', 1, 1)", false},
      // deletions
      {"deleting a lead with activities", "DELETE FROM leads WHERE id = 'l1'", false},
      {"deleting a lead with profile views only",
       "INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l2', 'https://www.linkedin.com/in/bo', 1);"
       "INSERT INTO profile_views (id, lead_id, viewed_at, precision, created_at) VALUES ('v1', 'l2', 1, 60000, 1);"
       "DELETE FROM leads WHERE id = 'l2'",
       false},
      // choices
      {"a second pick",
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 1, 'a', 'r', 1);"
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k2', 'p1', 2, 'b', 'r', 1)",
       false},
      {"three choices, one picked",
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 1, 'a', 'r', 0);"
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k2', 'p1', 2, 'b', 'r', 1);"
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k3', 'p1', 3, 'c', 'r', 0)",
       true},
      {"a fourth position",
       "INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 4, 'a', 'r', 0)",
       false},
      // proposals
      {"a reply with a suggestion",
       "INSERT INTO proposals (id, activity_id, kind, suggested_reaction, suggested_action, suggestion_reason, "
       "created_at, updated_at) VALUES ('p2', 'a2', 'reply', 'like', 'none', 'why', 1, 1)",
       false},
      {"a suggestion with two of its three parts",
       "UPDATE proposals SET suggested_reaction = 'like', suggested_action = 'none' WHERE id = 'p1'", false},
      {"a whole suggestion",
       "UPDATE proposals SET suggested_reaction = 'love', suggested_action = 'repost', suggestion_reason = 'why' "
       "WHERE id = 'p1'",
       true},
      {"a failed proposal without its error", "UPDATE proposals SET status = 'failed' WHERE id = 'p1'", false},
      {"a written proposal with an error",
       "UPDATE proposals SET status = 'written', error = 'x' WHERE id = 'p1'", false},
      {"a second proposal for one activity",
       "INSERT INTO proposals (id, activity_id, kind, created_at, updated_at) VALUES ('p2', 'a1', 'comment', 1, 1)",
       false},
      // engagements
      {"a reaction without its reaction",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'manual', 1, 1)",
       false},
      {"a reaction with a text",
       "INSERT INTO engagements (id, activity_id, part, reaction, text, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'like', 'hi', 'manual', 1, 1)",
       false},
      {"a repost taken back",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, undone_at, created_at) "
       "VALUES ('e2', 'a1', 'repost', 'manual', 1, 2, 1)",
       false},
      {"a reaction taken back",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, undone_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'funny', 'extension', 1, 2, 1)",
       true},
      {"a scheduled comment without its URN",
       "INSERT INTO engagements (id, activity_id, part, text, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'comment', 'hi', 'schedule', 1, 1)",
       false},
      {"a scheduled repost without its URN",
       "INSERT INTO engagements (id, activity_id, part, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'repost', 'schedule', 1, 1)",
       false},
      {"a scheduled reaction without a URN",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'like', 'schedule', 1, 1)",
       true},
      {"an unknown reaction",
       "INSERT INTO engagements (id, activity_id, part, reaction, source, made_at, created_at) "
       "VALUES ('e2', 'a1', 'reaction', 'PRAISE', 'manual', 1, 1)",
       false},
      // schedules
      {"a second open schedule of one part",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 1, 1, 1);"
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d2', 'p1', 'repost', 'sending', 1, 1, 1)",
       false},
      {"a second schedule of one part once the first is cancelled",
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 'cancelled', 1, 1, 1);"
       "INSERT INTO schedules (id, proposal_id, part, status, error, due_at, created_at, updated_at) "
       "VALUES ('d2', 'p1', 'repost', 'failed', 'refused', 1, 1, 1);"
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d3', 'p1', 'repost', 1, 1, 1)",
       true},
      {"a done schedule without its engagement",
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 'done', 1, 1, 1)",
       false},
      {"a done schedule with its engagement",
       "INSERT INTO schedules (id, proposal_id, part, text, status, engagement_id, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'comment', 'Well said', 'done', 'e1', 1, 1, 1)",
       true},
      {"a failed schedule without its error",
       "INSERT INTO schedules (id, proposal_id, part, status, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 'failed', 1, 1, 1)",
       false},
      {"a comment schedule without its text",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'comment', 1, 1, 1)",
       false},
      {"deleting a proposal that still has schedules",
       "INSERT INTO schedules (id, proposal_id, part, due_at, created_at, updated_at) "
       "VALUES ('d1', 'p1', 'repost', 1, 1, 1);"
       "DELETE FROM proposals WHERE id = 'p1'",
       false},
      // responses
      {"one reply recorded twice",
       "INSERT INTO responses (id, engagement_id, part, text, linkedin_urn, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reply', 'Thanks', 'urn:li:comment:(activity:1,2)', 'Bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, text, linkedin_urn, by_name, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reply', 'Thanks!', 'urn:li:comment:(activity:1,2)', 'Bo', 1, 1)",
       false},
      {"two reactions by one profile",
       "INSERT INTO responses (id, engagement_id, part, reaction, by_name, by_url, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reaction', 'like', 'Bo', 'https://www.linkedin.com/in/bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, reaction, by_name, by_url, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reaction', 'love', 'Bo B.', 'https://www.linkedin.com/in/bo', 1, 1)",
       false},
      {"two reactions by one name without a profile",
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reaction', 'Bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reaction', 'Bo', 1, 1)",
       false},
      {"reactions by two people",
       "INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reaction', 'Bo', 1, 1);"
       "INSERT INTO responses (id, engagement_id, part, by_name, by_url, made_at, created_at) "
       "VALUES ('q2', 'e1', 'reaction', 'Bo', 'https://www.linkedin.com/in/bo', 1, 1)",
       true},
      {"a reply without its URN",
       "INSERT INTO responses (id, engagement_id, part, text, by_name, made_at, created_at) "
       "VALUES ('q1', 'e1', 'reply', 'Thanks', 'Bo', 1, 1)",
       false},
      // messages
      {"a tool message without its status",
       "INSERT INTO messages (id, chat_id, role, text, tool_input, created_at) "
       "VALUES ('m2', 'c1', 'tool', 'list_proposals', '{}', 1)",
       false},
      {"a tool message without its input",
       "INSERT INTO messages (id, chat_id, role, text, tool_status, created_at) "
       "VALUES ('m2', 'c1', 'tool', 'list_proposals', 'running', 1)",
       false},
      {"a whole tool message",
       "INSERT INTO messages (id, chat_id, role, text, tool_input, tool_status, tool_output, created_at) "
       "VALUES ('m2', 'c1', 'tool', 'list_proposals', '{}', 'done', '[]', 1)",
       true},
      {"tool output on a user message", "UPDATE messages SET tool_output = 'x' WHERE id = 'm1'", false},
      {"a page address without its title", "UPDATE messages SET page_url = 'https://a.b' WHERE id = 'm1'", false},
      {"a page with its title", "UPDATE messages SET page_url = 'https://a.b', page_title = 'A' WHERE id = 'm1'", true},
      {"an image of an unread type",
       "INSERT INTO message_images (id, message_id, position, media_type, data) VALUES ('i1', 'm1', 0, 'image/bmp', x'01')",
       false},
      {"an empty image",
       "INSERT INTO message_images (id, message_id, position, media_type, data) VALUES ('i1', 'm1', 0, 'image/png', x'')",
       false},
      // refs
      {"a ref",
       "INSERT INTO refs (id, urn, url, page_url, posted_at, precision, media, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', 5, 86400000, '[{\"kind\":\"video\",\"coverUrl\":\"c\"}]', 1, 1)",
       true},
      {"a ref without the urn:li: start",
       "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) VALUES ('f1', 'activity:7', 'u', 'p', 1, 1)",
       false},
      {"a ref without a digit at the end of its URN",
       "INSERT INTO refs (id, urn, url, page_url, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:x7', 'u', 'p', 1, 1)",
       false},
      {"a ref time without its precision",
       "INSERT INTO refs (id, urn, url, page_url, posted_at, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', 5, 1, 1)",
       false},
      {"ref media as an object",
       "INSERT INTO refs (id, urn, url, page_url, media, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', '{}', 1, 1)",
       false},
      {"ref media that is not JSON",
       "INSERT INTO refs (id, urn, url, page_url, media, created_at, updated_at) "
       "VALUES ('f1', 'urn:li:activity:7', 'u', 'p', '[', 1, 1)",
       false},
      // usage, researches, knowledge
      {"more active leads than leads",
       "INSERT INTO usage (id, run_id, source, leads, active, budget, returned, created_at) "
       "VALUES ('g1', 'r1', 'posts', 2, 3, 10, 0, 1)",
       false},
      {"a negative cost",
       "INSERT INTO researches (id, profile_url, details, posts, comments, returned, cost_usd, created_at) "
       "VALUES ('x1', 'https://www.linkedin.com/in/bo', 1, 0, 0, 0, -0.5, 1)",
       false},
      {"one folder twice",
       "INSERT INTO folders (id, path, created_at) VALUES ('o1', '/a', 1);"
       "INSERT INTO folders (id, path, created_at) VALUES ('o2', '/a', 2)",
       false},
      {"a transcript that is not JSON",
       "INSERT INTO transcripts (proposal_id, body, created_at) VALUES ('p1', 'x', 1)", false},
  };
  for (const auto& c : cases) {
    auto conn = database->lock();
    ASSERT_TRUE(conn->exec("BEGIN").ok());
    ASSERT_TRUE(conn->exec(base_rows).ok());
    std::string_view sql = c.sql;
    const auto split = sql.rfind(';');
    if (split != std::string_view::npos) {
      auto before = conn->exec(sql.substr(0, split));
      EXPECT_TRUE(before.ok()) << c.what << ": " << before.error().message;
      sql = sql.substr(split + 1);
    }
    auto judged = conn->exec(sql);
    if (c.accepted) {
      EXPECT_TRUE(judged.ok()) << c.what << ": " << judged.error().message;
    } else {
      EXPECT_FALSE(judged.ok()) << c.what << " was accepted";
      if (!judged.ok()) {
        EXPECT_EQ(judged.error().code & 0xff, 19) << c.what << ": " << judged.error().message;
      }
    }
    ASSERT_TRUE(conn->exec("ROLLBACK").ok());
  }
}

TEST_F(DbFile, deletions_cascade_where_the_schema_says) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  exec(*database, base_rows);
  exec(*database, R"sql(
INSERT INTO activity_tags VALUES ('a1', 't1'), ('a2', 't1');
INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t2', 'Funding', 'd', 1, 1);
INSERT INTO activity_tags VALUES ('a1', 't2');
INSERT INTO choices (id, proposal_id, position, text, reason, pick) VALUES ('k1', 'p1', 1, 'a', 'r', 1);
INSERT INTO transcripts (proposal_id, body, created_at) VALUES ('p1', '{}', 1);
UPDATE messages SET proposal_id = 'p1' WHERE id = 'm1';
INSERT INTO message_images (id, message_id, position, media_type, data) VALUES ('i1', 'm1', 0, 'image/png', x'01');
INSERT INTO responses (id, engagement_id, part, by_name, made_at, created_at) VALUES ('q1', 'e1', 'reaction', 'Bo', 1, 1);
)sql");
  exec(*database, "DELETE FROM tags WHERE id = 't1'");
  EXPECT_EQ(rows(*database, "SELECT activity_id || tag_id FROM activity_tags"), std::vector<std::string>{"a1t2"});
  exec(*database, "DELETE FROM activities WHERE id = 'a2'");
  exec(*database, "DELETE FROM activity_tags WHERE activity_id = 'a1'");

  exec(*database, "DELETE FROM proposals WHERE id = 'p1'");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM choices"), "0");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM transcripts"), "0");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM messages WHERE proposal_id IS NULL"), "1");

  exec(*database, "DELETE FROM engagements WHERE id = 'e1'");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM responses"), "0");

  exec(*database, "DELETE FROM chats WHERE id = 'c1'");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM messages"), "0");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM message_images"), "0");
}

}  // namespace
}  // namespace quorvel::db
