/*
 * Checks how changed files are told apart as tests, how their placement into layers is judged, and
 * how the diff records look as JSON. The path test calls is_test alone. The placement tests pass
 * groups, layers and changed paths to check, first where it must accept and then where it must
 * refuse with an exact sentence. The record tests compare schemas with a golden text and read and
 * write records. The tests share the two small builders but no state.
 */
#include "core/diffs.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::diffs;
using quorvel::core::layers::Layer;

TEST(TestFiles, are_told_by_their_folders_and_names) {
  // RSpec's folder and Jasmine's suffix among the other tool chains' conventions.
  for (const char* path : {
           "src/__tests__/app.ts", "a/b/__snapshots__/view.tsx", "test/main.c", "pkg/tests/x.rs", "spec/a.rb",
           "web/src/Button.test.tsx", "web/src/Button.spec.ts", "server/handler_test.go", "Main/FooTest.java",
           "FooTests.java", "view.snap", "tools/test_parse.py", "test_.py", "deep/a/b/c/tests/d/e.txt",
       })
    EXPECT_TRUE(is_test(path)) << path;
  // Near misses: letter case counts in a folder's name (`Test/`), the folder must match as a whole
  // (`specs`, `testing`), and a bare `test` is a file rather than a folder. `parse_test.py` fails
  // although `handler_test.go` passes, so a suffix belongs to its language.
  for (const char* path : {
           "Test/main.c", "specs/a.rb", "testing/a.py", "latest.js", "test.py", "tests.py", "parse_test.py",
           "src/contest.ts", "Button.tests.tsx", "test", "tests", "src/test_helper.rb", "Testing.java",
       })
    EXPECT_FALSE(is_test(path)) << path;
}

// Ids and names differ on purpose, so a group that gives a name in place of an id can be caught.
std::vector<Layer> layers() { return {{"l1", "Schema", "SQL"}, {"l2", "Models", "Types"}}; }

// A layer of std::nullopt means Other.
Group group(std::optional<std::string> layer, std::vector<Placed> files) { return {std::move(layer), std::move(files)}; }

TEST(Placements, pass_when_every_file_that_is_no_test_stands_once) {
  // No group below places src/a.test.rs, and the check must still pass. The whys sit at the edges
  // too: one has spaces around it, one is exactly 200 characters long.
  std::vector<std::string> changed{"db/1.sql", "src/a.rs", "src/a.test.rs", "README.md"};
  // Whatever the order of the groups; an empty group passes too.
  auto r = check({group(std::nullopt, {{"README.md", "Says how to run it."}}), group("l2", {}),
                  group("l1", {{"db/1.sql", "  Adds the table.  "}, {"src/a.rs", std::string(200, 'x')}})},
                 layers(), changed);
  EXPECT_TRUE(r) << r.error().message;
  // In UTF-8 these 200 letters take 400 bytes, so passing shows that the limit counts characters,
  // not bytes.
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "é";
  EXPECT_TRUE(check({group("l1", {{"db/1.sql", accented}})}, layers(), {"db/1.sql"}));
  EXPECT_TRUE(check({}, {}, {}));
}

TEST(Placements, refuse_the_first_rule_broken_with_its_sentence) {
  std::vector<std::string> changed{"db/1.sql", "src/a.rs", "src/a.test.rs"};
  struct Case {
    std::vector<Group> groups;
    const char* sentence;
  };
  // Many cases break several rules at once, which pins the order of the checks. Where `db/1.sql`
  // is placed twice, `src/a.rs` also has no place, yet the sentence is about the duplicate. The
  // unplaced file is reported only in the last case, where nothing else is wrong.
  const std::vector<Case> cases = {
      {{group("Schema", {})}, "there is no layer Schema: place files in the diff's layers, by id, or in Other (null)"},
      {{group("l1", {}), group("l1", {})}, "the layer l1 has two groups: give each layer one, its files in order"},
      {{group(std::nullopt, {}), group(std::nullopt, {})},
       "the layer Other has two groups: give each layer one, its files in order"},
      // Layers are checked over every group before any file.
      {{group("l1", {{"nowhere.c", "x"}}), group("l9", {})},
       "there is no layer l9: place files in the diff's layers, by id, or in Other (null)"},
      {{group("l1", {{"nowhere.c", "x"}})}, "`nowhere.c` isn't one of the changed files"},
      {{group("l1", {{"src/a.test.rs", "x"}})}, "`src/a.test.rs` is a test: tests are set apart, never placed"},
      {{group("l1", {{"db/1.sql", "x"}}), group("l2", {{"db/1.sql", "y"}})}, "`db/1.sql` is placed twice"},
      {{group("l1", {{"db/1.sql", "   "}})},
       "the why of `db/1.sql` is one line of 1 to 200 characters, on why it changed"},
      {{group("l1", {{"db/1.sql", std::string(201, 'x')}})},
       "the why of `db/1.sql` is one line of 1 to 200 characters, on why it changed"},
      {{group("l1", {{"db/1.sql", "two\nlines"}})},
       "the why of `db/1.sql` is one line of 1 to 200 characters, on why it changed"},
      {{group("l1", {{"db/1.sql", "a\rb"}})},
       "the why of `db/1.sql` is one line of 1 to 200 characters, on why it changed"},
      {{group("l1", {{"db/1.sql", "x"}})}, "`src/a.rs` is placed in no layer"},
  };
  for (const auto& c : cases) {
    auto r = check(c.groups, layers(), changed);
    // Stops here on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(r) << c.sentence;
    EXPECT_EQ(r.error().message, c.sentence);
  }
  // With no changed files a placed path is still refused, and with no layers an id is.
  EXPECT_EQ(check({group("l1", {{"a.c", "x"}})}, layers(), {}).error().message, "`a.c` isn't one of the changed files");
  EXPECT_EQ(check({group("l1", {})}, {}, {}).error().message,
            "there is no layer l1: place files in the diff's layers, by id, or in Other (null)");
}

