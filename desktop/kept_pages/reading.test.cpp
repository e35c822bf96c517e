/*
 * Checks the page readers and searches against small pages built in memory, mostly by comparing
 * whole answer strings and counts. The cases sit on the edges: limits of 0 or above the maximum,
 * the size cap, multi-byte characters, touching context ranges, empty matches and refused
 * patterns. Each test builds its own page, so none depends on another having run.
 */
#include "kept_pages/reading.hpp"

#include <gtest/gtest.h>

namespace quorvel::page {
namespace {

KeptPage with_lines(std::vector<std::string> lines) {
  KeptPage p;
  p.id = "p";
  p.lines = std::move(lines);
  return p;
}

// Each line ends in its own number counted from 1, so a wrong offset shows up in the expected
// text. The width counts the x's alone, without the digits, and 0 works as 1.
std::vector<std::string> numbered(std::size_t n, std::size_t width = 1) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= n; ++i) out.push_back(std::string(width > 1 ? width : 1, 'x') + std::to_string(i));
  return out;
}

TEST(PageReading, clips_lines_by_characters) {
  EXPECT_EQ(clip_line(std::string(2000, 'a')), std::string(2000, 'a'));
  EXPECT_EQ(clip_line(std::string(2001, 'a')), std::string(2000, 'a') + "…");
  std::string wide;
  // The euro sign takes three bytes, so this line is 6000 bytes long and still comes whole: the
  // limit counts characters.
  for (int i = 0; i < 2000; ++i) wide += "€";
  EXPECT_EQ(clip_line(wide), wide);
  EXPECT_EQ(clip_line(wide + "€"), wide + "…");
}

TEST(PageReading, reads_text_in_numbered_parts_within_the_cap) {
  auto page = with_lines(numbered(3));
  auto whole = read_page_text(page, std::nullopt, std::nullopt).value();
  EXPECT_EQ(whole.text, "1: x1\n2: x2\n3: x3");
  EXPECT_EQ((std::tuple{whole.from, whole.to, whole.total}), (std::tuple{1ull, 3ull, 3ull}));
  // A from of 0 reads as the first line and a limit of 0 as one line.
  auto from_zero = read_page_text(page, 0, 0).value();
  EXPECT_EQ((std::tuple{from_zero.from, from_zero.to, from_zero.text}), (std::tuple{1ull, 1ull, std::string("1: x1")}));
  // 900 is first lowered to 500 and then to the single line left.
  auto last = read_page_text(page, 3, 900).value();
  EXPECT_EQ((std::tuple{last.from, last.to}), (std::tuple{3ull, 3ull}));
  EXPECT_EQ(read_page_text(page, 4, std::nullopt).error().message, "the page's text has 3 lines");
  EXPECT_EQ(read_page_text(with_lines({}), 1, std::nullopt).error().message, "the page's text has 0 lines");

  // 19 lines of 1000 bytes and their line feeds make 19018 bytes; a 20th would pass 20000.
  std::vector<std::string> long_lines;
  for (int i = 1; i <= 600; ++i) {
    // The number's prefix is taken off the length, so every numbered line is exactly 1000 bytes
    // however many digits it has.
    std::string prefix = std::to_string(i) + ": ";
    long_lines.push_back(std::string(1000 - prefix.size(), 'y'));
  }
  auto capped = read_page_text(with_lines(long_lines), std::nullopt, 500).value();
  EXPECT_EQ(capped.to, 19u);
  EXPECT_EQ(capped.text.size(), 19018u);
  // The default limit of 150 lines ends at the same place, because the size cap is reached first.
  EXPECT_EQ(read_page_text(with_lines(long_lines), std::nullopt, std::nullopt).value().to, 19u);
  auto defaults = read_page_text(with_lines(numbered(600)), std::nullopt, std::nullopt).value();
  EXPECT_EQ(defaults.to, 150u);
  // These lines are short enough for 500 of them to stay under the size cap, so here the limit
  // decides.
  EXPECT_EQ(read_page_text(with_lines(numbered(600)), std::nullopt, 900).value().to, 500u);
}

