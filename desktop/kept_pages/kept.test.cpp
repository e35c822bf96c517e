/*
 * Checks the cleaning rules on literal text and links, then the ring's eviction and lookup through
 * an application state. Each ring test builds its own state, so pages kept by one do not push out
 * those of another.
 */
#include "kept_pages/kept.hpp"

#include <gtest/gtest.h>

#include <set>

#include "app_state.hpp"

namespace quorvel::page {
namespace {

// By default the samples are identical, so tests that tell pages apart can do it by id alone.
Page sample(std::string text = "Home", std::vector<Link> links = {}) {
  return Page{"https://www.linkedin.com/in/ada/", "Ada | LinkedIn", "<p>Home</p>", std::move(text), std::move(links)};
}

TEST(KeptPage, keeps_each_line_once_trimmed_and_collapsed) {
  // The second and third "Home" fall away, the latter although a blank line and spaces set it
  // apart; the one after "News" stays, as just neighbours are compared.
  EXPECT_EQ(normalise_lines("Home\nHome\n\n  Home \nNews\r\nHome"), (std::vector<std::string>{"Home", "News", "Home"}));
  // The no-break space and the ideographic space count as white, so these lines end up empty and
  // are dropped.
  EXPECT_TRUE(normalise_lines(" \t\n\r\n\u00a0\u3000\n").empty());
  EXPECT_EQ(normalise_lines("a\u2003\u2003b\tc\n\nd"), (std::vector<std::string>{"a b c", "d"}));
  // A carriage return ends no line by itself. Inside a line it is white space, so "y\rz" becomes
  // "y z".
  EXPECT_EQ(normalise_lines("x\r\ny\rz"), (std::vector<std::string>{"x", "y z"}));
}

TEST(KeptPage, drops_script_links_empty_addresses_and_repeats) {
  auto links = normalise_links({
      {"Jobs", "  javascript:void(0)"},
      {"Upper", "Javascript:go()"},
      {"Blank", "   "},
      {"A", "https://a/"},
      {"B", "https://a/"},
      {" Jobs \n  at home ", " https://jobs/ "},
      {"A", "https://a/"},
      {"", "https://icon/"},
  });
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& l : links) got.emplace_back(l.text, l.href);
  // The second "A" link goes because text and address both repeat, while "B" keeps the same
  // address under another text. The icon link stays, as an empty text is allowed and an empty
  // address is not.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"Upper", "Javascript:go()"},
                                                                     {"A", "https://a/"},
                                                                     {"B", "https://a/"},
                                                                     {"Jobs at home", "https://jobs/"},
                                                                     {"", "https://icon/"}}));
}

TEST(KeptPage, the_eleventh_page_pushes_the_first_out) {
  asio::io_context io;
  AppState state(io.get_executor());
  std::vector<std::string> ids;
  // The ring holds ten, so the eleventh push evicts ids[0] and leaves ids[1] to ids[10], which the
  // loop below looks up.
  for (int i = 0; i < 11; ++i) ids.push_back(keep_page(state.kept_pages, sample())->id);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 11u) << "the same page twice gets two ids";
  auto gone = page_lookup(state.kept_pages, ids[0]);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "no page with id " + ids[0] +
                                      ": only the pages of the latest messages are kept; ask the user to send their "
                                      "message again with the page open");
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_TRUE(page_lookup(state.kept_pages, ids[i]).ok()) << i;
}

TEST(KeptPage, finds_a_page_by_its_exact_id_only) {
  asio::io_context io;
  AppState state(io.get_executor());
  auto kept = keep_page(state.kept_pages, sample("Home\nNews", {{"A", "https://a/"}}));
  // A UUID is 32 hex digits and 4 hyphens. Index 14 follows 8 digits, a hyphen, 4 digits and a
  // hyphen, and holds the version.
  EXPECT_EQ(kept->id.size(), 36u);
  EXPECT_EQ(kept->id[14], '4');
  EXPECT_EQ(kept->id.find_first_not_of("0123456789abcdef-"), std::string::npos);
  // Comparing addresses shows that the lookup shares the kept object and does not copy it.
  EXPECT_EQ(page_lookup(state.kept_pages, kept->id).value().get(), kept.get());
  std::string upper = kept->id;
  for (auto& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // Spaces around an id are not trimmed away, and an empty id matches no page.
  for (const auto& other : {upper, " " + kept->id, kept->id + " ", std::string()})
    EXPECT_FALSE(page_lookup(state.kept_pages, other).ok()) << other;
}

TEST(KeptPage, a_page_pushed_out_stays_readable_by_whoever_holds_it) {
  asio::io_context io;
  AppState state(io.get_executor());
  auto first = keep_page(state.kept_pages, sample("Held"));
  // Takes a shared pointer of its own, which the rest of the test relies on.
  auto held = page_lookup(state.kept_pages, first->id).value();
  // Ten more pages make eleven with the first, just enough to push it out.
  for (int i = 0; i < 10; ++i) keep_page(state.kept_pages, sample());
  EXPECT_FALSE(page_lookup(state.kept_pages, first->id).ok());
  // The lookup fails by now, yet the page can be read through the pointer taken earlier.
  EXPECT_EQ(held->lines, std::vector<std::string>{"Held"});
}

}  // namespace
}  // namespace quorvel::page
