#pragma once
// How the strategy records' tests read: a record read from JSON text and from the same text parsed
// first must come out alike, written back in full, or refused with the same message.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace quorvel::core::strategy::reads {

// What a read gives, as one text: the record written back (compact), or the reader's message.
template <class T>
std::string outcome(const Result<T>& read) {
  return read ? json::write_text(*read) : read.error().message;
}

// Reads T both ways and expects them to agree; a text the strict parser refuses (a repeated key)
// has no parsed road, and its message is the text's.
template <class T>
std::string read_both(std::string_view text) {
  auto from_text = outcome(json::read<T>(text));
  if (auto value = json::parse_strict(text)) {
    EXPECT_EQ(outcome(json::read<T>(*value)), from_text) << text;
  }
  return from_text;
}

struct Case {
  std::string_view given;
  std::string_view gives;  // the written form, or the message of the refusal
};

template <class T, std::size_t N>
void expect_reads(const Case (&cases)[N]) {
  for (const auto& [given, gives] : cases) EXPECT_EQ(read_both<T>(given), gives) << given;
}

// A case of a table that mixes records (a document and its parts): the record that reads it.
struct MixedCase {
  std::string (*read)(std::string_view);  // read_both<T>
  std::string given;
  std::string gives;
};

template <std::size_t N>
void expect_reads(const MixedCase (&cases)[N]) {
  for (const auto& [read, given, gives] : cases) EXPECT_EQ(read(given), gives) << given;
}

// Pins a family's schemas and sample records, each an object by name, in
// packages/core/golden/strategy.<family>.schemas.json and strategy.<family>.records.json.
inline void expect_pinned(const std::string& family, const json::Value& schemas, const json::Value& records) {
  auto golden = "packages/core/golden/strategy." + family;
  quorvel::testing::expect_golden(golden + ".schemas.json", schemas.dump(2) + "\n");
  quorvel::testing::expect_golden(golden + ".records.json", records.dump(2) + "\n");
}

// Every property of the root and of each object definition carries a default and none is
// required, except the required ones named by definition.
inline void expect_defaults_everywhere(const json::Value& schema, const json::Value& required = json::Value::object()) {
  auto check = [&](const std::string& name, const json::Value& def) {
    if (!def.contains("properties")) return;
    EXPECT_EQ(def.value("additionalProperties", true), false) << name;
    auto wanted = required.value(name, json::Value::array());
    EXPECT_EQ(def.value("required", json::Value::array()), wanted) << name;
    for (const auto& [key, property] : def.at("properties").items()) {
      bool is_required = std::find(wanted.begin(), wanted.end(), key) != wanted.end();
      EXPECT_EQ(property.contains("default"), !is_required) << name << "." << key;
    }
  };
  check(schema.at("title").get<std::string>(), schema);
  auto defs = schema.value("$defs", json::Value::object());
  for (const auto& [name, def] : defs.items()) check(name, def);
}

}  // namespace quorvel::core::strategy::reads
