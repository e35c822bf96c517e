/*
 * Checks the reads behind the move by seeding a temporary SQLite file, reading it back through
 * open_copy and LocalTables, and comparing keys, records and error texts. One fixture uses the
 * migrated schema and seeds rows through a writable connection; the other creates looser tables by
 * hand so that it can store values the reader must refuse or repair. Records are often compared by
 * their dump, and ordered_json keeps insertion order, so such a check covers names, order and
 * value types together. Rows have to be seeded before the page that reads them, and knowledge
 * files are written below the same temporary home as the database.
 */
#include "move/local_tables.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "storage/db.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"
#include "support/db_files.hpp"
#include "support/temp_home.hpp"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Creates the missing parent folders first, because an ofstream does not make them and the fixture
// starts without a knowledge folder. The stream is a temporary, so it is flushed and closed at the
// end of the statement and the file is complete before a test reads it.
void write_file(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<std::string> keys_of(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.key);
  return out;
}

// A database built by the real migrations, read through a read-only connection as the move does.
class LocalTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open(db_path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    live = std::move(opened).value();
  }

  // Opens the read-only copy on the first call and keeps it in source, so later calls share one
  // connection. The returned object holds a reference to the fixture's source and must not outlive
  // it. The check inside is an EXPECT because ASSERT macros return without a value and do not
  // compile in a function that returns one.
  LocalTables tables() {
    if (!source.copy) {
      auto copy = open_copy(db_path.string());
      EXPECT_TRUE(copy.ok());
      source.copy = std::move(copy).value();
    }
    return LocalTables(source);
  }

  // Writes through the live connection, since the copy the tables are read from is read-only.
  void seed(std::string_view sql) { testing::exec(*live, sql); }

  // home has to stay first: db_path and source take their paths from it during initialisation.
  // Destruction runs the other way, so both database pointers are released before home goes.
  testing::TempHome home;
  fs::path db_path = home.path() / "quorvel.db";
  std::shared_ptr<db::Database> live;
  MoveSource source{home.path() / "knowledge", nullptr};
};

TEST_F(LocalTablesTest, every_column_of_every_local_table_is_carried) {
  // Stops one short of table_kind_count, so the highest code is not looked up as a table. The
  // files kind is read from a folder and has no columns to compare.
  for (std::size_t code = 0; code + 1 < table_kind_count; ++code) {
    auto kind = table_kind_at(code);
    auto columns = testing::rows(*live, "SELECT name FROM pragma_table_info('" + std::string(local_table(kind)) + "')");
    auto carried = record_columns(kind);
    // Sorting both lists compares which columns exist, not their order; the dumps in later tests
    // pin the order. A column that a migration adds and record_columns does not list fails here,
    // under its table's name.
    std::sort(columns.begin(), columns.end());
    std::sort(carried.begin(), carried.end());
    EXPECT_EQ(carried, columns) << local_table(kind);
  }
  EXPECT_EQ(wire_name(TableKind::files), "files");
  EXPECT_EQ(rows_per_batch(TableKind::leads), 500u);
  EXPECT_EQ(rows_per_batch(TableKind::activities), 100u);
  EXPECT_EQ(rows_per_batch(TableKind::links), 5u);
  EXPECT_EQ(rows_per_batch(TableKind::files), 5u);
}

