#include "core/json/stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/edits.test.hpp"

namespace direct_fixture {

namespace json = quorvel::core::json;

// A record of one-token fields only, as a diff's files are: read straight from the text.
struct Row {
  std::string path;
  std::optional<std::string> patch;
  std::uint32_t additions = 0;
  std::int8_t shift = 0;
  bool binary = false;
  double weight = 0;
  std::optional<std::string> previous = "kept only when given";
  std::string kind = "file";
  static constexpr auto describe() {
    return json::record<Row>("", json::field<&Row::path>("path"), json::field<&Row::patch>("patch"),
                             json::field<&Row::additions>("additions"), json::field<&Row::shift>("shift").or_default(),
                             json::field<&Row::binary>("binary").or_default(),
                             json::field<&Row::weight>("weight").or_default(),
                             json::field<&Row::previous>("previous").non_empty(),
                             json::field<&Row::kind>("kind").or_default());
  }
};
QV_JSON(Row);

struct Rows {
  std::vector<Row> rows;
  bool truncated = false;
  static constexpr auto describe() {
    return json::record<Rows>("", json::field<&Rows::rows>("rows"), json::field<&Rows::truncated>("truncated"))
        .closed();
  }
};
QV_JSON(Rows);

struct Pin {
  std::string id;
  static constexpr auto describe() { return json::record<Pin>("", json::field<&Pin::id>("id")).closed(); }
};
QV_JSON(Pin);

struct Pins {
  std::vector<Pin> pins;
  static constexpr auto describe() { return json::record<Pins>("", json::field<&Pins::pins>("pins")); }
};
QV_JSON(Pins);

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

// A record of every shape the direct reader reads: lists of texts and of records, an enumeration, an
// optional record, a map, a free value, a list of lists.
struct Twig {
  std::string name;
  Shade shade = Shade::light;
  std::optional<Leaf> first;
  std::vector<Leaf> leaves;
  std::vector<std::string> words;
  std::map<std::string, std::uint32_t> counts;
  std::optional<json::Value> extra;
  std::vector<std::vector<double>> grid;
  std::optional<Shade> tint;
  static constexpr auto describe() {
    return json::record<Twig>("", json::field<&Twig::name>("name"), json::field<&Twig::shade>("shade").or_default(),
                              json::field<&Twig::first>("first"), json::field<&Twig::leaves>("leaves").or_default(),
                              json::field<&Twig::words>("words").or_default(),
                              json::field<&Twig::counts>("counts").or_default(), json::field<&Twig::extra>("extra"),
                              json::field<&Twig::grid>("grid").or_default(), json::field<&Twig::tint>("tint"));
  }
};
QV_JSON(Twig);

struct Twigs {
  std::vector<Twig> twigs;
  bool more = false;
  static constexpr auto describe() {
    return json::record<Twigs>("", json::field<&Twigs::twigs>("twigs"), json::field<&Twigs::more>("more").or_default())
        .closed();
  }
};
QV_JSON(Twigs);

// The same files with a list of texts among their fields: read by the records' own direct reader,
// each item whole at once where it takes all of it.
struct File {
  std::string path;
  std::optional<std::string> patch;
  std::uint32_t additions = 0;
  std::vector<std::string> owners;
  static constexpr auto describe() {
    return json::record<File>("", json::field<&File::path>("path"), json::field<&File::patch>("patch"),
                              json::field<&File::additions>("additions"),
                              json::field<&File::owners>("owners").or_default());
  }
};
QV_JSON(File);

struct Files {
  std::vector<File> rows;
  bool truncated = false;
  static constexpr auto describe() {
    return json::record<Files>("", json::field<&Files::rows>("rows"), json::field<&Files::truncated>("truncated"))
        .closed();
  }
};
QV_JSON(Files);

QV_JSON_DEFINE(Row)
QV_JSON_DEFINE(Rows)
QV_JSON_DEFINE(File)
QV_JSON_DEFINE(Files)
QV_JSON_DEFINE(Pin)
QV_JSON_DEFINE(Pins)
QV_JSON_DEFINE(Shade)
QV_JSON_DEFINE(Leaf)
QV_JSON_DEFINE(Twig)
QV_JSON_DEFINE(Twigs)

}  // namespace direct_fixture

