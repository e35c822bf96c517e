/*
 * Turns a kept page into answers of bounded size: an outline, numbered text lines, numbered links,
 * a byte slice of the HTML, or search hits. Most answers are built the same way: a range or a set
 * of hits is worked out, rendered as one string per item, and passed to fit_answer, whose held
 * count then sets the reported end or shown number. read_page_html is bounded by its length limit
 * instead. grep compiles the pattern once and hands it to one of three searchers. The page is only
 * read, and no state is kept between calls.
 */
#include "kept_pages/reading.hpp"

#include <re2/re2.h>

#include <algorithm>

#include "core/json/codec.hpp"
#include "core/patterns.hpp"
#include "core/texts.hpp"

namespace quorvel::page {

QV_JSON_DEFINE(Within)
QV_JSON_DEFINE(Outline)
QV_JSON_DEFINE(TextPart)
QV_JSON_DEFINE(LinksPart)
QV_JSON_DEFINE(HtmlPart)
QV_JSON_DEFINE(Found)

namespace {

using quorvel::core::fail;
using quorvel::core::Result;

// The clamp to 1..most applies to given values and fallbacks alike, so a limit of 0 becomes 1, and
// 900 with a most of 500 becomes 500.
std::size_t settle(std::optional<usize> given, std::size_t fallback, std::size_t most) {
  std::size_t v = given ? std::size_t(*given) : fallback;
  return std::clamp<std::size_t>(v, 1, most);
}

// A UTF-8 continuation byte has the form 10xxxxxx, so the mask gives 0x80 only inside a character.
// The end of the text counts as a start, which lets a slice end there.
bool starts_character(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t back_to_character(std::string_view text, std::size_t at) {
  while (at > 0 && !starts_character(text, at)) --at;
  return at;
}

std::size_t on_to_character(std::string_view text, std::size_t at) {
  // A position past the end comes back as the size, so callers may pass at + 1 without checking it
  // first.
  if (at >= text.size()) return text.size();
  while (at < text.size() && !starts_character(text, at)) ++at;
  return at;
}

Result<std::shared_ptr<const RE2>> compile(const GrepQuery& query) {
  using core::patterns::Case;
  return core::patterns::compile(query.pattern, query.case_sensitive ? Case::sensitive : Case::insensitive);
}

bool matches(const RE2& re, std::string_view text) { return core::patterns::finds(re, text); }

Found grep_text(const KeptPage& page, const RE2& re, std::size_t context, std::size_t limit) {
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < page.lines.size(); ++i)
    if (matches(re, page.lines[i])) hits.push_back(i);
  Found out;
  out.matches = hits.size();
  // Context is built around the first hits only, while matches has already counted them all.
  std::vector<std::size_t> shown(hits.begin(), hits.begin() + std::min(limit, hits.size()));
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (auto i : shown) {
    // The comparison keeps the unsigned subtraction from wrapping: index 1 with context 2 starts
    // at 0.
    std::size_t first = i >= context ? i - context : 0;
    std::size_t last = std::min(i + context, page.lines.size() - 1);
    // Ranges that overlap or touch are joined, so no line is printed twice. With context 2, hits
    // at indexes 4 and 9 give 2-6 and 7-11, and 7 <= 6 + 1 makes them one; a hit at 10 would give
    // 8-12 and stay apart.
    if (!ranges.empty() && first <= ranges.back().second + 1)
      ranges.back().second = std::max(ranges.back().second, last);
    else
      ranges.emplace_back(first, last);
  }
  std::vector<std::string> items;
  // Kept parallel to items, separators included, so that the number of items that fit can be
  // turned into a number of matches.
  std::vector<bool> is_match;
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    if (r > 0) {
      items.emplace_back("--");
      is_match.push_back(false);
    }
    for (std::size_t i = ranges[r].first; i <= ranges[r].second; ++i) {
      // Hits were gathered in line order, so shown is sorted as binary_search requires. A hit past
      // the limit that falls in another's context is marked as context.
      bool hit = std::binary_search(shown.begin(), shown.end(), i);
      items.push_back(std::to_string(i + 1) + (hit ? ": " : "- ") + clip_line(page.lines[i]));
      is_match.push_back(hit);
    }
  }
  auto [text, held] = fit_answer(items);
  out.found = std::move(text);
  out.shown = usize(std::count(is_match.begin(), is_match.begin() + long(held), true));
  return out;
}

Found grep_links(const KeptPage& page, const RE2& re, std::size_t limit) {
  Found out;
  std::vector<std::string> items;
  for (std::size_t i = 0; i < page.links.size(); ++i) {
    const auto& link = page.links[i];
    if (!matches(re, link.text) && !matches(re, link.href)) continue;
    // Counting goes on after the limit has stopped the collecting, and i + 1 is the link's place
    // in the page, not among the hits.
    ++out.matches;
    if (items.size() < limit) items.push_back(link_line(i + 1, link));
  }
  auto [text, held] = fit_answer(items);
  out.found = std::move(text);
  out.shown = held;
  return out;
}

Found grep_html(const KeptPage& page, const RE2& re, std::size_t context, std::size_t limit) {
  std::string_view html = page.html;
  re2::StringPiece whole(html.data(), html.size());
  Found out;
  std::vector<std::string> items;
  std::optional<std::size_t> passage_end;
  std::optional<std::size_t> last_end;
  std::size_t at = 0;
  while (at <= html.size()) {
    re2::StringPiece m;
    // The whole HTML is passed with a start offset, so the match's pointer less the start of html
    // is a byte position in the page.
    if (!re.Match(whole, at, html.size(), RE2::UNANCHORED, &m, 1)) break;
    std::size_t start = std::size_t(m.data() - html.data()), end = start + m.size();
    if (start == end && last_end && start == *last_end) {
      // An empty match right where the last one ended is no new match.
      if (at >= html.size()) break;
      at = on_to_character(html, at + 1);
      continue;
    }
    ++out.matches;
    // A match that starts inside the last passage is counted but gets no passage of its own.
    if (items.size() < limit && (!passage_end || start >= *passage_end)) {
      std::size_t from = back_to_character(html, start >= context ? start - context : 0);
      std::size_t to = on_to_character(html, std::min(end + context, html.size()));
      items.push_back("@" + std::to_string(from) + ": " + collapse_white_space(html.substr(from, to - from)));
      passage_end = to;
    }
    last_end = end;
    if (end > start) {
      at = end;
    } else {
      // An empty match must move on by a character, or the same place would match again without
      // end.
      if (end >= html.size()) break;
      at = on_to_character(html, end + 1);
    }
  }
  auto [text, held] = fit_answer(items);
  out.found = std::move(text);
  out.shown = held;
  return out;
}

}  // namespace