TEST_F(LocalTablesTest, pages_by_key_in_byte_order) {
  // The ids are padded to four digits so that byte order equals numeric order: without padding,
  // l10 would sort before l2. With 1001 rows and a limit of 500, the pages hold 500, 500 and 1
  // rows, and a fourth, empty page ends the loop.
  seed(R"sql(
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1001)
    INSERT INTO leads (id, linkedin_url, created_at) SELECT printf('l%04d', i), 'https://www.linkedin.com/in/p' || i, i FROM n;
  )sql");
  auto t = tables();
  EXPECT_EQ(t.count(TableKind::leads).value(), 1001u);
  std::vector<std::size_t> sizes;
  // Starts empty, which sorts before any non-empty key, so the first page begins at the first row.
  std::string after;
  for (;;) {
    auto page = t.rows_after(TableKind::leads, after, 500);
    ASSERT_TRUE(page.ok()) << page.error().message;
    if (page->empty()) break;
    // The cursor is exclusive. A page that began at the cursor itself would carry the previous
    // page's last row twice.
    EXPECT_GT(page->front().key, after);
    sizes.push_back(page->size());
    after = page->back().key;
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 1}));
  EXPECT_EQ(after, "l1001");
  // The limit is an upper bound: 1000 are asked for, and the three keys after l0998 come back
  // without an error.
  EXPECT_EQ(t.keys_after(TableKind::leads, "l0998", 1000).value(),
            (std::vector<std::string>{"l0999", "l1000", "l1001"}));

  // Inserted out of order to show that the read does the sorting. Byte order puts B (0x42) before
  // a (0x61) and a prefix before the longer key, giving B, a, ab, abc; a collation that ignores
  // case would put B last.
  seed(R"sql(
    INSERT INTO blocklist (id, linkedin_url, created_at) VALUES
      ('abc', 'https://www.linkedin.com/in/x1', 1), ('ab', 'https://www.linkedin.com/in/x2', 1),
      ('B', 'https://www.linkedin.com/in/x3', 1), ('a', 'https://www.linkedin.com/in/x4', 1);
  )sql");
  // Replaces the cached connection, so the reads below go through one opened after the insert.
  // tables() would otherwise hand back the earlier one.
  auto fresh = open_copy(db_path.string());
  source.copy = std::move(fresh).value();
  EXPECT_EQ(tables().keys_after(TableKind::blocklist, "", 10).value(),
            (std::vector<std::string>{"B", "a", "ab", "abc"}));
  EXPECT_EQ(tables().keys_after(TableKind::blocklist, "ab", 10).value(), (std::vector<std::string>{"abc"}));
  EXPECT_TRUE(tables().rows_after(TableKind::tags, "", 500).value().empty());
  EXPECT_EQ(tables().count(TableKind::tags).value(), 0u);
}