namespace {

namespace json = quorvel::core::json;
using namespace direct_fixture;
using namespace std::literals;

static_assert(json::detail::flat_record<Row> && json::detail::flat_record<Pin>);
static_assert(!json::detail::flat_record<File>, "a list of texts is not one token");
static_assert(!json::detail::flat_record<Rows>, "a list is not one token");
static_assert(!json::detail::flat_record<Twig>);

// Items a flat record's direct reader must take, or leave to the record's own reader, as that
// reader would: every refusal, with its sentence, and every awkward form a server may send.
const std::vector<std::string> row_items = {
    R"({"path": "a", "patch": "@@ -1 +1 @@\n-x\n+y", "additions": 3, "shift": -2, "binary": true,)"
    R"( "weight": 1.5, "previous": "b", "kind": "dir"})",
    R"({"kind": "dir", "additions": 0, "patch": null, "path": "z"})",
    R"({"path": "a", "additions": 1})",
    R"({"path": "a", "additions": 1, "previous": null})",
    R"({"path": "a", "additions": 1, "previous": ""})",
    R"({"path": "", "additions": 1, "patch": ""})",
    R"({"path": null, "additions": 1})",
    R"({"additions": 1})",
    R"({"path": "a"})",
    R"({})",
    R"({"path": "a", "additions": -1})",
    R"({"path": "a", "additions": 4294967295})",
    R"({"path": "a", "additions": 4294967296})",
    R"({"path": "a", "additions": 18446744073709551615})",
    R"({"path": "a", "additions": 1.0})",
    R"({"path": "a", "additions": "3"})",
    R"({"path": "a", "additions": true})",
    R"({"path": "a", "additions": null})",
    R"({"path": "a", "additions": 1, "shift": -128})",
    R"({"path": "a", "additions": 1, "shift": -129})",
    R"({"path": "a", "additions": 1, "shift": 127})",
    R"({"path": "a", "additions": 1, "shift": 128})",
    R"({"path": "a", "additions": 1, "shift": -9223372036854775808})",
    R"({"path": "a", "additions": 1, "binary": 0})",
    R"({"path": "a", "additions": 1, "binary": null})",
    R"({"path": "a", "additions": 1, "weight": 7})",
    R"({"path": "a", "additions": 1, "weight": -7})",
    R"({"path": "a", "additions": 1, "weight": 18446744073709551615})",
    R"({"path": "a", "additions": 1, "weight": 5e-324})",
    R"({"path": "a", "additions": 1, "weight": "1"})",
    R"({"path": "a", "additions": 1, "patch": 5})",
    R"({"path": "a", "additions": 1, "patch": ["x"]})",
    R"({"path": "a", "additions": 1, "patch": {"x": 1}})",
    R"({"path": "a", "additions": 1, "path": "b"})",
    R"({"path": "a", "additions": 1, "patch": null, "patch": "p"})",
    R"({"pa\u0074h": "\u00e9\ud83d\ude00\/\"\\", "additions": 1})",
    R"({"path": "a", "path\u0000": "b", "additions": 1})",
    R"({"path": "a", "additions": 1, "other": 1, "more": "m", "": null, "flag": false, "at": -4, "f": 0.5})",
    R"({"path": "a", "additions": 1, "other": 1, "other": 2})",
    R"({"path": "a", "additions": 1, "other": [1, {"b": [2]}], "after": "x"})",
    R"({"path": "a", "additions": 1, "other": {"b": 1, "b": 2}})",
    R"({"path": "a", "additions": 1, "other": {}})",
    R"({"path": "a", "additions": 1, "other": []})",
    R"(["a", "p", 1])",
    R"(["a", null, 2, -1, true, 0.5, "b", "k"])",
    R"(["a", null, 2, -1, true, 0.5, "b", "k", "extra"])",
    R"(["a"])",
    R"([])",
    R"("a")",
    "null",
    "7",
};

