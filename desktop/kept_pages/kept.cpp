/*
 * Cleans a page's text and links, keeps the result in a ring of limited length and finds it again
 * by id. Cleaning decodes UTF-8 one code point at a time, so that Unicode spaces count as well as
 * ASCII ones. Pages are built before the ring is touched and are handed out as shared pointers to
 * const, so a reader can go on using one that has left the ring.
 */
#include "kept_pages/kept.hpp"

#include "core/json/codec.hpp"
#include "text/utf8.hpp"
#include "text/uuid.hpp"

namespace quorvel::page {

QV_JSON_DEFINE(Link)
QV_JSON_DEFINE(Page)

namespace {

// Sets length whatever the answer, since callers step forward by it. Bytes that do not decode
// count as not white and are therefore kept.
bool white_at(std::string_view text, std::size_t at, std::size_t& length) {
  auto d = utf8::decode(text, at);
  length = d.length;
  return d.valid && utf8::is_white_space(d.code_point);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0, n = 0;
  while (begin < text.size() && white_at(text, begin, n)) begin += n;
  // Scans forward, as code points are decoded from their first byte, and moves end just past the
  // last one that is not white: " a b " gives begin 1, end 4 and so "a b".
  std::size_t end = begin, at = begin;
  while (at < text.size()) {
    bool white = white_at(text, at, n);
    at += n;
    if (!white) end = at;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_run = false;
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size(); at += n) {
    if (white_at(text, at, n)) {
      in_run = true;
      continue;
    }
    // The space is written when the next visible character arrives, so runs at the start and end
    // leave nothing: "  a \t b " becomes "a b".
    if (in_run && !out.empty()) out += ' ';
    in_run = false;
    out.append(text.substr(at, n));
  }
  return out;
}

std::vector<std::string> normalise_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The comparison includes the end itself: empty text, or text after a final line feed, gives one
  // last empty line, which is then dropped.
  while (start <= text.size()) {
    auto feed = text.find('\n', start);
    auto line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    auto kept = collapse_white_space(line);
    // Compares with the last line kept, after collapsing, so a blank line between two equal ones
    // does not save the second. Equal lines further apart both stay.
    if (!kept.empty() && (lines.empty() || lines.back() != kept)) lines.push_back(std::move(kept));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

std::vector<Link> normalise_links(const std::vector<Link>& links) {
  std::vector<Link> out;
  for (const auto& link : links) {
    Link made{collapse_white_space(link.text), std::string(trim_white_space(link.href))};
    // The address is trimmed first, so leading spaces do not hide the script prefix.
    if (made.href.empty() || made.href.starts_with("javascript:")) continue;
    bool seen = false;
    // Both parts must match: one address under two texts stays as two links, and a repeat leaves
    // the first in its place.
    for (const auto& earlier : out) seen = seen || (earlier.text == made.text && earlier.href == made.href);
    if (!seen) out.push_back(std::move(made));
  }
  return out;
}

std::shared_ptr<const KeptPage> keep_page(KeptPages& pages, const Page& page) {
  auto kept = std::make_shared<const KeptPage>(
      KeptPage{text::uuid_v4(), page.url, page.title, page.html, normalise_lines(page.text), normalise_links(page.links)});
  pages.with([&](auto& ring) {
    // Adding at the back and removing from the front leaves the newest pages, with the new one
    // among them.
    ring.push_back(kept);
    while (ring.size() > kept_pages_limit) ring.pop_front();
  });
  return kept;
}

quorvel::core::Result<std::shared_ptr<const KeptPage>> page_lookup(KeptPages& pages, const std::string& id) {
  // The return type is spelled out because the two returns differ in type. The pointer is copied
  // out, so the page stays alive if it is evicted straight afterwards.
  auto found = pages.with([&](auto& ring) -> std::shared_ptr<const KeptPage> {
    for (const auto& p : ring)
      if (p->id == id) return p;
    return nullptr;
  });
  if (!found)
    return quorvel::core::fail("no page with id " + id +
                              ": only the pages of the latest messages are kept; ask the user to send their message "
                              "again with the page open");
  return found;
}

}  // namespace quorvel::page