TEST_F(LocalTablesTest, writes_every_key_of_a_record_in_its_order) {
  // Text that does not parse can only be in a damaged file: the checks are set aside to write it.
  seed(R"sql(
    PRAGMA ignore_check_constraints = 1;
    INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1', 'https://www.linkedin.com/in/a', 5);
    INSERT INTO runs (id, "trigger", slot, status, planned, planned_tiers, started_at, finished_at) VALUES
      ('r1', 'manual', NULL, 'running', 3, '{"fresh": 1, "active": 2}', 10, NULL),
      ('r2', 'scheduled', '2026-10-10T08:00', 'partial', NULL, 'not json', 10, 20);
    INSERT INTO scrapes (id, run_id, lead_id, source, status, cost_usd, tier, started_at, finished_at, error)
      VALUES ('s1', 'r2', 'l1', 'posts', 'failed', 2, NULL, 10, 11, 'gone');
    INSERT INTO tags (id, name, description, priority, created_at, updated_at) VALUES
      ('t1', 'AI', 'about AI', 0, 1, 2), ('t2', 'Ops', 'about ops', NULL, 1, 2);
    INSERT INTO researches (id, profile_url, details, posts, comments, returned, cost_usd, created_at) VALUES
      ('x1', 'https://www.linkedin.com/in/a', 1, 5, 0, 4, NULL, 7), ('x2', 'https://www.linkedin.com/in/b', 0, 0, 0, 0, 0.25, 7);
  )sql");
  auto t = tables();
  auto leads = t.rows_after(TableKind::leads, "", 10).value();
  ASSERT_EQ(leads.size(), 1u);
  EXPECT_EQ(leads[0].record.dump(),
            R"({"id":"l1","linkedinUrl":"https://www.linkedin.com/in/a","name":null,"pictureUrl":null,"headline":null,)"
            R"("location":null,"lookedUpAt":null,"createdAt":5,"removedAt":null})");
  auto runs = t.rows_after(TableKind::runs, "", 10).value();
  ASSERT_EQ(runs.size(), 2u);
  // planned_tiers is stored as text with spaces and appears here as a nested object without them,
  // so it was parsed and not copied as a string. Columns that are NULL still appear as keys with
  // null.
  EXPECT_EQ(runs[0].record.dump(),
            R"({"id":"r1","trigger":"manual","slot":null,"status":"running","planned":3,)"
            R"("plannedTiers":{"fresh":1,"active":2},"startedAt":10,"finishedAt":null})");
  // Text that does not parse becomes null and the rest of the row is still carried, as the status
  // on the next line shows.
  EXPECT_TRUE(runs[1].record["plannedTiers"].is_null());
  EXPECT_EQ(runs[1].record["status"], "partial");
  auto scrape = t.rows_after(TableKind::scrapes, "", 10).value().at(0).record;
  // The cost was inserted as the integer 2. It must come out as a float, so that it is written as
  // 2.0 and the field keeps one number type whatever the amount.
  EXPECT_TRUE(scrape["costUsd"].is_number_float());
  EXPECT_EQ(scrape["costUsd"].dump(), "2.0");
  EXPECT_TRUE(scrape["tier"].is_null());
  auto tags = t.rows_after(TableKind::tags, "", 10).value();
  // A priority of 0 and a missing priority are different values, so zero must not be turned into
  // null.
  EXPECT_EQ(tags[0].record["priority"].dump(), "0");
  EXPECT_TRUE(tags[1].record["priority"].is_null());
  auto researches = t.rows_after(TableKind::researches, "", 10).value();
  // details is stored as 1 or 0 and has to reach the record as a JSON boolean, not a number.
  EXPECT_EQ(researches[0].record["details"], true);
  EXPECT_EQ(researches[1].record["details"], false);
  EXPECT_TRUE(researches[0].record["costUsd"].is_null());
}

TEST_F(LocalTablesTest, finds_rows_by_keys_that_json_must_escape) {
  seed(R"sql(
    INSERT INTO blocklist (id, linkedin_url, created_at) VALUES
      ('q"1', 'https://www.linkedin.com/in/x1', 1), ('b\2', 'https://www.linkedin.com/in/x2', 1),
      ('plain', 'https://www.linkedin.com/in/x3', 1);
  )sql");
  // The list has a repeated key, an unknown key and an order that is not key order. Two rows come
  // back: the repeat adds no second row, nobody is skipped, and b\2 precedes q"1. The backslash in
  // the SQL is a single literal character, because SQLite strings have no backslash escapes.
  auto rows = tables().rows_with_keys(TableKind::blocklist, {"q\"1", "nobody", "b\\2", "q\"1"});
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  EXPECT_EQ(keys_of(*rows), (std::vector<std::string>{"b\\2", "q\"1"}));
}

