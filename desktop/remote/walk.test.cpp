#include "remote/walk.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace quorvel::remote