template <class T>
std::string outcome(const quorvel::core::Result<T>& read) {
  return read ? json::write_text(*read) : "refused: " + read.error().message;
}

// Read by the direct reader, an item is taken as the whole reader takes it, or refused with the
// same sentence, wherever it stands in the list and whatever comes before or after it.
TEST(DirectReader, takes_or_refuses_each_flat_item_as_the_whole_reader_does) {
  const std::string fine = R"({"path": "fine", "additions": 2})";
  const std::string odd = "{\"path\": \"odd\",\n  \"additions\": 2, \"other\": [1]}";
  for (const auto& item : row_items) {
    for (const std::string& text : {
             R"({"rows": [)" + item + "]}",
             R"({"rows": [)" + fine + ", " + item + ", " + fine + R"(], "truncated": true})",
             R"({"rows": [)" + odd + ",\n " + item + ",\n " + odd + ", " + fine + "]}",
             R"({"rows": [)" + odd + ",\n " + item + ",\n " + odd + "]]}",
             R"({"rows": [)" + item + ", " + item + "]}",
             R"({"rows": [)" + item + R"(, {"path": 5, "additions": 1}, )" + fine + "]}",
             R"({"truncated": 5, "rows": [)" + item + "]}",
             R"({"rows": [)" + item + R"(], "zzz": 1})",
             R"({"rows": [)" + item + "]} junk",
             R"({"rows": [)" + item + R"(], "rows": []})",
             R"({"rows": [)" + item + "]}" + std::string("\0"sv),
             R"({"rows": [)" + item + ", ",
             R"({"rows": [)" + item.substr(0, item.size() - 1),
         }) {
      EXPECT_EQ(outcome(json::read<Rows>(text)), outcome(json::read_streamed<&Rows::rows>(text))) << text;
    }
  }
  // A closed record's other member is refused with its names; the list's own record sees the rest.
  for (const std::string& text : {R"({"pins": [{"id": "a"}, {"id": "b", "idx": 1}]})"s,
                                  R"({"pins": [{"id": "a"}, {"id": "a", "id": "b"}]})"s,
                                  R"({"pins": [{"id": "a"}], "other": {"x": 1}})"s}) {
    auto whole = json::read<Pins>(text);
    auto streamed = json::read_streamed<&Pins::pins>(text);
    ASSERT_EQ(whole.ok(), streamed.ok()) << text;
    if (whole)
      EXPECT_EQ(json::write_text(*whole), json::write_text(*streamed)) << text;
    else
      EXPECT_EQ(whole.error().message, streamed.error().message) << text;
  }
}

// A trimmed field is let go as the items are read exactly where the whole reader's items, trimmed
// afterwards, let it go; and what the untrimmed reader refuses is refused alike, with its sentence,
// whether the field let go comes before the one it is trimmed by or after it.
TEST(DirectReader, trims_a_field_as_it_reads_as_the_whole_reader_then_a_trim_would) {
  const auto kept = [](const std::string& path) { return path == "z" || path == "odd"; };
  const std::vector<json::Trim<Row>> trims = {{&Row::patch, &Row::path, kept}, {&Row::previous, &Row::path, kept}};
  const std::string fine = R"({"path": "fine", "additions": 2, "patch": "@@ f", "previous": "p"})";
  const std::string odd = "{\"path\": \"odd\",\n  \"additions\": 2, \"patch\": \"@@ o\", \"other\": [1]}";
  const std::string later = R"({"patch": "@@ z", "previous": "y", "additions": 1, "path": "z"})" ", " +
                            R"({"patch": "@@ y", "previous": "x", "additions": 1, "path": "y"})"s;
  for (const json::Trim<Row>& trim : trims) {
    for (const auto& item : row_items) {
      for (const std::string& text : {
               R"({"rows": [)" + item + "]}",
               R"({"rows": [)" + fine + ", " + item + ", " + later + ", " + odd + R"(], "truncated": true})",
               R"({"rows": [)" + odd + ",\n " + item + ",\n " + fine + ", " + item + "]}",
               R"({"rows": [)" + item + ", " + later + "]]}",
           }) {
        auto whole = json::read<Rows>(text);
        if (whole)
          for (Row& row : whole->rows) trim.apply(row);
        EXPECT_EQ(outcome(whole), outcome(json::read_streamed<&Rows::rows>(text, json::streamed_nesting, {}, &trim)))
            << text;
      }
    }
  }
}