TEST_F(LocalTablesTest, keys_activity_tags_by_activity_and_tag_and_transcripts_by_proposal) {
  seed(R"sql(
    INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1', 'https://www.linkedin.com/in/a', 5);
    INSERT INTO runs (id, "trigger", status, started_at) VALUES ('r1', 'manual', 'running', 1);
    INSERT INTO scrapes (id, run_id, lead_id, source, status, started_at) VALUES ('s1', 'r1', 'l1', 'posts', 'running', 1);
    INSERT INTO activities (id, lead_id, scrape_id, kind, external_id, url, raw, created_at)
      VALUES ('a1', 'l1', 's1', 'post', 'e1', 'https://x', '{"k":[1]}', 1),
             ('a2', 'l1', 's1', 'post', 'e2', 'https://y', '{}', 1);
    INSERT INTO tags (id, name, description, created_at, updated_at) VALUES ('t1', 'A', 'a', 1, 1), ('t2', 'B', 'b', 1, 1);
    INSERT INTO activity_tags (activity_id, tag_id) VALUES ('a2', 't1'), ('a1', 't2'), ('a1', 't1');
  )sql");
  auto t = tables();
  // This table's key joins both ids with a colon. Paging after a1:t1 must continue with a1's
  // remaining tag before moving on to a2, so the comparison has to use the pair; comparing the
  // activity id alone would lose a1:t2. The joined form is also what rows_with_keys takes.
  auto pairs = t.rows_after(TableKind::activity_tags, "a1:t1", 10);
  ASSERT_TRUE(pairs.ok()) << pairs.error().message;
  EXPECT_EQ(keys_of(*pairs), (std::vector<std::string>{"a1:t2", "a2:t1"}));
  EXPECT_EQ(pairs->front().record.dump(), R"({"activityId":"a1","tagId":"t2"})");
  EXPECT_EQ(keys_of(t.rows_with_keys(TableKind::activity_tags, {"a2:t1"}).value()), (std::vector<std::string>{"a2:t1"}));
  auto activity = t.rows_after(TableKind::activities, "", 1).value().at(0).record;
  EXPECT_EQ(activity["raw"].dump(), R"({"k":[1]})");
  EXPECT_TRUE(activity["countedAt"].is_null());
  // Counts the record's keys, so a field that is added or dropped has to be reflected here.
  EXPECT_EQ(activity.size(), 31u);
}

TEST_F(LocalTablesTest, carries_images_as_base64_and_links_with_their_saved_page) {
  seed(R"sql(
    INSERT INTO chats (id, title, session_id, created_at, updated_at) VALUES ('c1', NULL, NULL, 1, 1);
    INSERT INTO messages (id, chat_id, role, text, created_at) VALUES ('m1', 'c1', 'user', 'hi', 1);
    INSERT INTO message_images (id, message_id, position, media_type, data) VALUES
      ('i1', 'm1', 0, 'image/png', x'FF'), ('i2', 'm1', 1, 'image/png', x'000102FE');
    INSERT INTO links (id, url, title, file, fetched_at, created_at) VALUES
      ('k1', 'https://a', 'A', 'k1.md', 1, 2), ('k2', 'https://b', NULL, 'k2.md', 1, 2),
      ('k3', 'https://c', NULL, '../secret.md', 1, 2), ('k4', 'https://d', NULL, '.hidden', 1, 2);
  )sql");
  // k1 has a readable page, and k2 has no file at all. The names of k3 and k4 lead to files that
  // do exist, so their null data shows that the names were refused and not merely that nothing was
  // found.
  write_file(source.knowledge / "links" / "k1.md", "abc");
  write_file(source.knowledge / "secret.md", "must not be read");
  write_file(source.knowledge / "links" / ".hidden", "must not be read");
  auto t = tables();
  auto images = t.rows_after(TableKind::message_images, "", 10).value();
  // The single byte FF encodes to /w==, which fixes the standard alphabet and the padding. The
  // second image begins with a zero byte and contains FE, so its data must be read by length as a
  // blob; reading it as a C string would stop at once.
  EXPECT_EQ(images[0].record["data"], "/w==");
  EXPECT_EQ(images[1].record["data"], "AAEC/g==");
  auto chat = t.rows_after(TableKind::chats, "", 10).value().at(0).record;
  EXPECT_EQ(chat.dump(), R"({"id":"c1","title":null,"sessionId":null,"createdAt":1,"updatedAt":1})");
  auto links = t.rows_after(TableKind::links, "", 5).value();
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[0].record.dump(),
            R"({"id":"k1","url":"https://a","title":"A","file":"k1.md","fetchedAt":1,"createdAt":2,"data":"YWJj"})");
  // A link without a usable page is still carried: data stays in the record as null, so the field
  // count is the same seven as for k1.
  for (std::size_t k = 1; k < 4; ++k) {
    EXPECT_TRUE(links[k].record["data"].is_null()) << links[k].key;
    EXPECT_EQ(links[k].record.size(), 7u);
  }
}

