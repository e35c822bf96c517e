// Records read straight from a text (json::read_any<T>(text)) are read as from the strictly parsed
// value: the same record, or the same sentence, for a text and for every one-byte edit of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/edits.test.hpp"

namespace direct_read_fixture {

namespace json = quorvel::core::json;

enum class Shade : std::uint8_t { light, dark };
constexpr auto describe(Shade) {
  using enum Shade;
  return json::enumeration<Shade>("", json::word(light, "light"), json::word(dark, "dark"));
}
QV_JSON(Shade);

struct Leaf {
  std::string id;
  std::optional<Shade> shade;
  std::int16_t small = 0;
  static constexpr auto describe() {
    return json::record<Leaf>("", json::field<&Leaf::id>("id").non_empty(), json::field<&Leaf::shade>("shade"),
                              json::field<&Leaf::small>("small").or_default())
        .closed();
  }
};
QV_JSON(Leaf);

struct Tree {
  std::string name;
  std::vector<Leaf> leaves;
  std::map<std::string, std::uint32_t> counts;
  std::optional<json::Value> extra;
  json::Clearable<std::string> note;
  std::vector<std::vector<double>> grid;
  std::optional<std::uint64_t> at;
  std::vector<std::string> words;
  static constexpr auto describe() {
    return json::record<Tree>("", json::field<&Tree::name>("name"), json::field<&Tree::leaves>("leaves"),
                              json::field<&Tree::counts>("counts").or_default(), json::field<&Tree::extra>("extra"),
                              json::field<&Tree::note>("note").or_default(),
                              json::field<&Tree::grid>("grid").or_default(), json::field<&Tree::at>("at"),
                              json::field<&Tree::words>("words").or_default());
  }
};
QV_JSON(Tree);

// Names alike in their first bytes, one a word long, one past a word, two of sixteen bytes that
// differ in the last and one longer than those.
struct Alike {
  std::string p16;
  std::optional<std::string> q16;
  std::int32_t nine = 0;
  bool eight = false;
  std::optional<std::string> long17;
  static constexpr auto describe() {
    return json::record<Alike>("", json::field<&Alike::p16>("abcdefghijklmnop"),
                               json::field<&Alike::q16>("abcdefghijklmnoq"), json::field<&Alike::nine>("abcdefghi"),
                               json::field<&Alike::eight>("abcdefgh").or_default(),
                               json::field<&Alike::long17>("abcdefghijklmnopq"))
        .closed();
  }
};
QV_JSON(Alike);

QV_JSON_DEFINE(Shade)
QV_JSON_DEFINE(Leaf)
QV_JSON_DEFINE(Tree)
QV_JSON_DEFINE(Alike)

}  // namespace direct_read_fixture

namespace {

namespace json = quorvel::core::json;
using direct_read_fixture::Tree;

template <class T>
std::string outcome(const quorvel::core::Result<T>& read) {
  return read ? json::write_any_text(*read) : "refused: " + read.error().message;
}

// The slow way: the strict reader's value, then the record's reader.
template <class T>
std::string from_value(std::string_view text) {
  auto value = json::parse_strict(text);
  if (!value) return "refused: " + value.error().message;
  return outcome(json::read_any<T>(*value));
}

const std::string trees = R"([
  {"name": "a\u00e9\"", "leaves": [{"id": "l1", "shade": "dark", "small": -3}, {"id": "l2", "shade": null}],
   "counts": {"x": 1, "y": 4294967295}, "extra": {"k": [1, -0, 2.5e-3, "s", null, true, {}], "m": {"n": []}},
   "note": null, "grid": [[1, 2.5], [], [-1e3]], "at": 18446744073709551615, "other": [{"o": 1}, [2]],
   "words": ["w", "", "a word past sixteen bytes", "\u00e9"]},
  {"leaves": [], "name": "", "note": "n", "extra": 7, "at": null},
  {"name": "b", "leaves": [{"small": 32767, "id": "l3"}]}
])";