TEST(PageReading, a_first_item_over_the_cap_comes_whole_and_alone) {
  auto [text, held] = fit_answer({std::string(25000, 'h'), "next"});
  EXPECT_EQ(text.size(), 25000u);
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(fit_answer({}), (std::pair<std::string, std::size_t>{"", 0}));
}

TEST(PageReading, lists_links_numbered) {
  KeptPage page;
  // The second link has no text, which checks that its number is followed by one space and not
  // two.
  page.links = {{"Ada", "https://x/in/ada/"}, {"", "https://icon/"}};
  auto part = list_page_links(page, std::nullopt, std::nullopt).value();
  EXPECT_EQ(part.links, "1. Ada → https://x/in/ada/\n2. → https://icon/");
  EXPECT_EQ(list_page_links(page, 3, std::nullopt).error().message, "the page has 2 links");
  // With nothing to list, to is 0, one below from.
  auto none = list_page_links(KeptPage{}, std::nullopt, std::nullopt).value();
  EXPECT_EQ((std::tuple{none.from, none.to, none.total, none.links}), (std::tuple{1ull, 0ull, 0ull, std::string()}));
}

TEST(PageReading, slices_html_on_character_boundaries) {
  KeptPage page;
  page.html = "a€b<p>xyz";  // € takes bytes 1 to 3
  // Byte 2 lies inside the euro sign, so the start moves back to 1; 2 + 1 = 3 is inside it too, so
  // the end moves on to 4.
  auto inside = read_page_html(page, 2, 1).value();
  EXPECT_EQ((std::tuple{inside.from, inside.to, inside.html}), (std::tuple{1ull, 4ull, std::string("€")}));
  auto whole = read_page_html(page, 0, 4000).value();
  EXPECT_EQ((std::tuple{whole.from, whole.to, whole.total}), (std::tuple{0ull, 11ull, 11ull}));
  // A length of 0 is raised to 1, which gives the single byte at 5.
  auto one = read_page_html(page, 5, 0).value();
  EXPECT_EQ(one.html, "<");
  EXPECT_EQ(read_page_html(page, 11, std::nullopt).error().message, "the page's HTML is 11 bytes long");
  // Asking for bytes 0 to 3 ends at 4, after the euro sign. The next read takes 4 to 7, and the
  // two join without a gap or an overlap.
  auto first = read_page_html(page, 0, 3).value();
  auto next = read_page_html(page, first.to, 3).value();
  EXPECT_EQ(first.html + next.html, "a€b<p");
  EXPECT_EQ(next.from, first.to);
}

TEST(PageReading, greps_text_lines_with_joined_context) {
  std::vector<std::string> lines = numbered(20);
  lines[4] = "match five";
  lines[9] = "match ten";
  auto together = grep(with_lines(lines), {"match", std::nullopt, false, 2, std::nullopt}).value();
  EXPECT_EQ(together.found,
            "3- x3\n4- x4\n5: match five\n6- x6\n7- x7\n8- x8\n9- x9\n10: match ten\n11- x11\n12- x12");
  lines[9] = "x10";
  lines[10] = "match eleven";
  auto apart = grep(with_lines(lines), {"match", std::nullopt, false, 2, std::nullopt}).value();
  EXPECT_EQ(apart.found, "3- x3\n4- x4\n5: match five\n6- x6\n7- x7\n--\n9- x9\n10- x10\n11: match eleven\n12- x12\n13- x13");
  EXPECT_EQ(apart.shown, 2u);

  std::vector<std::string> near = numbered(8);
  near[4] = "hit";
  near[5] = "hit";
  auto limited = grep(with_lines(near), {"hit", std::nullopt, false, std::nullopt, 1}).value();
  EXPECT_EQ((std::tuple{limited.matches, limited.shown}), (std::tuple{2ull, 1ull}));
  EXPECT_NE(limited.found.find("6- hit"), std::string::npos);

  auto edges = grep(with_lines({"hit", "b", "c", "d", "hit"}), {"^hit$", std::nullopt, false, 2, std::nullopt}).value();
  EXPECT_EQ(edges.found, "1: hit\n2- b\n3- c\n4- d\n5: hit");
}

