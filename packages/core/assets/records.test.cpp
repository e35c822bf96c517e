/*
 * Checks the JSON of what is asked of the library and of its uploads. Schemas go to a golden file;
 * the other tests give short JSON texts to json::read, or write records built in place, and
 * compare the exact text or error. Together they fix the difference between a part left out and
 * one given as null, the refusal of unknown or repeated members, and the array form in which
 * records can also be read.
 */
#include <gtest/gtest.h>

#include "core/assets/change.hpp"
#include "core/assets/link.hpp"
#include "core/assets/uploads.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::assets;

TEST(AssetRequestRecords, pin_their_schemas) {
  json::Value schemas = json::Value::object();
  schemas["AssetFilter"] = json::schema_for<AssetFilter>();
  schemas["AssetChange"] = json::schema_for<AssetChange>();
  schemas["AssetLink"] = json::schema_for<AssetLink>();
  schemas["UploadOutcome"] = json::schema_for<UploadOutcome>();
  schemas["UploadProgress"] = json::schema_for<UploadProgress>();
  schemas["ChosenFile"] = json::schema_for<ChosenFile>();
  quorvel::testing::expect_golden("packages/core/golden/assets.requests.schemas.json", schemas.dump(2) + "\n");
}

// Each row is read and written again. A null note survives because Clearable tells null from left
// out, while a null name reads as absent and is dropped. An empty tagIds is still a part given,
// and the ids keep their order. Members come out in the order of describe(), not of the input:
// alt, purpose, name becomes name, purpose, alt.
TEST(AssetChange, sends_only_the_parts_given_in_their_order) {
  struct Row {
    const char* given;
    const char* sent;
  };
  for (auto [given, sent] : {
           Row{R"({})", R"({})"},
           Row{R"({"note":null})", R"({"note":null})"},
           Row{R"({"name":null})", R"({})"},
           Row{R"({"tagIds":[]})", R"({"tagIds":[]})"},
           Row{R"({"tagIds":["t-2","t-1"]})", R"({"tagIds":["t-2","t-1"]})"},
           Row{R"({"alt":"The team at the offsite","purpose":"design-system","name":"team.png"})",
               R"({"name":"team.png","purpose":"design-system","alt":"The team at the offsite"})"},
           Row{R"({"shipped":false,"alt":null})", R"({"shipped":false,"alt":null})"},
       }) {
    auto change = json::read<AssetChange>(given);
    ASSERT_TRUE(change) << given << ": " << change.error().message;
    // The text writer and the dump of a JSON value must agree to the letter, order of members
    // included.
    EXPECT_EQ(json::write_text(*change), sent) << given;
    EXPECT_EQ(json::write(*change).dump(), sent) << given;
  }
}

// An unknown member is refused because the record is closed(), and words and types are taken
// without conversion: `Content` is not `content`, nor is "yes" a boolean. The repeated note shows
// why the input is text, since a JSON object value holds one entry per key.
TEST(AssetChange, refuses_what_it_does_not_take) {
  struct Row {
    const char* given;
    const char* why;
  };
  for (auto [given, why] : {
           Row{R"({"tags":["t-1"]})",
               "unknown field `tags`, expected one of `name`, `purpose`, `shipped`, `note`, `alt`, `tagIds`"},
           Row{R"({"purpose":"Content"})",
               "unknown variant `Content`, expected one of `content`, `design-system`, `reference`"},
           Row{R"({"shipped":"yes"})", "invalid type: string \"yes\", expected a boolean"},
           Row{R"({"note":"a","note":"b"})", "duplicate field `note`"},
       }) {
    auto change = json::read<AssetChange>(given);
    ASSERT_FALSE(change) << given;
    EXPECT_EQ(change.error().message, why) << given;
  }
}

TEST(AssetFilter, reads_an_object_or_a_short_array_and_names_its_keys) {
  // Array elements fill the fields in described order: image is the kind, null leaves the purpose
  // unset, false is shipped. The fields after them take their defaults.
  auto filter = json::read<AssetFilter>(R"(["image",null,false])");
  ASSERT_TRUE(filter) << filter.error().message;
  EXPECT_EQ(filter->kind, Kind::image);
  // False is a condition of its own, not the same as an unset filter.
  EXPECT_EQ(filter->shipped, false);
  EXPECT_FALSE(filter->search);
  EXPECT_EQ(json::read<AssetFilter>(R"({"kinds":"image"})").error().message,
            "unknown field `kinds`, expected one of `kind`, `purpose`, `shipped`, `tag`, `search`");
  EXPECT_FALSE(json::read<AssetFilter>("null"));
  // Six elements are one more than the filter has fields, so even nulls are refused.
  EXPECT_FALSE(json::read<AssetFilter>(R"([null,null,null,null,null,null])"));
}

// The tag comes first and the alternative's members stand beside it. A failure sits one level
// deeper under its own tag, and an alternative without members leaves the tag alone.
TEST(UploadOutcome, is_written_with_its_kind_first) {
  EXPECT_EQ(json::write_text(UploadOutcome(Failed{Refused{"Choose the org you work in first."}})),
            R"({"outcome":"failed","failure":{"reason":"refused","message":"Choose the org you work in first."}})");
  EXPECT_EQ(json::write_text(UploadOutcome(Failed{Cancelled{}})), R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  EXPECT_EQ(json::write_text(UploadFailure(TooLarge{})), R"({"reason":"too-large"})");
  EXPECT_EQ(json::write_text(UploadProgress{"u-1", 262144, 614400}), R"({"upload":"u-1","sent":262144,"total":614400})");
}

TEST(UploadParts, read_their_answers_as_objects_or_pairs) {
  auto started = json::read<StartedUpload>(R"(["a-1","up-9"])");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->asset, "a-1");
  EXPECT_EQ(started->upload, "up-9");
  EXPECT_FALSE(json::read<StartedUpload>(R"({"asset":"a-1"})"));
  // A part number is 16 bits wide: 65535 is the last one read, and 65536 and -1 are refused rather
  // than wrapped. The extra size member is passed over, as SentPart is not closed().
  EXPECT_TRUE(json::read<SentPart>(R"({"part":65535,"etag":"e","size":3})"));
  EXPECT_FALSE(json::read<SentPart>(R"({"part":65536,"etag":"e"})"));
  EXPECT_FALSE(json::read<SentPart>(R"({"part":-1,"etag":"e"})"));
  EXPECT_EQ(json::write_text(NewUpload{"big.mov", "video/quicktime", 104857601, Purpose::content}),
            R"({"name":"big.mov","mime":"video/quicktime","bytes":104857601,"purpose":"content"})");
}

}  // namespace
