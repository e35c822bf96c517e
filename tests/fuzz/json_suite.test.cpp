// JSONTestSuite's parsing cases through the strict reader: a must-accept case (y_) is read, unless
// the one thing it does is give a member twice; a must-refuse case (n_) is refused; an either-way
// case (i_) may go either way but is read or refused without failing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/stream.hpp"

namespace quorvel::fuzz {
namespace {

namespace fs = std::filesystem;
namespace json = quorvel::core::json;

struct Case {
  std::string name;
  std::string text;
};

// The suite's cases whose name starts with prefix, in name order.
std::vector<Case> cases(std::string_view prefix) {
  std::vector<Case> found;
  for (const auto& entry : fs::directory_iterator(QUORVEL_JSON_SUITE)) {
    auto name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".json")) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    found.push_back({name, std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())});
  }
  std::sort(found.begin(), found.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
  return found;
}

// Valid JSON that the strict reader refuses on purpose, and why.
const std::set<std::string> given_twice = {"y_object_duplicated_key.json", "y_object_duplicated_key_and_value.json"};

TEST(JsonSuite, accepts_every_must_accept_case_but_a_member_given_twice) {
  auto all = cases("y_");
  ASSERT_EQ(all.size(), 95u);
  for (const auto& c : all) {
    auto read = json::parse_strict(c.text);
    if (given_twice.contains(c.name)) {
      ASSERT_FALSE(read.ok()) << c.name;
      EXPECT_EQ(read.error().message, "duplicate field `a`") << c.name;
    } else {
      EXPECT_TRUE(read.ok()) << c.name << ": " << read.error().message;
    }
  }
}

// Among them the texts with a NUL after the value and the deepest nesting.
TEST(JsonSuite, refuses_every_must_refuse_case) {
  auto all = cases("n_");
  ASSERT_EQ(all.size(), 188u);
  for (const auto& c : all) EXPECT_FALSE(json::parse_strict(c.text).ok()) << c.name;
}

TEST(JsonSuite, reads_or_refuses_every_either_way_case) {
  auto all = cases("i_");
  ASSERT_EQ(all.size(), 35u);
  for (const auto& c : all) {
    auto read = json::parse_strict(c.text);
    // Whatever is accepted can be written back.
    if (read.ok()) {
      EXPECT_TRUE(json::dump(*read).ok()) << c.name;
    }
  }
}

// Every case as an item of a list that the reader hands over an item at a time: accepted or refused
// as when the whole text is built, for the same reason.
TEST(JsonSuite, streams_every_case_as_the_whole_reader_reads_it) {
  for (const auto& prefix : {"y_", "n_", "i_"}) {
    for (const auto& c : cases(prefix)) {
      const std::string text = R"({"items": [)" + c.text + "]}";
      std::size_t handed = 0;
      const json::Stream stream{"items", [&](json::Value&&) { ++handed; }};
      auto whole = json::parse_strict(text);
      auto streamed = json::parse_strict(text, json::deepest_nesting, &stream);
      ASSERT_EQ(whole.ok(), streamed.ok()) << c.name;
      if (whole.ok()) {
        EXPECT_EQ(handed, (*whole)["items"].size()) << c.name;
      } else {
        EXPECT_EQ(whole.error().message, streamed.error().message) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::fuzz
