/*
 * Checks the knowledge records' JSON in both directions: their schemas against a golden file,
 * reads of server listings, and the exact text written back. Reading tolerates unknown keys and
 * absent optionals here, but refuses missing required keys, repeated keys and numbers out of
 * range.
 */
#include "core/knowledge.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::knowledge;

TEST(KnowledgeRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["KeptFile"] = json::schema_for<KeptFile>();
  all["Kept"] = json::schema_for<Kept>();
  all["Link"] = json::schema_for<Link>();
  all["Data"] = json::schema_for<Data>();
  all["File"] = json::schema_for<File>();
  all["Folder"] = json::schema_for<Folder>();
  all["View"] = json::schema_for<View>();
  quorvel::testing::expect_golden("packages/core/golden/knowledge.schemas.json", all.dump(2) + "\n");
}

TEST(KnowledgeRecords, read_a_link_without_title_and_write_it_with_null) {
  // The unknown key extra is skipped because KeptFile is not closed, and the absent title reads as
  // nullopt.
  auto kept = json::read<Kept>(
      R"({"files":[{"name":"cv.pdf","bytes":12,"updatedAt":5,"extra":1}],)"
      R"("links":[{"id":"l1","url":"https://a.b/","file":"l1.md","fetchedAt":2,"createdAt":1}]})");
  ASSERT_TRUE(kept) << kept.error().message;
  ASSERT_EQ(kept->links.size(), 1u);
  EXPECT_EQ(kept->links[0].title, std::nullopt);
  EXPECT_EQ(kept->files[0], (KeptFile{"cv.pdf", 12, 5}));
  // Keys come out in the order describe lists them, and an empty optional is written as null
  // rather than left out.
  EXPECT_EQ(json::write(kept->links[0]).dump(),
            R"({"id":"l1","url":"https://a.b/","title":null,"file":"l1.md","fetchedAt":2,"createdAt":1})");

  View view{std::nullopt, {Folder{"/home/ada/Notes", false, 0}}, {File{"cv.pdf", 12}}, {}};
  EXPECT_EQ(json::write(view).dump(),
            R"({"instructions":null,"folders":[{"path":"/home/ada/Notes","found":false,"files":0}],)"
            R"("files":[{"name":"cv.pdf","size":12}],"links":[]})");
}

TEST(KnowledgeRecords, refuse_a_listing_with_a_key_missing_repeated_or_mistyped) {
  // The second text fails because -1 does not fit the unsigned bytes, the third because name comes
  // twice, the last because a missing links key does not count as an empty list.
  for (const char* text : {
           R"({"files":[],"links":[{"id":"l1","url":"u","fetchedAt":2,"createdAt":1}]})",  // no file
           R"({"files":[{"name":"a.md","bytes":-1,"updatedAt":5}],"links":[]})",
           R"({"files":[{"name":"a.md","name":"b.md","bytes":1,"updatedAt":5}],"links":[]})",
           R"({"files":[]})",
       }) {
    EXPECT_FALSE(json::read<Kept>(text)) << text;
  }
}

}  // namespace