// A byte that ends a plain run of a string, at any place in a word of it, is read as the library
// reads it.
TEST(DirectReader, reads_strings_with_any_byte_at_any_place_of_a_word) {
  const std::vector<std::string> odd_bytes = {"\\\"", "\\\\", "\\n", "\\u00e9", "\xc3\xa9", "\xe2\x82\xac",
                                              "\xf0\x9f\x98\x80", "\x7f", " ", "~", "\x1f", "\n", "\"",
                                              "\xc3", "\xff", "\xed\xa0\x80", "\\"};
  for (const std::string& odd : odd_bytes) {
    for (std::size_t before = 0; before <= 17; ++before) {
      const std::string path = std::string(before, 'a') + odd + std::string(17 - before, 'b');
      const std::string text = R"({"rows": [{"path": ")" + path + R"(", "additions": 1}]})";
      EXPECT_EQ(outcome(json::read<Rows>(text)), outcome(json::read_streamed<&Rows::rows>(text))) << text;
    }
  }
}

TEST(DirectReader, keeps_the_nesting_limit_for_items_it_reads_and_those_it_leaves) {
  struct Limit {
    std::string text;
    std::size_t deepest;
    std::string_view outcome;
  };
  const std::vector<Limit> limits = {
      {R"({"rows": [{"path": "a", "additions": 1}], "truncated": false})", 3, R"({"rows":[{"path":"a",)"},
      {R"({"rows": [{"path": "a", "additions": 1}], "truncated": false})", 2,
       "refused: arrays and objects nest deeper than 2 levels"},
      {R"({"rows": [{"path": "a", "additions": 1, "x": []}], "truncated": false})", 3,
       "refused: arrays and objects nest deeper than 3 levels"},
      {R"({"rows": [{"path": "a", "additions": 1, "x": []}], "truncated": false})", 4, R"({"rows":[{"path":"a",)"},
  };
  for (const auto& limit : limits)
    EXPECT_TRUE(outcome(json::read_streamed<&Rows::rows>(limit.text, limit.deepest)).starts_with(limit.outcome))
        << limit.text << " within " << limit.deepest;
}

// The reader's own items never become values; the ones it leaves do, in the list's order.
TEST(DirectReader, leaves_only_what_it_is_unsure_of_to_the_values) {
  std::vector<Row> rows;
  json::detail::FlatReader<Row> reader(rows);
  std::vector<std::string> handed;
  const json::Stream stream{"rows", [&](json::Value&& item) { handed.push_back(item.dump()); }, {}, &reader};
  auto root = json::parse_strict(
      R"({"rows": [{"path": "a", "additions": 1}, {"path": "b", "additions": 1, "x": [1]}, ["c", null, 1],)"
      R"( {"path": "d", "additions": -1}, {"path": "g", "additions": 7}]})",
      json::deepest_nesting, &stream);
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(root->dump(), R"({"rows":[]})");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].path, "a");
  EXPECT_EQ(rows[1].path, "g");
  EXPECT_EQ(rows[1].additions, 7u);
  EXPECT_EQ(handed, (std::vector<std::string>{R"({"path":"b","additions":1,"x":[1]})", R"(["c",null,1])",
                                              R"({"path":"d","additions":-1})"}));
}

