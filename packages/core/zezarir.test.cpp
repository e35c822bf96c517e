/*
 * Pins the JSON of the key records: their schemas against a golden file, then what reading accepts
 * and what writing gives back. One sample key serves the tests of ZezarirKey and AddedKey, and a
 * table covers KeyChange, whose unset parts are left out where ZezarirKey writes null.
 */
#include "core/zezarir.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::zezarir;

TEST(ZezarirRecords, pin_the_schemas_of_keys) {
  json::Value all = json::Value::object();
  all["KeyStatus"] = json::schema_for<KeyStatus>();
  all["ZezarirKey"] = json::schema_for<ZezarirKey>();
  all["KeyList"] = json::schema_for<KeyList>();
  all["AddedKey"] = json::schema_for<AddedKey>();
  all["KeyChange"] = json::schema_for<KeyChange>();
  quorvel::testing::expect_golden("packages/core/golden/zezarir.keys.schemas.json", all.dump(2) + "\n");
}

// Leaves out syncedAt and adds a value member that the record does not name, so one text shows
// both the null filled in and the stranger dropped.
constexpr std::string_view key = R"({"id":"k1","name":"Agency","hint":"zk_live_4f2a…9c","publishes":true,)"
                                 R"("status":"working","createdBy":"u1","createdAt":1,"updatedAt":2,"value":"secret"})";

TEST(ZezarirRecords, read_a_key_without_its_sync_and_write_it_null_without_foreign_members) {
  auto read = json::read<ZezarirKey>(key);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(json::write_text(*read),
            R"({"id":"k1","name":"Agency","hint":"zk_live_4f2a…9c","publishes":true,"status":"working",)"
            R"("syncedAt":null,"createdBy":"u1","createdAt":1,"updatedAt":2})");
  auto refused = json::Value::parse(key);
  refused["status"] = "expired";
  EXPECT_FALSE(json::read<ZezarirKey>(refused));
  // The list of keys with the same value may be empty but not missing, so these two texts differ
  // in that alone.
  EXPECT_FALSE(json::read<AddedKey>(R"({"key":)" + std::string(key) + "}"));
  EXPECT_TRUE(json::read<AddedKey>(R"({"key":)" + std::string(key) + R"(,"sameAs":[]})"));
}

TEST(ZezarirRecords, write_only_the_set_parts_of_a_key_change) {
  struct Row {
    std::string_view read;
    std::string_view written;  // empty: refused
  };
  // A null part reads as unset and vanishes on writing, while false is a set value and stays.
  // Parts come out as name, key, publishes, whatever order they came in.
  for (auto [read, written] : {
           Row{"{}", "{}"},
           Row{R"({"name":null,"key":null,"publishes":null})", "{}"},
           Row{R"({"publishes":false})", R"({"publishes":false})"},
           Row{R"({"publishes":true,"key":"k","name":" A "})", R"({"name":" A ","key":"k","publishes":true})"},
           Row{R"({"hint":"x"})", ""},
           Row{R"({"name":"a","name":"b"})", ""},
       }) {
    auto change = json::read<KeyChange>(read);
    ASSERT_EQ(change.ok(), !written.empty()) << read;
    if (change) {
      EXPECT_EQ(json::write_text(*change), written);
    }
  }
}

}  // namespace
