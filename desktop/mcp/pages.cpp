#include "mcp/pages.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "kept_pages/kept.hpp"

namespace quorvel::mcp {

QV_JSON_DEFINE(PageArgs)
QV_JSON_DEFINE(PagePartArgs)
QV_JSON_DEFINE(PageHtmlArgs)
QV_JSON_DEFINE(GrepPageArgs)

namespace {

using quorvel::core::Result;

Route read_page() {
  return tool<PageArgs, page::Outline>(
      "read_page",
      "Start here with a page the user sent from Chrome: its address, title, how many lines of text and links it has, "
      "how long its HTML is, and its first 40 lines.",
      [](Server& server, PageArgs args) -> Task<page::Outline> {
        QV_CO_TRY(auto kept, page::page_lookup(*server.state(), args.pageId));
        co_return page::read_page(*kept);
      });
}

Route read_page_text() {
  return tool<PagePartArgs, page::TextPart>(
      "read_page_text",
      "Reads a page's text, what it shows as Chrome lays it out, in numbered lines (blank and repeated lines left out), "
      "a part at a time. To find something specific, grep_page is cheaper.",
      [](Server& server, PagePartArgs args) -> Task<page::TextPart> {
        QV_CO_TRY(auto kept, page::page_lookup(*server.state(), args.pageId));
        co_return page::read_page_text(*kept, args.from, args.limit);
      });
}

Route list_page_links() {
  return tool<PagePartArgs, page::LinksPart>(
      "list_page_links",
      "Lists a page's links, numbered, each its text and its full address, each once, a part at a time. To find some, "
      "grep_page with within \"links\" is cheaper.",
      [](Server& server, PagePartArgs args) -> Task<page::LinksPart> {
        QV_CO_TRY(auto kept, page::page_lookup(*server.state(), args.pageId));
        co_return page::list_page_links(*kept, args.from, args.limit);
      });
}

Route grep_page() {
  return tool<GrepPageArgs, page::Found>(
      "grep_page",
      "Searches a page with a regular expression, in its text, its links or its HTML, and shows the matches with what "
      "is around them, as grep does: how many there are, and the first ones. In HTML, each passage starts with its "
      "position, to read more around it with read_page_html. Use it to find a name, a profile link, a date, or data "
      "the text does not show (the HTML's attributes and scripts).",
      [](Server& server, GrepPageArgs args) -> Task<page::Found> {
        QV_CO_TRY(auto kept, page::page_lookup(*server.state(), args.pageId));
        co_return page::grep(*kept, page::GrepQuery{std::move(args.pattern), args.within,
                                                    args.caseSensitive.value_or(false), args.context, args.limit});
      });
}

Route read_page_html() {
  return tool<PageHtmlArgs, page::HtmlPart>(
      "read_page_html",
      "Reads a page's HTML from a position, in bytes: one grep_page gave, to see the markup around a match, or 0 for "
      "the start. Prefer the text and grep_page; the HTML is long.",
      [](Server& server, PageHtmlArgs args) -> Task<page::HtmlPart> {
        QV_CO_TRY(auto kept, page::page_lookup(*server.state(), args.pageId));
        co_return page::read_page_html(*kept, args.from, args.length);
      });
}

}  // namespace

Router page_tool_router() {
  Router router;
  router.add(read_page());
  router.add(read_page_text());
  router.add(list_page_links());
  router.add(grep_page());
  router.add(read_page_html());
  return router;
}

}  // namespace quorvel::mcp
