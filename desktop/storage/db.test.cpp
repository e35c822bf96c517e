#include "storage/db.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string_view>

#include "storage/db_file.test.hpp"
#include "support/golden.hpp"

namespace quorvel::db {
namespace {

TEST_F(DbFile, the_database_and_its_journal_are_readable_by_the_owner_only) {
  {
    // SQLite takes an empty file for a new database, so this one is opened and filled like a
    // missing one. Its mode is set to 0644 outright, whatever the umask, so that the test shows
    // open narrowing a file that others could read.
    std::ofstream(path) << "";
    std::filesystem::permissions(path, std::filesystem::perms(0644));
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  // A write puts pages in the -wal file. The checks run while the connection is open, since
  // closing the last one normally removes that file.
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
  // The version of a file is the number of steps it has run, so the list's length and user_version
  // have to agree.
  EXPECT_EQ(steps().size(), 58u);
  EXPECT_EQ(user_version(*database), 58);
  EXPECT_EQ(value(*database, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(value(*database, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "24");
  // The same 24 as the count of all tables above: every table is STRICT, and SQLite has added no
  // table of its own such as sqlite_sequence.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM pragma_table_list WHERE schema = 'main' AND type = 'table' "
                             "AND name NOT LIKE 'sqlite_%' AND strict = 1"),
            "24");
  // Leaves out the sqlite_autoindex entries that SQLite makes for UNIQUE and PRIMARY KEY.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"),
            "24");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), "0");
  // No rebuild may leave its <table>_next behind, and feedback has become notes by step 27. The
  // underscore is escaped because LIKE would otherwise let it match any character.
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
  // Enforcement belongs to the connection, so each open has to turn it on. The journal mode is
  // kept in the file, so here open has to change it back from delete.
  EXPECT_EQ(value(*database, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(value(*database, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(value(*database, "SELECT value FROM settings WHERE key = 'instructions'"), "Be brief.");
}

TEST_F(DbFile, a_file_from_a_newer_build_opens_and_runs_no_step) {
  {
    // Connection::open runs no steps, so the file holds one table and a version, 70, above the 58
    // that the list reaches.
    auto c = Connection::open(path);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(c->exec("CREATE TABLE later (id TEXT) STRICT; PRAGMA user_version = 70;").ok());
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 70);
  // A single step run by mistake would add its own tables or indexes to this list.
  EXPECT_EQ(rows(*database, "SELECT name FROM sqlite_master"), std::vector<std::string>{"later"});
}

TEST_F(DbFile, a_file_at_an_earlier_version_runs_the_remaining_steps) {
  {
    auto database = testing::open_at(path, 30);
    ASSERT_TRUE(database);
    EXPECT_EQ(user_version(*database), 30);
    // Steps 1 to 30 make no blocklist table, so finding one would mean that open_at went too far.
    EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name = 'blocklist'"), "0");
  }
  auto database = open_fresh();
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 58);
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "24");
}

TEST_F(DbFile, a_failing_step_rolls_back_to_the_version_before_it) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  // The first statement succeeds and the second fails, so the step is half done when the error
  // comes; the table half must go with it.
  some.push_back({"0004_broken", "CREATE TABLE half (id TEXT) STRICT; INSERT INTO nowhere VALUES (1);"});
  some.push_back({"0005_never", "CREATE TABLE never (id TEXT) STRICT;"});
  auto opened = open_with(path, some);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "no such table: nowhere");

  // Opening at 3 runs nothing past step 3, so a table half or never could only come from the
  // failed open.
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
  // The lead 'gone' does not exist, but the insert passes because enforcement is off while steps
  // run. The run r1 does exist, so s1 breaks one key and not two.
  some.push_back({"0004_dangling", R"sql(
INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
INSERT INTO scrapes (id, run_id, lead_id, source, started_at) VALUES ('s1', 'r1', 'gone', 'posts', 1);
)sql"});
  some.push_back({"0005_mended", "DELETE FROM scrapes WHERE lead_id = 'gone';"});
  auto opened = open_with(path, some);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_EQ(user_version(**opened), 5);
  // Step 5 deletes the scrape alone; the run that step 4 inserted shows that its other work was
  // kept.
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
  // A sound step after the faulty one: the error has to name step 5, not the last step that ran.
  some.push_back({"0006_later", "CREATE TABLE later (id TEXT) STRICT;"});
  auto opened = open_with(path, some);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "migration 5 left 1 broken foreign keys");
  EXPECT_EQ(opened.error().code, foreign_key_failure);