// A folder where the saved page should be is no page, not an empty one.
TEST_F(LocalTablesTest, carries_a_saved_page_that_is_a_folder_as_null) {
  seed(R"sql(
    INSERT INTO links (id, url, title, file, fetched_at, created_at) VALUES ('k1', 'https://a', NULL, 'k1.md', 1, 2);
  )sql");
  fs::create_directories(source.knowledge / "links" / "k1.md");
  auto links = tables().rows_after(TableKind::links, "", 5).value();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_TRUE(links[0].record["data"].is_null()) << links[0].record.dump();
}

TEST_F(LocalTablesTest, lists_only_plain_regular_knowledge_files) {
  auto t = tables();
  EXPECT_EQ(t.count(TableKind::files).value(), 0u);  // no "files" folder at all
  EXPECT_TRUE(t.rows_after(TableKind::files, "", 5).value().empty());
  auto files = source.knowledge / "files";
  write_file(files / "b.txt", "bee");
  write_file(files / "A.pdf", "ay");
  write_file(files / ".secret", "x");
  fs::create_directories(files / "folder");
  // The link points to a regular file in the same folder and is still left out of the list, so the
  // entry itself must be examined without following it.
  fs::create_symlink(files / "b.txt", files / "link.txt");
  EXPECT_EQ(move::list_files(source.knowledge).value(), (std::vector<std::string>{"A.pdf", "b.txt"}));
  auto rows = t.rows_after(TableKind::files, "A.pdf", 5).value();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].record.dump(), R"({"name":"b.txt","data":"YmVl"})");
  // The two calls treat a missing file differently. rows_with_keys leaves out gone, while
  // read_files fails the whole call and names gone.txt, even though A.pdf before it can be read.
  EXPECT_EQ(keys_of(t.rows_with_keys(TableKind::files, {"b.txt", "gone"}).value()), (std::vector<std::string>{"b.txt"}));
  auto vanished = move::read_files(source.knowledge, {"A.pdf", "gone.txt"});
  ASSERT_FALSE(vanished.ok());
  EXPECT_NE(vanished.error().message.find("gone.txt"), std::string::npos);
}

// A damaged copy: the same table names without the checks the migrations put on them.
class DamagedCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = db::Connection::open(path);
    ASSERT_TRUE(c.ok());
    // linkedin_url is declared without a type on purpose of the cases below: SQLite then stores
    // the number 7 as an integer, while a TEXT column would convert it to the string 7. tags lacks
    // description so that a missing column can be reported too.
    auto made = c->exec(R"sql(
      CREATE TABLE leads (id TEXT PRIMARY KEY, linkedin_url, name TEXT, picture_url TEXT, headline TEXT,
                          location TEXT, looked_up_at INTEGER, created_at INTEGER, removed_at INTEGER);
      CREATE TABLE runs (id TEXT PRIMARY KEY, "trigger" TEXT, slot TEXT, status TEXT, planned INTEGER,
                         planned_tiers TEXT, started_at INTEGER, finished_at INTEGER);
      CREATE TABLE proposals (id TEXT, activity_id TEXT, kind TEXT, status TEXT, error TEXT, suggested_reaction TEXT,
                              suggested_action TEXT, suggestion_reason TEXT, created_at INTEGER, updated_at INTEGER);
      CREATE TABLE messages (id TEXT, chat_id TEXT, role TEXT, text TEXT, tool_input TEXT, tool_status TEXT,
                             tool_output TEXT, proposal_id TEXT, page_title TEXT, page_url TEXT, created_at INTEGER);
      CREATE TABLE refs (id TEXT, urn TEXT, url TEXT, author_name TEXT, author_url TEXT, author_picture_url TEXT,
                         author_headline TEXT, context TEXT, text TEXT, media TEXT, reactions INTEGER,
                         comments INTEGER, reposts INTEGER, posted_at INTEGER, precision INTEGER, page_url TEXT,
                         note TEXT, created_at INTEGER, updated_at INTEGER);
      CREATE TABLE tags (id TEXT, name TEXT, created_at INTEGER);
    )sql");
    ASSERT_TRUE(made.ok()) << made.error().message;
    connection = std::move(c).value();
  }

  // Opens its own copy on each call, so it reads the rows inserted just before. A read that
  // succeeds gives an empty string, which matches none of the expected messages and so fails the
  // case. source is a named local because LocalTables only refers to it.
  std::string first_error(TableKind kind) {
    auto copy = open_copy(path.string());
    MoveSource source{home.path() / "knowledge", std::move(copy).value()};
    auto rows = LocalTables(source).rows_after(kind, "", 10);
    return rows.ok() ? "" : rows.error().message;
  }
  // Returns a null value when the read fails or finds no row. Indexing that by name gives null
  // again instead of throwing, so the test goes on to report its mismatches.
  Json first_record(TableKind kind) {
    auto copy = open_copy(path.string());
    MoveSource source{home.path() / "knowledge", std::move(copy).value()};
    auto rows = LocalTables(source).rows_after(kind, "", 10);
    EXPECT_TRUE(rows.ok()) << rows.error().message;
    return rows.ok() && !rows->empty() ? rows->front().record : Json();
  }

  testing::TempHome home;
  fs::path path = home.path() / "damaged.db";
  db::Connection connection;
};

