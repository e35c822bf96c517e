// How an upgrade runs its steps: the checks of added columns and copies, its log, and the work a
// step spares for another of the same run.
#include <gtest/gtest.h>

#include <map>
#include <string_view>
#include <tuple>

#include "storage/sqlite.hpp"
#include "support/wait.hpp"

#include "storage/db_file.test.hpp"

namespace quorvel::db {
namespace {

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

}  // namespace
}  // namespace quorvel::db
