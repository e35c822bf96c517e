#pragma once
// What the page tools show of a kept page: numbered lines, link lines, slices of the HTML on
// character boundaries and regular-expression searches, each answer's text capped in size.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "kept_pages/kept.hpp"

namespace quorvel::page {

using json::usize;

// Limits of one answer.
inline constexpr std::size_t answer_cap = 20000;         // bytes of an answer's text, first item always whole
inline constexpr std::size_t longest_line = 2000;        // characters shown of one line
inline constexpr std::size_t outline_lines = 40;
inline constexpr std::size_t text_limit_default = 150, links_limit_default = 100, parts_limit_max = 500;
inline constexpr std::size_t html_length_default = 4000, html_length_max = 20000;
inline constexpr std::size_t grep_limit_default = 20, grep_limit_max = 100;
inline constexpr std::size_t text_context_default = 2, text_context_max = 10;
inline constexpr std::size_t html_context_default = 150, html_context_max = 1000;

enum class Within { text, links, html };
constexpr auto describe(Within) {
  using enum Within;
  return json::enumeration<Within>("What [`grep`] searches.", json::word(text, "text", "The text, line by line."),
                                   json::word(links, "links", "Each link's text and address."),
                                   json::word(html, "html",
                                              "The HTML, all of it, tags, attributes and the data in its scripts "
                                              "included."))
      .named("Within");
}
QV_JSON(Within);

struct Outline {
  std::string url;
  std::string title;
  usize lines = 0;
  usize links = 0;
  usize html_length = 0;
  std::string start;
  static constexpr auto describe() {
    return json::record<Outline>(
        "What a page is, at a glance, to decide how to read it.", json::field<&Outline::url>("url"),
        json::field<&Outline::title>("title"),
        json::field<&Outline::lines>("lines", "How many lines of text it has (read_page_text)."),
        json::field<&Outline::links>("links", "How many links it has (list_page_links)."),
        json::field<&Outline::html_length>("htmlLength", "How long its HTML is, in bytes (read_page_html)."),
        json::field<&Outline::start>("start", R"(Its first lines, numbered: "1: Ada Lovelace\n2: Founder at Acme".)"));
  }
};
QV_JSON(Outline);

struct TextPart {
  usize from = 0;
  usize to = 0;
  usize total = 0;
  std::string text;
  static constexpr auto describe() {
    return json::record<TextPart>(
        "Some lines of a page's text.",
        json::field<&TextPart::from>("from", "The first line shown and the last, counted from 1; read on from `to + 1`."),
        json::field<&TextPart::to>("to"), json::field<&TextPart::total>("total", "How many lines the text has."),
        json::field<&TextPart::text>("text", R"(The lines, numbered: "41: Experience\n42: Founder · Acme".)"));
  }
};
QV_JSON(TextPart);

struct LinksPart {
  usize from = 0;
  usize to = 0;
  usize total = 0;
  std::string links;
  static constexpr auto describe() {
    return json::record<LinksPart>(
        "Some links of a page.",
        json::field<&LinksPart::from>("from", "The first link shown and the last, counted from 1; read on from `to + 1`."),
        json::field<&LinksPart::to>("to"), json::field<&LinksPart::total>("total", "How many links the page has."),
        json::field<&LinksPart::links>(
            "links",
            R"(The links, numbered, each its text and its address: "3. Ada Lovelace → https://…/in/ada-lovelace/".)"));
  }
};
QV_JSON(LinksPart);

struct HtmlPart {
  usize from = 0;
  usize to = 0;
  usize total = 0;
  std::string html;
  static constexpr auto describe() {
    return json::record<HtmlPart>("Part of a page's HTML.",
                                  json::field<&HtmlPart::from>("from", "Where it starts and ends, in bytes; read on from `to`."),
                                  json::field<&HtmlPart::to>("to"),
                                  json::field<&HtmlPart::total>("total", "How long the whole HTML is."),
                                  json::field<&HtmlPart::html>("html"));
  }
};
QV_JSON(HtmlPart);

struct Found {
  usize matches = 0;
  usize shown = 0;
  std::string found;
  static constexpr auto describe() {
    return json::record<Found>(
        "What a search found.",
        json::field<&Found::matches>("matches",
                                     "How many matches the page has: lines of text, links, or places in its HTML."),
        json::field<&Found::shown>("shown",
                                   "How many of them are shown: the first, up to the limit, fewer when they would pass "
                                   "the\nanswer's size. In HTML, a match inside the one before's context shows in it."),
        json::field<&Found::found>(
            "found",
            "Text: the lines, numbered, a match's \"12: …\", its context's \"11- …\", \"--\" between\npassages. "
            "Links: as list_page_links shows them. HTML: each passage after its position,\nfor read_page_html, its "
            "spaces collapsed: \"@48120: <a href=\\\"…\\\">Ada Lovelace</a>\"."));
  }
};
QV_JSON(Found);

// The line whole, or its first 2000 characters and "…".
std::string clip_line(std::string_view line);
// "{n}: {line}" for count lines from index first (from 0).
std::vector<std::string> number_lines(const std::vector<std::string>& lines, std::size_t first, std::size_t count);
// "{n}. {text} → {href}", no space before the arrow when the text is empty.
std::string link_line(std::size_t number, const Link& link);
// The items joined by line feeds while within the cap, the first one always; and how many it holds.
std::pair<std::string, std::size_t> fit_answer(const std::vector<std::string>& items);

Outline read_page(const KeptPage& page);
// from: 1 when not given or 0; limit: 150 when not given, 1 when 0, at most 500.
quorvel::core::Result<TextPart> read_page_text(const KeptPage& page, std::optional<usize> from, std::optional<usize> limit);
quorvel::core::Result<LinksPart> list_page_links(const KeptPage& page, std::optional<usize> from,
                                                std::optional<usize> limit);
quorvel::core::Result<HtmlPart> read_page_html(const KeptPage& page, usize from, std::optional<usize> length);

struct GrepQuery {
  std::string pattern;
  std::optional<Within> within;
  bool case_sensitive = false;
  std::optional<usize> context;
  std::optional<usize> limit;
};
// "not a valid regular expression: …" for a pattern the engine refuses.
quorvel::core::Result<Found> grep(const KeptPage& page, const GrepQuery& query);

}  // namespace quorvel::page