std::string clip_line(std::string_view line) {
  auto head = quorvel::core::take_chars(line, longest_line);
  // Equal sizes mean nothing was cut, so only a shortened line gets the ellipsis.
  if (head.size() == line.size()) return std::string(line);
  return std::string(head) + "…";
}

std::vector<std::string> number_lines(const std::vector<std::string>& lines, std::size_t first, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = first; i < first + count && i < lines.size(); ++i)
    out.push_back(std::to_string(i + 1) + ": " + clip_line(lines[i]));
  return out;
}

std::string link_line(std::size_t number, const Link& link) {
  std::string text = clip_line(link.text);
  return std::to_string(number) + ". " + text + (text.empty() ? "" : " ") + "→ " + link.href;
}

std::pair<std::string, std::size_t> fit_answer(const std::vector<std::string>& items) {
  if (items.empty()) return {"", 0};
  std::string text = items.front();
  std::size_t held = 1;
  for (std::size_t i = 1; i < items.size(); ++i) {
    // The 1 is the joining line feed: two items of 10000 bytes would make 20001, so the second is
    // left out.
    if (text.size() + 1 + items[i].size() > answer_cap) break;
    text += '\n';
    text += items[i];
    ++held;
  }
  return {std::move(text), held};
}

Outline read_page(const KeptPage& page) {
  return Outline{page.url,
                 page.title,
                 page.lines.size(),
                 page.links.size(),
                 page.html.size(),
                 fit_answer(number_lines(page.lines, 0, outline_lines)).first};
}

Result<TextPart> read_page_text(const KeptPage& page, std::optional<usize> from, std::optional<usize> limit) {
  std::size_t n = page.lines.size();
  std::size_t first = from && *from > 0 ? std::size_t(*from) : 1;
  // A page without lines always fails here, since first is at least 1.
  if (first > n) return fail("the page's text has " + std::to_string(n) + " lines");
  std::size_t count = std::min(settle(limit, text_limit_default, parts_limit_max), n - first + 1);
  auto [text, held] = fit_answer(number_lines(page.lines, first - 1, count));
  // count is at least 1 and the first item always fits, so held is never 0 and reading on from to
  // + 1 makes progress.
  return TextPart{first, first + held - 1, n, std::move(text)};
}

Result<LinksPart> list_page_links(const KeptPage& page, std::optional<usize> from, std::optional<usize> limit) {
  std::size_t n = page.links.size();
  std::size_t first = from && *from > 0 ? std::size_t(*from) : 1;
  // Unlike the text, a page without links is no error: it answers an empty list whose to is one
  // below its from.
  if (n != 0 && first > n) return fail("the page has " + std::to_string(n) + " links");
  std::size_t most = settle(limit, links_limit_default, parts_limit_max);
  std::vector<std::string> items;
  for (std::size_t i = first - 1; i < n && items.size() < most; ++i) items.push_back(link_line(i + 1, page.links[i]));
  auto [text, held] = fit_answer(items);
  return LinksPart{first, first - 1 + held, n, std::move(text)};
}

Result<HtmlPart> read_page_html(const KeptPage& page, usize from, std::optional<usize> length) {
  std::string_view html = page.html;
  std::size_t h = html.size();
  std::size_t bytes = settle(length, html_length_default, html_length_max);
  if (from >= h) return fail("the page's HTML is " + std::to_string(h) + " bytes long");
  std::size_t start = back_to_character(html, std::size_t(from));
  // The end is measured from the position asked for, not from the moved start, and moves on to a
  // whole character. It is therefore a boundary itself, and a read from it neither repeats nor
  // skips bytes.
  std::size_t end = std::size_t(from) + bytes < h ? on_to_character(html, std::size_t(from) + bytes) : h;
  return HtmlPart{start, end, h, std::string(html.substr(start, end - start))};
}

Result<Found> grep(const KeptPage& page, const GrepQuery& query) {
  Within within = query.within.value_or(Within::text);
  std::size_t limit = settle(query.limit, grep_limit_default, grep_limit_max);
  QV_TRY(auto re, compile(query));
  switch (within) {
    case Within::text:
      // Context is only capped, not settled, so 0 stays 0 and shows the matches alone.
      return grep_text(page, *re, std::min<std::size_t>(query.context.value_or(text_context_default), text_context_max),
                       limit);
    case Within::links:
      return grep_links(page, *re, limit);
    case Within::html:
      return grep_html(page, *re, std::min<std::size_t>(query.context.value_or(html_context_default), html_context_max),
                       limit);
  }
  return Found{};
}

}  // namespace quorvel::page