TEST(DiffRecords, pin_their_schemas) {
  // One object holds the schemas under their type names, so a change to any of these records shows
  // up in the same golden text.
  json::Value all = json::Value::object();
  all["File"] = json::schema_for<File>();
  all["Placed"] = json::schema_for<Placed>();
  all["Group"] = json::schema_for<Group>();
  all["Status"] = json::schema_for<Status>();
  all["Diff"] = json::schema_for<Diff>();
  all["Layer"] = json::schema_for<Layer>();
  all["Diffs"] = json::schema_for<Diffs>();
  all["Snapshot"] = json::schema_for<Snapshot>();
  all["PullFiles"] = json::schema_for<PullFiles>();
  all["Content"] = json::schema_for<Content>();
  all["Viewed"] = json::schema_for<Viewed>();
  quorvel::testing::expect_golden("packages/core/golden/diffs.schemas.json", all.dump(2) + "\n");
}

TEST(DiffRecords, read_a_waiting_diff_and_write_its_empty_members_as_null) {
  // Leaves out groups, leasedOn, heardAt, leaseUntil, error and supersededBy. They must read as
  // empty and come back as nulls, each at its own place among the members.
  constexpr std::string_view waiting =
      R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"waiting",)"
      R"("startedBy":"u1","attempts":0,"layers":[{"id":"l1","name":"Schema","description":"SQL"}],)"
      R"("files":3000,"truncated":true,"createdAt":1,"updatedAt":2})";
  auto diff = json::read<Diff>(waiting);
  ASSERT_TRUE(diff) << diff.error().message;
  EXPECT_FALSE(diff->groups || diff->leased_on || diff->heard_at || diff->error);
  EXPECT_EQ(json::write_text(*diff),
            R"({"id":"d1","repositoryId":"r1","number":7,"headSha":"h","baseSha":"b","status":"waiting",)"
            R"("startedBy":"u1","leasedOn":null,"heardAt":null,"leaseUntil":null,"attempts":0,)"
            R"("layers":[{"id":"l1","name":"Schema","description":"SQL"}],"groups":null,"files":3000,)"
            R"("truncated":true,"error":null,"supersededBy":null,"createdAt":1,"updatedAt":2})");
  auto value = json::Value::parse(waiting);
  value["status"] = "done";
  EXPECT_EQ(json::read<Diff>(value).error().message,
            "unknown variant `done`, expected one of `waiting`, `building`, `built`, `failed`, `superseded`");
  // Parsed afresh to drop the status `done`, so that the number is the only thing wrong.
  value = json::Value::parse(waiting);
  value["number"] = -1;
  EXPECT_EQ(json::read<Diff>(value).error().message, "invalid value: integer `-1`, expected u32");
  // A missing patch is written as null, while the given previous path is kept.
  auto file = json::read<File>(R"({"path":"a","status":"renamed","additions":1,"deletions":0,"previous":"b"})");
  ASSERT_TRUE(file);
  EXPECT_EQ(json::write_text(*file),
            R"({"path":"a","status":"renamed","additions":1,"deletions":0,"patch":null,"previous":"b"})");
}

}  // namespace