// An item read again from its start is never read from text the reader has said it passed, even
// when the place it keeps lies a long way back: items of one-token fields, read token by token, and
// items with a list, each read whole at once.
template <class List, auto Items>
void never_reads_again_what_it_has_told_it_passed() {
  constexpr bool listed = !json::detail::flat_record<decltype(json::detail::item_of(Items))>;
  SCOPED_TRACE(listed ? "items with a list" : "flat items");
  std::string list;
  for (int i = 0; i < 12'000; ++i) {
    list += i ? (i % 500 ? ", " : ",\n ") : "";
    list += R"({"path": "src/file_)" + std::to_string(i) + R"(.rs", "additions": )" + std::to_string(i) +
            R"(, "patch": "@@ -1 +1 @@\n)" + std::string(60, 'x') + "\"";
    if (listed && i % 7 == 0) list += R"(, "owners": ["team-)" + std::to_string(i % 5) + R"(", "team-9"])";
    // Now and then one the direct reader leaves, some with a long member before what it is unsure of.
    if (i % 3001 == 0) list += R"(, "other": ")" + std::string(std::size_t(5) << 18, 'y') + R"(", "nested": [1])";
    if (i % 1009 == 0) list += R"(, "more": {"k": [true]})";
    list += "}";
  }
  // A NUL long after the last place kept is found there and named by the whole text's line and column,
  // after a fault or a refusal as when alone.
  const std::string nul(1, '\0');
  for (const std::string& original :
       {R"({"rows": [)" + list + "]}", R"({"rows": [)" + list + R"(, {"path": 5}]})", R"({"rows": [)" + list + ", ",
        R"({"rows": [)" + list + "],\n\n  " + nul + R"( "x": 1})", R"({"rows": [)" + list + R"(, {"path": 5}]})" "\n " + nul,
        R"({"rows": [)" + list + "]}\n" + nul, R"({"rows": [)" + list + R"(], "rows": [],)" "\n " + nul + "}"}) {
    std::string text = original;
    std::vector<std::size_t> told = {0};
    auto streamed = json::read_streamed<Items>(text, json::streamed_nesting, [&](std::size_t offset) {
      std::fill(text.begin() + static_cast<std::ptrdiff_t>(told.back()),
                text.begin() + static_cast<std::ptrdiff_t>(std::max(offset, told.back())), '\0');
      told.push_back(offset);
    });
    EXPECT_EQ(outcome(json::read<List>(original)), outcome(streamed));
    if (original.find('\0') != std::string::npos) {
      EXPECT_NE(outcome(streamed).find("unexpected NUL byte"), std::string::npos) << outcome(streamed);
    }
    ASSERT_GE(told.size(), 4u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  }
}

TEST(DirectReader, never_reads_again_what_it_has_told_it_passed) {
  never_reads_again_what_it_has_told_it_passed<Rows, &Rows::rows>();
  never_reads_again_what_it_has_told_it_passed<Files, &Files::rows>();
}

const std::string twigs = R"({"twigs": [
  {"name": "a\u00e9\"", "shade": "dark", "first": {"id": "f", "shade": null}, "leaves": [{"id": "l1", "shade": "dark",
   "small": -3}, {"id": "l2"}], "words": ["w", "", "a word past sixteen bytes", "\u00e9"], "counts": {"x": 1,
   "y": 4294967295}, "extra": {"k": [1, -0, 2.5e-3, "s", null, true, {}], "m": {"n": []}}, "grid": [[1, 2.5], [],
   [-1e3]], "tint": "light", "other": [{"o": 1}, [2]]},
  {"leaves": [], "name": "", "first": null, "extra": 7, "tint": null},
  {"name": "b", "leaves": [{"small": 32767, "id": "l3"}], "words": []}
], "more": true})";