TEST_F(DamagedCopy, names_the_column_a_row_cannot_be_read_from) {
  struct Case {
    std::string_view insert;
    TableKind kind;
    std::string_view error;
  };
  // The index in a message counts table columns from one: trigger is the second column of runs and
  // is reported as 2. A word outside the accepted set is reported as a wrong Text type although
  // its storage type is right, and matching is case-sensitive, so Manual is refused where manual
  // passes. A column the table lacks has its own wording.
  const Case cases[] = {
      {"INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1', NULL, 1)", TableKind::leads,
       "Invalid column type Null at index: 2, name: linkedin_url"},
      {"INSERT INTO leads (id, linkedin_url, created_at) VALUES ('l1', 7, 1)", TableKind::leads,
       "Invalid column type Integer at index: 2, name: linkedin_url"},
      {"INSERT INTO runs (id, \"trigger\", status, started_at) VALUES ('r1', 'manual', 'finished', 1)", TableKind::runs,
       "Invalid column type Text at index: 4, name: status"},
      {"INSERT INTO runs (id, \"trigger\", status, started_at) VALUES ('r1', 'Manual', 'running', 1)", TableKind::runs,
       "Invalid column type Text at index: 2, name: trigger"},
      {"INSERT INTO proposals VALUES ('p1', 'a1', 'comment', 'proposed', NULL, NULL, NULL, NULL, 1, 1)",
       TableKind::proposals, "Invalid column type Text at index: 4, name: status"},
      {"INSERT INTO messages (id, chat_id, role, text, created_at) VALUES ('m1', 'c1', 'system', 'x', 1)",
       TableKind::messages, "Invalid column type Text at index: 3, name: role"},
      {"INSERT INTO tags VALUES ('t1', 'x', 1)", TableKind::tags, "Invalid column name: description"},
  };
  for (const auto& c : cases) {
    // Cases reuse ids such as l1 and r1, so a row left from the case before would break the next
    // insert on the primary key or be read in place of the new one.
    ASSERT_TRUE(connection.exec("DELETE FROM leads; DELETE FROM runs; DELETE FROM proposals; DELETE FROM messages; "
                                "DELETE FROM tags")
                    .ok());
    ASSERT_TRUE(connection.exec(c.insert).ok()) << c.insert;
    EXPECT_EQ(first_error(c.kind), c.error) << c.insert;
  }
}

