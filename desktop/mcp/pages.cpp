/*
 * Answers questions about kept pages: each handler finds the page by its id in the server state's
 * `kept_pages`, then hands it to the matching function in `page`, which does the reading. The
 * handlers hold no state of their own and await nothing. `page_tools` ties them to their names and
 * to the descriptions the assistant chooses by; all but grep_page are wrapped in `from_memory`.
 */
#include "mcp/pages.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "kept_pages/kept.hpp"
#include "mcp/from_memory.hpp"
#include "mcp/router.hpp"

namespace quorvel::mcp {

// Each type here is declared with `QV_JSON` in the header; a new argument type needs both lines.
QV_JSON_DEFINE(PageArgs)
QV_JSON_DEFINE(PagePartArgs)
QV_JSON_DEFINE(PageHtmlArgs)
QV_JSON_DEFINE(GrepPageArgs)

namespace {

Task<page::Outline> read_page(Server& server, PageArgs args) {
  QV_CO_TRY(auto kept, page::page_lookup(server.state()->kept_pages, args.page_id));
  co_return page::read_page(*kept);
}

// `from` and `limit` go on as they came, unset when left out; the defaults their descriptions
// promise are not filled in here.
Task<page::TextPart> read_page_text(Server& server, PagePartArgs args) {
  QV_CO_TRY(auto kept, page::page_lookup(server.state()->kept_pages, args.page_id));
  co_return page::read_page_text(*kept, args.from, args.limit);
}

Task<page::LinksPart> list_page_links(Server& server, PagePartArgs args) {
  QV_CO_TRY(auto kept, page::page_lookup(server.state()->kept_pages, args.page_id));
  co_return page::list_page_links(*kept, args.from, args.limit);
}

Task<page::Found> grep_page(Server& server, GrepPageArgs args) {
  QV_CO_TRY(auto kept, page::page_lookup(server.state()->kept_pages, args.page_id));
  // The query is filled by position, so the order must follow `GrepQuery`'s fields. Only
  // `case_sensitive` gets its default here; the other optional ones are passed on unset. `args` is
  // the coroutine's own copy, so the pattern can be moved out.
  co_return page::grep(*kept, page::GrepQuery{std::move(args.pattern), args.within, args.case_sensitive.value_or(false),
                                              args.context, args.limit});
}

Task<page::HtmlPart> read_page_html(Server& server, PageHtmlArgs args) {
  QV_CO_TRY(auto kept, page::page_lookup(server.state()->kept_pages, args.page_id));
  co_return page::read_page_html(*kept, args.from, args.length);
}

}  // namespace

Router page_tools() {
  // The descriptions send the assistant from one tool to another by name (grep_page,
  // read_page_html), so renaming a tool means changing its neighbours' texts too.
  return Router{
      from_memory(tool(
          "read_page",
          "Start here with a page the user sent from Chrome: its address, title, how many lines of text and links it "
          "has, how long its HTML is, and its first 40 lines.",
          &read_page)),
      from_memory(tool(
          "read_page_text",
          "Reads a page's text, what it shows as Chrome lays it out, in numbered lines (blank and repeated lines left "
          "out), a part at a time. To find something specific, grep_page is cheaper.",
          &read_page_text)),
      from_memory(tool(
          "list_page_links",
          "Lists a page's links, numbered, each its text and its full address, each once, a part at a time. To find "
          "some, grep_page with within \"links\" is cheaper.",
          &list_page_links)),
      tool("grep_page",
           "Searches a page with a regular expression, in its text, its links or its HTML, and shows the matches with "
           "what is around them, as grep does: how many there are, and the first ones. In HTML, each passage starts "
           "with its position, to read more around it with read_page_html. Use it to find a name, a profile link, a "
           "date, or data the text does not show (the HTML's attributes and scripts).",
           &grep_page),
      from_memory(tool(
          "read_page_html",
          "Reads a page's HTML from a position, in bytes: one grep_page gave, to see the markup around a match, or 0 "
          "for the start. Prefer the text and grep_page; the HTML is long.",
          &read_page_html)),
  };
}

}  // namespace quorvel::mcp