// Items of any shape the direct reader reads, read straight into their records, are read as the
// whole reader reads them: the same records, or the same sentence, for a text and for every one-byte
// edit of it.
TEST(DirectReader, reads_items_of_every_shape_and_every_one_byte_edit_as_the_whole_reader) {
  ASSERT_EQ(outcome(json::read_streamed<&Twigs::twigs>(twigs)).substr(0, 20), R"({"twigs":[{"name":"a)");
  const std::string_view swaps = "\"\\,:}]{[1-0e.nt \n\xff\xc3";
  std::size_t edits = 0;
  auto check = [&](const std::string& text) {
    ++edits;
    ASSERT_EQ(outcome(json::read_streamed<&Twigs::twigs>(text)), outcome(json::read<Twigs>(text)))
        << ::testing::PrintToString(text);
  };
  json::edits::each_one_byte_edit(twigs, swaps, check);
  EXPECT_GT(edits, 10000u);
}

// The whole reader's outcome with the nesting limited.
std::string whole_within(const std::string& text, std::size_t deepest) {
  auto value = json::parse_strict(text, deepest);
  if (!value) return "refused: " + value.error().message;
  return outcome(json::read_any<Twigs>(*value));
}

// What the records of nested items refuse, each sentence as the whole reader says it, wherever the
// item stands and with the limit of nesting kept inside it.
TEST(DirectReader, refuses_nested_items_as_the_whole_reader_does) {
  const std::vector<std::string> items = {
      R"({"name": "n", "first": {"id": ""}})",
      R"({"name": "n", "first": {"id": "a", "id": "b"}})",
      R"({"name": "n", "first": {"id": "a", "stranger": 1}})",
      R"({"name": "n", "first": {"small": 1}})",
      R"({"name": "n", "first": ["a", "dark", 1]})",
      R"({"name": "n", "leaves": [{"id": "a"}, null]})",
      R"({"name": "n", "leaves": [{"id": "a", "shade": "dim"}]})",
      R"({"name": "n", "leaves": {"id": "a"}})",
      R"({"name": "n", "words": ["a", 1]})",
      R"({"name": "n", "words": "a"})",
      R"({"name": "n", "shade": "grey"})",
      R"({"name": "n", "shade": null})",
      R"({"name": "n", "tint": 1})",
      R"({"name": "n", "counts": {"a": 1, "a": 2}})",
      R"({"name": "n", "counts": {"a": -1}})",
      R"({"name": "n", "grid": [[1], ["x"]]})",
      R"({"name": "n", "extra": {"a": 1, "a": 2}})",
      R"({"name": "n", "leaves": [], "leaves": []})",
      R"({"leaves": [{"id": "a"}]})",
      R"({"name": "n", "extra": [[[[[[1]]]]]]})",
      R"({"name": "n", "grid": [[[1]]]})",
  };
  const std::string fine = R"({"name": "fine", "leaves": [{"id": "x", "shade": "dark"}], "words": ["w"]})";
  for (const auto& item : items) {
    for (const std::string& text : {R"({"twigs": [)" + item + "]}", R"({"twigs": [)" + fine + ", " + item + ", " + fine + "]}",
                                    R"({"twigs": [)" + item + ", " + fine + R"(], "more": 1})"}) {
      EXPECT_EQ(outcome(json::read_streamed<&Twigs::twigs>(text)), outcome(json::read<Twigs>(text))) << text;
      for (std::size_t deepest = 2; deepest <= 8; ++deepest)
        EXPECT_EQ(outcome(json::read_streamed<&Twigs::twigs>(text, deepest)), whole_within(text, deepest))
            << text << " within " << deepest;
    }
  }
}

