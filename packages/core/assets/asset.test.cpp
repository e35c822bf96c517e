/*
 * Pins how the library's records look in JSON and what reading them accepts. Schemas and one
 * written sample are compared with golden files, while the remaining tests read and write records
 * in place. Two of them write sample_asset() to a JSON value, alter or erase one member and read
 * it back, so a failure points at that member.
 */
#include "core/assets/asset.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::assets;

// The braces fill Asset by position, so the values must follow the order in which the struct
// declares its members. Every optional except source_url holds a value, and a change here also
// changes what the records golden file must contain.
Asset sample_asset() {
  return Asset{"a1",
               Kind::image,
               "team.png",
               "image/png",
               48213,
               Purpose::content,
               1792003600000,
               "The whole team at the spring offsite",
               "Twelve people around a long table",
               Source::upload,
               std::nullopt,
               {quorvel::core::ideas::ContentTag{"t1", "Hiring", 1791000000000}},
               Use::shipped,
               "u1",
               1792000000000,
               1792003600000};
}

TEST(AssetRecords, pin_their_schemas_and_json) {
  json::Value schemas = json::Value::object();
  schemas["Purpose"] = json::schema_for<Purpose>();
  schemas["Source"] = json::schema_for<Source>();
  schemas["Use"] = json::schema_for<Use>();
  schemas["Asset"] = json::schema_for<Asset>();
  // dump() ends without a newline, so one is added to match the golden text.
  quorvel::testing::expect_golden("packages/core/golden/assets.schemas.json", schemas.dump(2) + "\n");
  json::Value records = json::Value::object();
  records["Asset"] = json::write(sample_asset());
  quorvel::testing::expect_golden("packages/core/golden/assets.records.json", records.dump(2) + "\n");
}

// The inUse field is marked or_default() in Asset's description, so a record without it reads as
// an empty optional instead of failing.
TEST(AssetRecords, read_an_answer_of_an_older_server_without_in_use) {
  auto value = json::write(sample_asset());
  value.erase("inUse");
  auto asset = json::read<Asset>(value);
  ASSERT_TRUE(asset) << asset.error().message;
  EXPECT_FALSE(asset->in_use);
  EXPECT_EQ(json::write(*asset)["inUse"], nullptr);
}

TEST(AssetRecords, write_a_reference_without_tags_as_an_empty_list_and_nulls) {
  Asset reference{"a2", Kind::file, "brand.pdf", "application/pdf", 10, Purpose::reference, std::nullopt, std::nullopt,
                  std::nullopt, Source::url, "https://example.com/brand.pdf", {}, std::nullopt, "u1", 1, 2};
  // Comparing the whole text pins the order of the members too, along with null for each empty
  // optional and [] for no tags.
  EXPECT_EQ(json::write_text(reference),
            R"({"id":"a2","kind":"file","name":"brand.pdf","mime":"application/pdf","bytes":10,"purpose":"reference",)"
            R"("shippedAt":null,"note":null,"alt":null,"source":"url","sourceUrl":"https://example.com/brand.pdf",)"
            R"("tags":[],"inUse":null,"createdBy":"u1","createdAt":1,"updatedAt":2})");
  auto back = json::read<Asset>(json::write_text(reference));
  ASSERT_TRUE(back) << back.error().message;
  EXPECT_EQ(back->purpose, Purpose::reference);
  EXPECT_FALSE(back->shipped_at);
}

// The JSON words are matched exactly: `design_system` is the C++ enumerator, yet only
// `design-system` is read. One bad word refuses the whole asset, and the error lists the words
// allowed.
TEST(AssetRecords, refuse_a_word_outside_its_list_and_the_asset_with_it) {
  struct Row {
    const char* member;
    const char* word;
    const char* reason;
  };
  for (auto [member, word, reason] : {
           Row{"purpose", "brand", "unknown variant `brand`, expected one of `content`, `design-system`, `reference`"},
           Row{"purpose", "design_system",
               "unknown variant `design_system`, expected one of `content`, `design-system`, `reference`"},
           Row{"source", "link", "unknown variant `link`, expected one of `upload`, `url`, `ref`, `activity`"},
           Row{"inUse", "draft", "unknown variant `draft`, expected one of `shipped`, `post`, `ref`"},
           Row{"kind", "audio", "unknown variant `audio`, expected one of `image`, `video`, `file`"},
       }) {
    // Each row starts from a fresh copy, so an earlier row's bad word can't cause the error being
    // checked.
    auto value = json::write(sample_asset());
    value[member] = word;
    auto r = json::read<Asset>(value);
    ASSERT_FALSE(r) << member;
    EXPECT_EQ(r.error().message, reason);
  }
  // An empty list must still be written out: tags has no or_default(), so leaving the member out
  // is an error.
  auto value = json::write(sample_asset());
  value.erase("tags");
  EXPECT_EQ(json::read<Asset>(value).error().message, "missing field `tags`");
}

}  // namespace
