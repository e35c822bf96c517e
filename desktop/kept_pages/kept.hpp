#pragma once
// The pages the browser extension sends with a chat message, as sent and as kept. A kept page is
// made once, never changes, and is shared between the ring and every tool call reading it.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "runtime/locked.hpp"

namespace quorvel::page {

namespace json = quorvel::core::json;

struct Link {
  std::string text;
  std::string href;
  static constexpr auto describe() {
    return json::record<Link>("",
                              json::field<&Link::text>("text", R"(What it shows, "Ada Lovelace"; empty for an icon.)"),
                              json::field<&Link::href>("href", R"("https://www.linkedin.com/in/ada-lovelace/".)"))
        .closed();
  }
};
QV_JSON(Link);

struct Page {
  std::string url;
  std::string title;
  std::string html;
  std::string text;
  std::vector<Link> links;
  static constexpr auto describe() {
    return json::record<Page>(
               "A page as the panel sends it (panel/page.js).",
               json::field<&Page::url>("url", R"("https://www.linkedin.com/in/ada-lovelace/".)"),
               json::field<&Page::title>("title", R"("Ada Lovelace | LinkedIn".)"),
               json::field<&Page::html>("html", "All of it, as rendered: `document.documentElement.outerHTML`."),
               json::field<&Page::text>(
                   "text", "What it shows, as Chrome lays it out, one line per block: `document.body.innerText`."),
               json::field<&Page::links>("links", "Every link on it, its address made absolute by Chrome."))
        .closed();
  }
};
QV_JSON(Page);

struct KeptPage {
  std::string id;  // a random version-4 UUID, lower-case
  std::string url;
  std::string title;
  std::string html;
  std::vector<std::string> lines;  // trimmed, inner white space collapsed, no empty or repeated neighbours
  std::vector<Link> links;         // normalised, each text and address once
};

// How many pages the ring keeps; the oldest goes first.
inline constexpr std::size_t kept_pages_limit = 10;

using KeptPages = Locked<std::deque<std::shared_ptr<const KeptPage>>>;

// The text's lines as a kept page holds them.
std::vector<std::string> normalise_lines(std::string_view text);
// The links as a kept page holds them.
std::vector<Link> normalise_links(const std::vector<Link>& links);
// Trimmed of Unicode white space, every inner run made one space.
std::string collapse_white_space(std::string_view text);

// Makes the kept page under a new id and puts it at the back of the ring, evicting the oldest
// beyond the limit.
std::shared_ptr<const KeptPage> keep_page(KeptPages& pages, const Page& page);

// The kept page with exactly that id, or "no page with id …" naming it.
quorvel::core::Result<std::shared_ptr<const KeptPage>> page_lookup(KeptPages& pages, const std::string& id);

}  // namespace quorvel::page