// Items of lists, enumerations and nested records never become values; those the reader is unsure
// of do, in the list's order, and every item lands in its place.
TEST(DirectReader, reads_nested_items_without_values) {
  const std::string text =
      R"({"twigs": [{"name": "a", "leaves": [{"id": "l"}], "words": ["w"], "first": {"id": "f"}, "shade": "dark"},)"
      R"( {"name": "b", "leaves": [{"id": "l", "stranger": 1}]}, {"name": "c", "extra": [1, {"k": null}], "tint": null},)"
      R"( {"name": "d", "shade": "grey"}, {"name": "e", "grid": [[1, 2]], "counts": {"n": 3}}]})";
  std::vector<Twig> read;
  json::detail::DirectFor<Twig> direct(read, nullptr, nullptr, text);
  ASSERT_NE(direct.get(), nullptr);
  std::vector<std::string> handed;
  const json::Stream stream{"twigs", [&](json::Value&& item) { handed.push_back(item.dump()); }, {}, direct.get()};
  auto root = json::parse_strict(text, json::deepest_nesting, &stream);
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(root->dump(), R"({"twigs":[]})");
  EXPECT_EQ(handed, (std::vector<std::string>{R"({"name":"b","leaves":[{"id":"l","stranger":1}]})",
                                              R"({"name":"d","shade":"grey"})"}));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].name, "a");
  EXPECT_EQ(read[0].shade, Shade::dark);
  ASSERT_TRUE(read[0].first);
  EXPECT_EQ(read[0].first->id, "f");
  EXPECT_EQ(read[0].leaves.size(), 1u);
  EXPECT_EQ(read[0].words, std::vector<std::string>{"w"});
  EXPECT_EQ(read[1].extra->dump(), R"([1,{"k":null}])");
  EXPECT_EQ(read[2].grid, (std::vector<std::vector<double>>{{1, 2}}));
  EXPECT_EQ(read[2].counts.at("n"), 3u);
}

}  // namespace

// A fault far into a long answer, past the places the reader has let go, is worded as the whole
// reader words it: the same line, column and what the library last read.
template <class List, auto Items>
void words_a_fault_past_what_it_let_go_as_the_whole_reader() {
  constexpr bool listed = !json::detail::flat_record<decltype(json::detail::item_of(Items))>;
  SCOPED_TRACE(listed ? "items with a list" : "flat items");
  std::string list;
  for (int i = 0; i < 9'000; ++i) {
    list += i ? ",\n  " : "";
    list += R"({"path": "src/file_)" + std::to_string(i) + R"(.rs", "additions": )" + std::to_string(i) +
            R"(, "patch": "@@ -1 +1 @@\n)" + std::string(200, 'x') + "\"" + (listed ? R"(, "owners": ["o"]})" : "}");
  }
  const std::string whole = R"({"rows": [)" + list + R"(], "truncated": false})";
  ASSERT_GT(whole.size(), std::size_t(2) << 20);
  const std::size_t far = whole.size() - 1000;
  const std::size_t item = whole.find("{\"path\"", far);
  const std::size_t number = whole.find("\"additions\": ", far) + 13;
  const std::size_t string = whole.find("\"patch\": \"", far) + 10;
  const std::vector<std::pair<std::size_t, std::string>> faults = {
      {item, "tru"},       {item, "01"},    {item, "1e400"},  {item, "-"},        {item, "{\"a\" 1}"},
      {number, "1.,"},     {number, "\n-x"}, {string, "\x01"}, {string, "\\uD800"}, {string, "\xC3("},
      {item, "{\"path\": \"a\", \"additions\": 1, \"path\": 2},"}, {whole.size() - 30, ""}};
  for (const auto& [at, put] : faults) {
    // Nothing put: the text ends there.
    const std::string original = whole.substr(0, at) + put + (put.empty() ? "" : whole.substr(at));
    std::string text = original;
    std::size_t told = 0;
    auto streamed = json::read_streamed<Items>(text, json::streamed_nesting, [&](std::size_t offset) {
      std::fill(text.begin() + static_cast<std::ptrdiff_t>(told), text.begin() + static_cast<std::ptrdiff_t>(offset), '\0');
      told = offset;
    });
    EXPECT_GT(told, std::size_t(1) << 20);
    EXPECT_EQ(outcome(json::read<List>(original)), outcome(streamed)) << ::testing::PrintToString(put);
  }
}

TEST(DirectReader, words_a_fault_past_what_it_let_go_as_the_whole_reader) {
  words_a_fault_past_what_it_let_go_as_the_whole_reader<Rows, &Rows::rows>();
  words_a_fault_past_what_it_let_go_as_the_whole_reader<Files, &Files::rows>();
}
