/*
 * Checks, on values built in memory, how a page of rows is cut into chunks, how the server's
 * import answers are read and how the local settings are written out. Rows are built to an exact
 * JSON size, so the expected cuts follow from addition. Answers are parsed from literal JSON, and
 * a refused one shows as an empty result.
 */
#include "move/send_pass.hpp"

#include <gtest/gtest.h>

#include "move/imports.hpp"

namespace quorvel {
namespace {

using Json = nlohmann::ordered_json;

Row row_of(std::string key, std::size_t text_bytes) {
  // {"t":"…"} is text_bytes + 8 bytes of JSON.
  return Row{std::move(key), Json{{"t", std::string(text_bytes, 'x')}}};
}

std::vector<std::size_t> sizes(const std::vector<std::vector<Row>>& chunks) {
  std::vector<std::size_t> out;
  for (const auto& c : chunks) out.push_back(c.size());
  return out;
}

TEST(SplitRows, cuts_a_page_by_its_json_size_and_never_leaves_a_chunk_empty) {
  EXPECT_TRUE(split_rows({}).empty());
  // Rows of 100 bytes each: three fit in 300, the fourth opens a new chunk.
  std::vector<Row> page;
  for (int i = 0; i < 7; ++i) page.push_back(row_of("k" + std::to_string(i), 92));
  // Three rows make exactly 300, so the limit is inclusive, and only the rows' own JSON counts:
  // keys and separators would carry them past it.
  EXPECT_EQ(sizes(split_rows(page, 300)), (std::vector<std::size_t>{3, 3, 1}));
  // A row larger than the limit travels alone, also first.
  std::vector<Row> large{row_of("a", 500), row_of("b", 10), row_of("c", 500), row_of("d", 10)};
  auto chunks = split_rows(large, 300);
  // Row b is only 18 bytes, yet 508 + 18 and 18 + 508 both pass 300, and rows are never reordered
  // to fill a chunk.
  EXPECT_EQ(sizes(chunks), (std::vector<std::size_t>{1, 1, 1, 1}));
  EXPECT_EQ(chunks[2].front().key, "c");
  EXPECT_EQ(sizes(split_rows({row_of("a", 8'000'000 - 8)})), (std::vector<std::size_t>{1}));
  // Two rows of 4,000,000 bytes fill the default limit exactly, so even the 8 bytes of an empty
  // text open a new chunk.
  EXPECT_EQ(sizes(split_rows({row_of("a", 4'000'000 - 8), row_of("b", 4'000'000 - 8), row_of("c", 0)})),
            (std::vector<std::size_t>{2, 1}));
}

TEST(ImportAnswers, read_strictly_in_either_form) {
  // One table comes as an object and one as an array, and the unknown member "extra" is ignored.
  auto import = imports::read_import(Json::parse(
      R"({"id":"i","tables":[{"name":"activity-tags","last":"a:t","sent":-3},["leads","l9",9]],"extra":1})"));
  ASSERT_TRUE(import);
  ASSERT_EQ(import->tables.size(), 2u);
  EXPECT_EQ(import->tables[0].name, TableKind::activity_tags);
  EXPECT_EQ(import->tables[0].sent, -3);
  EXPECT_EQ(import->tables[1].last, "l9");
  EXPECT_TRUE(imports::read_import(Json::parse(R"(["i",[]])")));
  // Refused in turn: a table name with an underscore, no tables, a numeric id, and a fractional
  // count.
  for (auto text : {R"({"id":"i","tables":[{"name":"activity_tags","last":"","sent":0}]})", R"({"id":"i"})",
                    R"({"id":1,"tables":[]})", R"({"id":"i","tables":[{"name":"leads","last":"","sent":1.5}]})"})
    EXPECT_FALSE(imports::read_import(Json::parse(text))) << text;

  EXPECT_TRUE(imports::read_landing(Json::parse(R"({"merged":2,"skipped":[{"id":"l1","reason":"a duplicate"}]})")));
  EXPECT_FALSE(imports::read_landing(Json::parse(R"({"merged":2})")));
  EXPECT_FALSE(imports::read_landing(Json::parse(R"({"merged":-1,"skipped":[]})")));
  EXPECT_EQ(imports::read_missing(Json::parse(R"({"missing":["a","b"]})")), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(imports::read_missing(Json::parse(R"({"missing":null})")));
}

TEST(ImportSettings, always_carries_all_fifteen_members_in_order) {
  LocalSettings s;
  s.model = "claude-sonnet-5-5";
  s.effort = "high";
  // Comparing the dumped text also pins the order and the nulls of unset members.
  EXPECT_EQ(imports::settings_body(s).dump(),
            R"({"runBudgetCents":100,"collectComments":false,"autoRunSince":null,)"
            R"("importance":{"high":null,"medium":null,"low":null},"instructions":null,"model":"claude-sonnet-5-5",)"
            R"("effort":"high","dailyLimit":null,"autoReact":false,"autoRepost":false,"scheduling":true,)"
            R"("advanced":false,"zezarirPlatform":null,"apifyToken":null,"zezarirKey":null})");
}

}  // namespace
}  // namespace quorvel
