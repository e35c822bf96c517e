/*
 * Declares the arguments of the page tools as plain structs, each with a `describe()` that ties
 * its members to JSON keys and to the text a caller reads about them. Every record is closed and
 * begins with the page's id under the same key and wording. Optional members keep "left out" apart
 * from a given value, so that the default can be chosen later, by the handler or the reading
 * function behind it.
 */
#pragma once
// The page tools: how the assistant reads a page the user sent from Chrome with a chat message.

#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "kept_pages/reading.hpp"

namespace quorvel::mcp {

// Declaring it is enough for a function that only returns one; whoever calls `page_tools` needs
// mcp/router.hpp.
class Router;

namespace json = quorvel::core::json;
using json::usize;

// Shared by the four records, so that the id reads the same in each tool.
inline constexpr std::string_view page_id_description = "The page's id, from the message it came with.";

struct PageArgs {
  std::string page_id;
  static constexpr auto describe() {
    return json::record<PageArgs>("", json::field<&PageArgs::page_id>("pageId", page_id_description)).closed();
  }
};
QV_JSON(PageArgs);

// Serves both read_page_text and list_page_links, which is why the text for `limit` gives two sets
// of numbers. Positions count from 1 and `to` is the last one shown: after an answer with `to`
// 150, the next `from` is 151.
struct PagePartArgs {
  std::string page_id;
  std::optional<usize> from;
  std::optional<usize> limit;
  static constexpr auto describe() {
    return json::record<PagePartArgs>(
               "", json::field<&PagePartArgs::page_id>("pageId", page_id_description),
               json::field<&PagePartArgs::from>(
                   "from", "The first one to show, counted from 1; 1 when left out. Read on from the last answer's\n`to + 1`."),
               json::field<&PagePartArgs::limit>(
                   "limit", "How many to show: lines of text at most 500, 150 when left out; links at most 500, 100\nwhen "
                            "left out. Fewer come when they would make the answer too long."))
        .closed();
  }
};
QV_JSON(PagePartArgs);

// Unlike in `PagePartArgs`, `from` is a byte offset counted from 0, and reading goes on from `to`
// itself: after an answer with `to` 4000, the next `from` is 4000.
struct PageHtmlArgs {
  std::string page_id;
  usize from = 0;
  std::optional<usize> length;
  static constexpr auto describe() {
    return json::record<PageHtmlArgs>(
               "", json::field<&PageHtmlArgs::page_id>("pageId", page_id_description),
               json::field<&PageHtmlArgs::from>(
                   "from", "Where to start, in bytes: a position grep_page gave (\"@48120\"), or the last answer's\n`to`; 0 "
                           "for the start."),
               json::field<&PageHtmlArgs::length>("length", "How many bytes to show, at most 20,000; 4,000 when left out."))
        .closed();
  }
};
QV_JSON(PageHtmlArgs);

struct GrepPageArgs {
  std::string page_id;
  std::string pattern;
  std::optional<page::Within> within;
  std::optional<bool> case_sensitive;
  std::optional<usize> context;
  std::optional<usize> limit;
  static constexpr auto describe() {
    // The second example pattern is shown as it looks inside a JSON string. Once the C++ escapes
    // are undone it reads `linkedin\\.com/in/[^\"?/]+`, and once the JSON ones are too, the
    // expression is `linkedin\.com/in/[^"?/]+`.
    return json::record<GrepPageArgs>(
               "", json::field<&GrepPageArgs::page_id>("pageId", page_id_description),
               json::field<&GrepPageArgs::pattern>(
                   "pattern", "A regular expression, RE2 syntax (like JavaScript's, without lookaround):\n\"founder|ceo\", "
                              "\"linkedin\\\\.com/in/[^\\\"?/]+\"."),
               json::field<&GrepPageArgs::within>(
                   "within", "What to search: \"text\" (what the page shows, line by line), \"links\" (each link's text\nand "
                             "address) or \"html\" (all of it, attributes and the data in its scripts included).\n\"text\" "
                             "when left out."),
               json::field<&GrepPageArgs::case_sensitive>("caseSensitive",
                                                         "Whether \"Acme\" misses \"ACME\"; false when left out."),
               json::field<&GrepPageArgs::context>(
                   "context", "Around each match: in text, lines before and after, at most 10, 2 when left out; in\nHTML, "
                              "bytes, at most 1,000, 150 when left out."),
               json::field<&GrepPageArgs::limit>("limit", "How many matches to show, at most 100; 20 when left out."))
        .closed();
  }
};
QV_JSON(GrepPageArgs);

// The page tools' catalogue.
Router page_tools();

}  // namespace quorvel::mcp
