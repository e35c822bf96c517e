#include "shell/assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "support/golden.hpp"
#include "support/wait.hpp"

namespace quorvel::shell::assets {
namespace {

std::string source_file(const std::string& relative) {
  return testing::slurp(testing::source_path("desktop/shell/fallback_page/" + relative.substr(1)));
}

TEST(Assets, resolves_paths_in_the_fallback_order) {
  struct Case {
    std::string path, key;
  };
  for (const Case& c : std::vector<Case>{{"/", "/index.html"},
                                         {"", "/index.html"},
                                         {"/index", "/index.html"},
                                         {"/assets/fallback.js", "/assets/fallback.js"},
                                         {"assets/fallback.css", "/assets/fallback.css"},
                                         {"/assets/", "/index.html"},
                                         {"/assets/missing-abc123.js", "/index.html"},
                                         {"/settings/account", "/index.html"}}) {
    const Entry* e = resolve(fallback(), c.path);
    ASSERT_NE(e, nullptr) << c.path;
    EXPECT_EQ(e->key, c.key) << c.path;
  }
}

TEST(Assets, stores_every_file_compressed_and_gives_it_back_unchanged) {
  Table table = fallback();
  ASSERT_EQ(table.entries.size(), 3u);
  for (const Entry& e : table.entries) {
    auto plain = decompress(e);
    ASSERT_TRUE(plain) << e.key;
    EXPECT_EQ(*plain, source_file(std::string(e.key))) << e.key;
  }
  EXPECT_TRUE(std::is_sorted(table.entries.begin(), table.entries.end(),
                             [](const Entry& a, const Entry& b) { return a.key < b.key; }));
}

TEST(Assets, the_built_page_has_a_document) { EXPECT_NE(find(page(), "/index.html"), nullptr); }

// The built page's files are packed by kind into shared blocks; each comes back byte for byte, at
// the start of its block, past others in it, or alone.
TEST(Assets, gives_back_each_file_of_the_built_page_unchanged_whichever_block_holds_it) {
  Table table = page();
  if (table.entries.size() == fallback().entries.size()) GTEST_SKIP() << "the page was not built";
  std::size_t packed = 0;
  for (const Entry& e : table.entries) {
    auto plain = decompress(e);
    ASSERT_TRUE(plain) << e.key;
    EXPECT_EQ(*plain, testing::slurp(testing::source_path("web/dist/" + std::string(e.key.substr(1))))) << e.key;
    if (e.offset > 0) ++packed;
  }
  EXPECT_GT(packed, 0u) << "no file shares a block with another";
}

// A starting page asks for many files of the same shared block, most far into it: kept, each block
// is decoded once as far as the furthest file asked for, in whatever order they are asked, and every
// file comes back as it does alone; a file that is its whole block is not kept.
TEST(Assets, kept_blocks_are_decoded_once_and_give_back_each_file_unchanged) {
  Table table = page();
  if (table.entries.size() == fallback().entries.size()) GTEST_SKIP() << "the page was not built";
  std::map<const unsigned char*, std::vector<const Entry*>> by_block;
  for (const Entry& e : table.entries) by_block[e.stored.data()].push_back(&e);
  struct Order {
    const char* what;
    bool (*before)(const Entry*, const Entry*);
  };
  for (const Order& order : {Order{"furthest first", [](const Entry* a, const Entry* b) { return a->offset > b->offset; }},
                             Order{"nearest first", [](const Entry* a, const Entry* b) { return a->offset < b->offset; }}}) {
    Kept kept;
    std::size_t furthest_ends = 0, decoded_alone = 0;
    for (auto& [block, files] : by_block) {
      std::sort(files.begin(), files.end(), order.before);
      std::size_t furthest = 0;
      for (const Entry* e : files) {
        auto plain = kept.decompress(*e);
        ASSERT_TRUE(plain) << e->key << ", " << order.what;
        auto alone = decompress(*e);
        ASSERT_TRUE(alone) << e->key;
        EXPECT_EQ(*plain, *alone) << e->key << ", " << order.what;
        furthest = std::max(furthest, e->offset + e->plain_size);
        decoded_alone += e->offset + e->plain_size;
      }
      furthest_ends += furthest;
    }
    // A byte past a file that ends a block may be decoded to find that it does.
    EXPECT_LE(kept.decoded(), furthest_ends + by_block.size()) << order.what;
    EXPECT_LT(kept.decoded() * 2, decoded_alone) << order.what;
  }
}

// Any order a page may ask in, files asked again and blocks let go between them: a seeded random
// script of asks, each checked against the file decoded alone.
TEST(Assets, kept_blocks_give_back_each_file_unchanged_in_a_random_order_of_asks) {
  Table table = page();
  if (table.entries.size() == fallback().entries.size()) GTEST_SKIP() << "the page was not built";
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> any(0, table.entries.size() - 1);
    Kept kept;
    for (int ask = 0; ask < 200; ++ask) {
      if (random() % 50 == 0) kept.clear();
      const Entry& e = table.entries[any(random)];
      auto plain = kept.decompress(e);
      ASSERT_TRUE(plain) << e.key << ", seed " << seed << ", ask " << ask;
      auto alone = decompress(e);
      ASSERT_TRUE(alone) << e.key;
      ASSERT_EQ(*plain, *alone) << e.key << ", seed " << seed << ", ask " << ask;
    }
  }
}

TEST(Assets, a_kept_block_is_let_go_and_decoded_again_alike) {
  Table table = fallback();
  Kept kept;
  for (int round = 0; round < 2; ++round) {
    for (const Entry& e : table.entries) {
      auto plain = kept.decompress(e);
      ASSERT_TRUE(plain) << e.key;
      EXPECT_EQ(*plain, source_file(std::string(e.key))) << e.key;
    }
    kept.clear();
  }
}

TEST(Assets, a_damaged_entry_is_an_error_not_a_crash) {
  static const unsigned char junk[] = {1, 2, 3, 4};
  const Entry& whole = fallback().entries.front();
  struct Case {
    const char* what;
    Entry entry;
  };
  for (const Case& c : {Case{"bytes that are not Brotli", Entry{"/x.js", junk, 100}},
                        Case{"a file longer than its block", Entry{"/x.js", whole.stored, whole.plain_size + 1}},
                        Case{"a file past its block's end", Entry{"/x.js", whole.stored, 10, whole.plain_size}}}) {
    auto plain = decompress(c.entry);
    ASSERT_FALSE(plain) << c.what;
    EXPECT_EQ(plain.error().message, "the page's file /x.js is damaged") << c.what;
    Kept kept;
    auto from_kept = kept.decompress(c.entry);
    ASSERT_FALSE(from_kept) << c.what;
    EXPECT_EQ(from_kept.error().message, "the page's file /x.js is damaged") << c.what;
  }
}

TEST(Assets, answers_the_content_type_of_each_kind) {
  struct Case {
    std::string key, type;
  };
  for (const Case& c : std::vector<Case>{{"/index.html", "text/html"},
                                         {"/assets/index-AbC_12-x.js", "text/javascript"},
                                         {"/assets/index-abcdefgh.css", "text/css"},
                                         {"/assets/geist-latin-wght-normal-abcdefgh.woff2", "font/woff2"},
                                         {"/assets/icon.svg", "image/svg+xml"},
                                         {"/assets/LICENSE", "application/octet-stream"}}) {
    EXPECT_EQ(mime_type(c.key), c.type) << c.key;
  }
}

}  // namespace
}  // namespace quorvel::shell::assets