TEST(DirectRead, reads_a_text_and_every_one_byte_edit_of_it_as_from_its_value) {
  ASSERT_EQ(outcome(json::read_any<std::vector<Tree>>(std::string_view(trees))).substr(0, 9), R"([{"name":)");
  const std::string_view swaps = "\"\\,:}]{[1-0e.nt \n\xff\xc3";
  std::size_t edits = 0;
  auto check = [&](const std::string& text) {
    ++edits;
    ASSERT_EQ(outcome(json::read_any<std::vector<Tree>>(std::string_view(text))), from_value<std::vector<Tree>>(text))
        << ::testing::PrintToString(text);
  };
  json::edits::each_one_byte_edit(trees, swaps, check);
  EXPECT_GT(edits, 9000u);
}

// A member's name is told apart from every other of its record, byte by byte, wherever the name
// stands in the text (with room after it or at its very end) and however it is written.
TEST(DirectRead, tells_apart_names_alike_in_their_first_bytes) {
  using Alikes = std::vector<direct_read_fixture::Alike>;
  const std::string alikes =
      R"([{"abcdefghijklmnoq": "q", "abcdefghi": 9, "abcdefghijklmnop": "p", "abcdefgh": true,)"
      R"( "abcdefghijklmnopq": "l"}, {"abcdefghi": -1, "abcdefghijklmnop": "", "abcdefghijklmnoq": null},)"
      R"( {"abcdefgh\u0069": 1, "abcdefghijklmnop": "x", "abcdefghijklmnoq": "y", "abcdefghijklmnopq": null}])";
  ASSERT_EQ(outcome(json::read_any<Alikes>(std::string_view(alikes))).substr(0, 40),
            R"([{"abcdefghijklmnop":"p","abcdefghijklmn)");
  auto check = [&](const std::string& text) {
    ASSERT_EQ(outcome(json::read_any<Alikes>(std::string_view(text))), from_value<Alikes>(text))
        << ::testing::PrintToString(text);
  };
  for (std::size_t at = 0; at < alikes.size(); ++at)
    for (char c : std::string_view("aipqhz\\\"")) {
      std::string text = alikes;
      text[at] = c;
      check(text);
    }
  // Names within sixteen bytes of the text's end.
  for (const char* text : {R"([{"abcdefghi":1,"abcdefghijklmnop":"","abcdefgh":1}])",
                           R"([{"abcdefghi":1,"abcdefghijklmnop":"","abcdefgh":true}])",
                           R"([{"abcdefghi":1,"abcdefghijklmnop":"","abcdefgi":true}])",
                           R"([{"abcdefghijklmnop":"","abcdefghi":1}])", R"([{"abcdefghijklmnop":"","abcdefghj":1}])"})
    check(text);
  for (const char* name : {"abcdefghijklmnop", "abcdefghijklmno", "abcdefghijklmnoz", "bbcdefghijklmnop", "abcdefgh",
                           "abcdefghj", "abcdefghijklmnopq", "abcdefghijklmnopr"})
    check(std::string(R"([{"abcdefghi": 1, "abcdefghijklmnop": "p", ")") + name + R"(": null}])");
}

// Where the record's reader would say why, the slow way reads the text: the same sentence.
TEST(DirectRead, leaves_what_the_records_refuse_to_their_own_reader) {
  using Leaves = std::vector<direct_read_fixture::Leaf>;
  const std::vector<std::string> texts = {
      R"([{"id": "a", "id": "b"}])",          R"([{"id": ""}])",
      R"([{"id": "a", "stranger": 1}])",      R"([{"shade": "dim", "id": "a"}])",
      R"([{"id": "a", "small": 32768}])",     R"([{"small": 1}])",
      R"([["a", "dark", 1]])",                R"({"id": "a"})",
      R"([{"id": "a"}, null])",               R"([{"id": "a"}] [])",
      std::string("[{\"id\": \"a\0\"}]", 14), "\xEF\xBB\xBF[{\"id\": \"a\"}]",
  };
  for (const auto& text : texts)
    EXPECT_EQ(outcome(json::read_any<Leaves>(std::string_view(text))), from_value<Leaves>(text))
        << ::testing::PrintToString(text);
  EXPECT_EQ(outcome(json::read_any<Leaves>(std::string_view(R"([{"id": "a", "id": "b"}])"))),
            "refused: duplicate field `id`");
}

// Free values nest no deeper in a record than the strict reader lets any value nest.
TEST(DirectRead, keeps_the_nesting_limit) {
  auto nested = [](std::size_t levels) {
    return R"({"name": "n", "leaves": [], "extra": )" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  EXPECT_EQ(outcome(json::read_any<Tree>(std::string_view(nested(127)))), from_value<Tree>(nested(127)));
  EXPECT_EQ(outcome(json::read_any<Tree>(std::string_view(nested(128)))),
            "refused: arrays and objects nest deeper than 128 levels");
}

}  // namespace

namespace {

// A long list at the top of a text, or under its record's member, is held at about its length rather
// than grown by doubling to up to twice it; lists inside its items still grow as they come.
TEST(DirectRead, holds_a_long_list_at_about_its_length) {
  using Leaves = std::vector<direct_read_fixture::Leaf>;
  // Doubling would hold these at 6,144 and 24,576.
  for (const std::size_t count : {3100u, 13000u}) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
      text += (i ? "," : "") + std::string(R"({"id": "leaf-)") + std::to_string(100000 + i) + R"(", "small": 7})";
    text += "]";
    auto read = json::read_any<Leaves>(std::string_view(text));
    ASSERT_TRUE(read.ok()) << count;
    EXPECT_EQ(read->size(), count);
    EXPECT_EQ(read->back().id, "leaf-" + std::to_string(100000 + count - 1));
    EXPECT_GE(read->capacity(), count);
    EXPECT_LE(double(read->capacity()), double(count) * 1.1) << count;

    const std::string tree = R"({"name": "n", "words": ["a", "b", "c"], "leaves": )" + text + "}";
    auto whole = json::read_any<direct_read_fixture::Tree>(std::string_view(tree));
    ASSERT_TRUE(whole.ok()) << count;
    EXPECT_EQ(whole->leaves.size(), count);
    EXPECT_LE(double(whole->leaves.capacity()), double(count) * 1.1) << count;
    EXPECT_EQ(whole->words.size(), 3u);
  }
}

// An object of many members, a free value's or one a record passes over, is read whole and in its
// order; one of its members given twice is refused by that member's name, as the slow way refuses it.
TEST(DirectRead, reads_objects_of_many_members_and_names_the_one_given_twice) {
  const auto members = [](std::size_t n, std::string_view again) {
    std::string text = "{";
    for (std::size_t i = 0; i < n; ++i) text += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
    if (!again.empty()) text += ",\"" + std::string(again) + "\":0";
    return text + "}";
  };
  constexpr std::size_t n = 50'000;
  const std::string head = R"({"name": "n", "leaves": [], )";
  auto tree = json::read_any<Tree>(std::string_view(head + R"("extra": )" + members(n, "") + "}"));
  ASSERT_TRUE(tree) << tree.error().message;
  ASSERT_TRUE(tree->extra && tree->extra->is_object());
  ASSERT_EQ(tree->extra->size(), n);
  std::size_t in_order = 0;
  for (const auto& [name, value] : tree->extra->items())
    if (name == "m" + std::to_string(in_order) && value == in_order) ++in_order;
  EXPECT_EQ(in_order, n);

  const std::string refused = "refused: duplicate field `m31337`";
  const std::string texts[] = {
      head + R"("extra": )" + members(n, "m31337") + "}",             // a free value
      head + R"("passed": )" + members(n, "m31337") + "}",            // a member passed over
      head + members(n, "m31337").substr(1),                          // members the record passes over
      head + R"("extra": [1, {"a": )" + members(n, "m31337") + "}]}",  // deeper in a free value
  };
  for (const auto& text : texts) {
    EXPECT_EQ(outcome(json::read_any<Tree>(std::string_view(text))), refused) << text.substr(0, 60);
    EXPECT_EQ(from_value<Tree>(text), refused) << text.substr(0, 60);
  }
}

}  // namespace
