#include "remote/walk.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "core/json/held.hpp"
#include "transport/answer_limit.hpp"

namespace quorvel::remote {
namespace {

struct Page {
  std::optional<std::string> next;
  std::size_t items;
};

// Feeds the pages in order: how many led on before the walk ended, and whether it ended refused.
std::pair<std::size_t, bool> walked(const std::vector<Page>& pages) {
  Walk walk;
  std::size_t on = 0;
  for (const auto& page : pages) {
    auto more = walk.went_on(page.next, page.items);
    if (!more) return {on, true};
    if (!*more) return {on, false};
    EXPECT_EQ(walk.from(), page.next);
    ++on;
  }
  return {on, false};
}

std::vector<Page> fresh_pages(std::size_t n, std::size_t items) {
  std::vector<Page> pages;
  for (std::size_t i = 0; i < n; ++i) pages.push_back({"c" + std::to_string(i), items});
  return pages;
}

TEST(Walk, ends_a_walk_of_pages_without_end_and_of_empty_pages_that_still_name_a_next) {
  struct Case {
    const char* what;
    std::vector<Page> pages;
    std::size_t led_on;
    bool refused;
  };
  auto last_page = [](std::vector<Page> pages) {
    pages.push_back({std::nullopt, 3});
    return pages;
  };
  auto empty_between_full = [] {
    std::vector<Page> pages;
    for (std::size_t i = 0; i < 200; ++i) pages.push_back({"c" + std::to_string(i), i % most_empty_pages == 0 ? 1u : 0u});
    pages.push_back({std::nullopt, 0});
    return pages;
  };
  const Case cases[] = {
      {"one page", {{std::nullopt, 5}}, 0, false},
      {"an empty list", {{std::nullopt, 0}}, 0, false},
      {"the most pages", last_page(fresh_pages(most_pages - 1, 100)), most_pages - 1, false},
      {"one page more", fresh_pages(most_pages, 100), most_pages - 1, true},
      {"empty pages up to the most in a row", last_page(fresh_pages(most_empty_pages, 0)), most_empty_pages, false},
      {"one empty page more", fresh_pages(most_empty_pages + 1, 0), most_empty_pages, true},
      {"empty runs broken by full pages", empty_between_full(), 200, false},
      {"a cursor given again", {{"a", 1}, {"b", 1}, {"a", 1}}, 2, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(walked(c.pages), std::make_pair(c.led_on, c.refused)) << c.what;
  }
}

TEST(Walk, refuses_with_the_sentence_of_an_answer_that_does_not_read) {
  Walk walk;
  for (std::size_t i = 0; i < most_empty_pages; ++i) ASSERT_TRUE(walk.went_on("c" + std::to_string(i), 0).ok());
  auto more = walk.went_on("fresh", 0);
  ASSERT_FALSE(more.ok());
  EXPECT_EQ(more.error().message, "the server answered 200 OK in an unexpected shape");
}

// What a use-case keeps is counted as one answer at what its items hold in memory, not their text:
// it fails once past what one answer may take where it was made, the task's own limit when it has
// one, with the sentence of such an answer, and the task's limit is noted as passed. Kept where
// another task runs, it counts under that task's limit alone.
TEST(Held, fails_once_what_the_items_hold_together_passes_what_one_answer_may_take) {
  asio::io_context io;
  const asio::any_io_executor task = asio::make_strand(io), other = asio::make_strand(io);
  constexpr std::size_t kib = 1024;
  // A page of 1,000 one-letter texts: 4 KB of JSON, 32 KB or more as strings.
  const std::vector<std::string> page(1000, "a");
  const std::size_t page_held = core::json::held_items(page.data(), page.data() + page.size());
  ASSERT_GE(page_held, 32 * page.size());
  struct Case {
    std::optional<std::size_t> own_limit;  // the task's own, else the answer limit
    asio::any_io_executor kept_on;
    std::size_t limit;
    std::string sentence;
  };
  const std::size_t saved = cloud::limits::answer_limit().exchange(2048 * kib);
  const Case cases[] = {
      {1024 * kib, task, 1024 * kib, "the server's answer passed 1 MiB, more than Quorvel reads in one answer"},
      {std::nullopt, task, 2048 * kib, "the server's answer passed 2 MiB, more than Quorvel reads in one answer"},
      {1024 * kib, other, 2048 * kib, "the server's answer passed 2 MiB, more than Quorvel reads in one answer"},
  };
  for (const auto& c : cases) {
    std::optional<cloud::limits::ReadsWithin> within;
    if (c.own_limit) within.emplace(task, *c.own_limit);
    cloud::limits::Kept kept(c.kept_on);
    Held<std::string> held;
    std::size_t pages = 0;
    std::string ended;
    for (;;) {
      auto more = page;
      auto taken = held.take(more, kept);
      if (!taken) {
        ended = taken.error().message;
        break;
      }
      ++pages;
    }
    EXPECT_EQ(pages, c.limit / page_held) << c.sentence;
    EXPECT_EQ(ended, c.sentence);
    EXPECT_EQ(held.items.size(), (pages + 1) * page.size());
    EXPECT_EQ(held.bytes(), kept.bytes());
    if (within) {
      EXPECT_EQ(within->passed(), c.kept_on == task);
    }
  }
  cloud::limits::answer_limit().store(saved);
}

// Held items move with what they held, counted once; handed on whole, they are the taker's.
TEST(Held, moves_its_items_with_what_they_held) {
  asio::io_context io;
  cloud::limits::Kept kept(io.get_executor());
  Held<std::string> first;
  std::vector<std::string> texts(10, std::string(100, 'x'));
  ASSERT_TRUE(first.take(texts, kept).ok());
  EXPECT_TRUE(texts.empty());
  const std::size_t bytes = first.bytes();
  EXPECT_EQ(bytes, 10 * (sizeof(std::string) + core::json::heap_block(101)));
  Held<std::vector<std::string>> chunks;
  chunks.holds_what(first);
  EXPECT_EQ(chunks.bytes(), bytes);
  EXPECT_EQ(first.bytes(), 0u);
  Held<std::vector<std::string>> moved = std::move(chunks);
  EXPECT_EQ(moved.bytes(), bytes);
  EXPECT_EQ(chunks.bytes(), 0u);
  auto items = std::move(first).release();
  EXPECT_EQ(items.size(), 10u);
  EXPECT_EQ(kept.bytes(), bytes);
}

}  // namespace
}  // namespace quorvel::remote