  auto database = testing::open_at(path, 4);
  ASSERT_TRUE(database);
  EXPECT_EQ(user_version(*database), 4);
  // One of the two names may exist, and it is fine: the real steps 1 to 4 make no such table, so
  // it can only have stayed from step 4 of the list above.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM sqlite_master WHERE name IN ('fine', 'later')"), "1");
  EXPECT_EQ(value(*database, "SELECT count(*) FROM runs"), "0");
}

TEST_F(DbFile, a_step_that_leaves_dangling_references_is_rolled_back) {
  std::vector<Step> some(steps().begin(), steps().begin() + 3);
  // The two scrapes differ in source because run, lead and source are unique together. Each one
  // misses its lead, which gives the 2 in the message.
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
  // The run was valid by itself, yet it goes too, since the whole step is undone.
  EXPECT_EQ(value(*database, "SELECT count(*) FROM runs"), "0");
}

// The rows of the monitor's tables, each table's in its own order.
std::vector<std::string> monitor_dump(Database& database) {
  std::vector<std::string> out;
  for (const auto* table : {"leads", "runs", "scrapes", "activities"}) {
    // The table's name heads its rows, so a row that moved to another table shows as a difference.
    out.push_back(table);
    for (auto& row : rows(database, std::string("SELECT * FROM ") + table + " ORDER BY id")) out.push_back(row);
  }
  return out;
}

// A file left at any earlier version, rows and all, ends with the schema of a new file, and with the
// rows that a file taken there from the first version in one go holds.
TEST_F(DbFile, every_earlier_version_upgrades_to_the_schema_of_a_new_file) {
  const std::string fresh = schema_dump(*open_fresh());
  // These rows fit the tables of version 1 and give later steps something to work on: step 4 finds
  // a2's picture for the lead, step 25 counts 3 likes, 1 comment and 0 shares on a1, and step 30
  // takes the headline Founder from a2.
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
  // Four table names and five rows: one lead, one run, one scrape and two activities. An empty
  // dump would make the comparisons below pass for nothing.
  ASSERT_EQ(straight.size(), 9u);
  // Stops at 57, as a file at 58 has no step left to run.
  for (int version = 1; version < int(steps().size()); ++version) {
    SCOPED_TRACE("from version " + std::to_string(version));
    const auto file = home.path() / ("at-" + std::to_string(version) + ".db");
    exec(*testing::open_at(file, 1), first_rows);
    // Splits the upgrade at this version, which changes the texts that steps spare. At 6, step 5
    // fills the pictures itself and step 7 only the author links; in one go step 7 fills both. The
    // rows must come out the same.
    ASSERT_TRUE(testing::open_at(file, version));
    auto opened = open(file);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(user_version(**opened), int(steps().size()));
    EXPECT_EQ(schema_dump(**opened), fresh);
    EXPECT_EQ(monitor_dump(**opened), straight);
  }
}

// The upgrade's own settings of the connection do not outlive it.
TEST_F(DbFile, the_upgrade_leaves_the_connection_as_it_found_it) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  // These values are SQLite's usual defaults. The open above ran every step on this same
  // connection, so a setting changed for the upgrade and not put back would show here.
  EXPECT_EQ(value(*database, "PRAGMA cache_size"), "-2000");
  EXPECT_EQ(value(*database, "PRAGMA temp_store"), "0");
  EXPECT_EQ(value(*database, "PRAGMA ignore_check_constraints"), "0");
  EXPECT_EQ(value(*database, "PRAGMA writable_schema"), "0");
  EXPECT_EQ(value(*database, "PRAGMA wal_autocheckpoint"), "1000");
  EXPECT_EQ(value(*database, "PRAGMA synchronous"), "2");
}

TEST_F(DbFile, refuses_a_file_that_is_not_a_database) {
  // The bytes carry no SQLite header. The file must not be empty, since an empty one would open as
  // a new database.
  std::ofstream(path) << std::string(4096, 'x');
  auto opened = open(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message, "file is not a database");
}

TEST_F(DbFile, settings_read_back_what_was_written_and_replace_on_a_second_write) {
  auto database = open_fresh();
  ASSERT_TRUE(database);
  // A key never written is a successful read without a value, which keeps it apart from a read
  // that failed.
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
  // The low byte of an extended SQLite code is the primary one: a failed CHECK is 275, and 275 &
  // 0xff is 19.
  EXPECT_EQ(refused.error().code & 0xff, 19);  // SQLITE_CONSTRAINT
  EXPECT_FALSE(read_setting(*database, SettingKey::run_budget)->has_value());
}

TEST(SettingKeys, every_key_is_allowed_by_the_table_in_code_order) {
  testing::TempHome home;
  auto opened = open(home.path() / "quorvel.db");
  ASSERT_TRUE(opened.ok());
  auto& database = **opened;
  // Listed in the order of the enum, because the loop compares each key's number with its index
  // here.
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
    // The loop also writes every key, and the table checks some values as well as the key:
    // run-budget takes 100 but refuses 1.50, as the test above shows.
    const std::string_view sample = key == SettingKey::model    ? "claude-haiku-5-5"
                                    : key == SettingKey::effort ? "max"
                                    : key == SettingKey::run_budget ? "100"
                                                                    : "";
    EXPECT_TRUE(write_setting(database, key, sample).ok()) << name;
  }
}

}  // namespace
}  // namespace quorvel::db