TEST_F(DamagedCopy, carries_text_that_is_not_utf8_with_replacements_and_warns_naming_the_row) {
  // Has to be in place before the reads, because their warnings are fetched back through
  // logs::installed() below.
  logs::Scope log(home.path());
  // CAST from a blob keeps the bytes unchecked, which is how invalid UTF-8 gets into a text
  // column. 61FF62E282 is a, a stray FF, b, and a three-byte sequence cut after two bytes; C3A9 is
  // a valid é and must pass unchanged.
  ASSERT_TRUE(connection.exec(R"sql(
    INSERT INTO leads (id, linkedin_url, name, created_at)
      VALUES ('l1', CAST(x'61FF62E282' AS TEXT), CAST(x'C3A9' AS TEXT), 1);
    INSERT INTO messages (id, chat_id, role, text, tool_input, created_at)
      VALUES ('m1', 'c1', 'tool', CAST(x'C0AF' AS TEXT), CAST(x'7B2271223A2280227D' AS TEXT), 1);
  )sql").ok());
  auto lead = first_record(TableKind::leads);
  EXPECT_EQ(lead["linkedinUrl"], "a\uFFFDb\uFFFD");  // each invalid sequence, a truncated one too
  EXPECT_EQ(lead["name"], "\u00E9");
  auto message = first_record(TableKind::messages);
  // C0 and AF are each invalid on their own and give two replacements, whereas the cut sequence E2
  // 82 above gives one.
  EXPECT_EQ(message["text"], "\uFFFD\uFFFD");
  // The stored JSON has the byte 80 inside its string. The replacement has to come before parsing,
  // since the parser rejects invalid UTF-8 and the value would not arrive as an object.
  EXPECT_EQ(message["toolInput"].dump(), "{\"q\":\"\uFFFD\"}");

  auto entries = logs::read(*logs::installed());
  ASSERT_TRUE(entries.ok());
  std::vector<Json> warnings;
  for (const auto& e : *entries)
    if (e.level == logs::Level::warn) warnings.push_back(e.context);
  // One warning per damaged row, not per column: the message row lists both of its columns in a
  // single entry. The valid name column of l1 is not listed.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].dump(), R"({"table":"leads","key":"l1","columns":["linkedin_url"]})");
  EXPECT_EQ(warnings[1].dump(), R"({"table":"messages","key":"m1","columns":["text","tool_input"]})");
  // The safety copy keeps what it held.
  auto stmt = connection.prepare("SELECT hex(linkedin_url) FROM leads").value();
  ASSERT_TRUE(stmt.step().value());
  EXPECT_EQ(stmt.text(0), "61FF62E282");
}

TEST_F(DamagedCopy, carries_what_the_vocabulary_allows_beyond_the_table_checks) {
  ASSERT_TRUE(connection.exec(R"sql(
    INSERT INTO proposals VALUES ('p1', 'a1', 'reply', 'cancelled', NULL, NULL, NULL, NULL, 1, 1);
    INSERT INTO messages (id, chat_id, role, text, tool_input, tool_status, tool_output, created_at)
      VALUES ('m1', 'c1', 'tool', 'search', '{"q":1}', 'done', '{"found":[]}', 1);
    INSERT INTO refs (id, urn, url, media, page_url, created_at, updated_at)
      VALUES ('f1', 'urn:li:activity:1', 'https://p', NULL, 'https://p', 1, 1);
  )sql").ok());
  auto proposal = first_record(TableKind::proposals);
  EXPECT_EQ(proposal["status"], "cancelled");
  EXPECT_TRUE(proposal["suggestedReaction"].is_null());
  auto message = first_record(TableKind::messages);
  // tool_input is parsed into an object, while tool_output stays a string even when it happens to
  // hold valid JSON.
  EXPECT_EQ(message["toolInput"].dump(), R"({"q":1})");
  EXPECT_EQ(message["toolOutput"], R"({"found":[]})");
  // A NULL media column becomes an empty array, unlike the other nullable columns checked here,
  // which become null.
  EXPECT_EQ(first_record(TableKind::refs)["media"].dump(), "[]");
}

}  // namespace
}  // namespace quorvel