TEST(PageReading, greps_links_by_text_or_address_keeping_their_numbers) {
  KeptPage page;
  for (int i = 1; i <= 7; ++i) page.links.push_back({"Link " + std::to_string(i), "https://x/" + std::to_string(i)});
  // Only the last link's address holds the pattern, so its number 7 must come from the page and
  // not from the hits. The context of 5 has no effect on links.
  page.links[6].href = "https://www.linkedin.com/in/ada/";
  auto found = grep(page, {"linkedin", Within::links, false, 5, std::nullopt}).value();
  EXPECT_EQ((std::tuple{found.matches, found.shown}), (std::tuple{1ull, 1ull}));
  EXPECT_EQ(found.found, "7. Link 7 → https://www.linkedin.com/in/ada/");
}

TEST(PageReading, greps_html_in_passages_with_their_positions) {
  KeptPage page;
  page.html = std::string(300, ' ') + "<a>one</a>" + std::string(40, '-') + "<a>two</a>" + std::string(300, '.');
  auto found = grep(page, {"<a>", Within::html, false, std::nullopt, std::nullopt}).value();
  // The first match is at byte 300, and the default context of 150 runs its passage from 150 to
  // 453. The second match, at 350, starts inside it, so it is counted but not shown apart.
  EXPECT_EQ((std::tuple{found.matches, found.shown}), (std::tuple{2ull, 1ull}));
  EXPECT_TRUE(found.found.starts_with("@150: <a>one</a>")) << found.found;
  auto bare = grep(page, {"two", Within::html, false, 0, std::nullopt}).value();
  EXPECT_EQ(bare.found, "@353: two");
  // The page has no x, so the pattern matches empty before each character and once at the end. The
  // limit of 1 does not lower the count.
  auto empty = grep(page, {"x*", Within::html, false, 0, 1}).value();
  EXPECT_EQ(empty.matches, page.html.size() + 1);
}

TEST(PageReading, follows_the_case_option_and_refuses_bad_patterns) {
  auto page = with_lines({"Founder at ACME"});
  EXPECT_EQ(grep(page, {"acme", std::nullopt, false, std::nullopt, std::nullopt}).value().matches, 1u);
  EXPECT_EQ(grep(page, {"acme", std::nullopt, true, std::nullopt, std::nullopt}).value().matches, 0u);
  auto none = grep(page, {"zzz", std::nullopt, false, std::nullopt, std::nullopt}).value();
  EXPECT_EQ((std::tuple{none.matches, none.shown, none.found}), (std::tuple{0ull, 0ull, std::string()}));
  auto unclosed = grep(page, {"(founder", std::nullopt, false, std::nullopt, std::nullopt});
  // An assertion that ends the test is needed, since the next line reads the error, which only a
  // failed result has.
  ASSERT_FALSE(unclosed.ok());
  EXPECT_TRUE(unclosed.error().message.starts_with("not a valid regular expression: ")) << unclosed.error().message;
  // RE2 has no lookahead, so this pattern is refused though other engines take it.
  EXPECT_FALSE(grep(page, {"(?=x)", std::nullopt, false, std::nullopt, std::nullopt}).ok());
  EXPECT_FALSE(grep(page, {std::string(300, '(') + std::string(300, ')'), std::nullopt, false, std::nullopt,
                           std::nullopt}).ok());
  // A short pattern can be refused for its compiled size as well as for its syntax.
  auto huge = grep(page, {"\\pL{1000}\\pN{1000}\\pL{1000}", std::nullopt, false, std::nullopt, std::nullopt});
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error().message,
            "not a valid regular expression: Compiled regex exceeds size limit of 10485760 bytes.");
}

}  // namespace
}  // namespace quorvel::page
