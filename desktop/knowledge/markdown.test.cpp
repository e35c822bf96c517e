/*
 * Feeds small HTML pages to page_title and html_to_markdown and compares the whole result with the
 * expected text. The first two tests are tables of input and output, one row per rule, and print
 * the page when a row fails. The last test probes the nesting limit from both sides: pages just
 * past it must be refused, while pages at the limit, or long but flat, must still be read.
 */
#include "knowledge/markdown.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace quorvel::knowledge;

// Builds the long pages for the nesting test; zero times gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct TitleRow {
  std::string page;
  std::optional<std::string> title;
};

// A no-break space and U+2003 count as white space here, so the second row comes out with single
// plain spaces. Only the first title is read, and tags inside it are dropped. A title that is
// blank after decoding, or never closed, gives no title rather than an empty one.
TEST(PageTitle, decodes_references_and_collapses_white_space) {
  for (const auto& [page, title] : std::initializer_list<TitleRow>{
           {"<html><HEAD><TITLE lang=en>  Ada   &amp;\n Lovelace </TITLE></HEAD>", "Ada & Lovelace"},
           {"<title>Caf&eacute;&nbsp;&#x263A;\u2003now</title>", "Café ☺ now"},
           {"<title>a <span>b</span></title><title>second</title>", "a b"},
           {"<p>no title here</p>", std::nullopt},
           {"<title></title>", std::nullopt},
           {"<title> \n &#32; </title>", std::nullopt},
           {"<title>never closed", std::nullopt},
           {"<title", std::nullopt},
       })
    EXPECT_EQ(page_title(page), title) << page;
}

struct MarkdownRow {
  std::string html;
  std::string markdown;
};

TEST(HtmlToMarkdown, writes_the_readable_part_simply) {
  // Some rows pin what is left out: a link without text disappears, one without an address keeps
  // only its text, and an image without alt text writes nothing. A failed conversion shows up as
  // "(failed)", which no row expects.
  for (const auto& [html, markdown] : std::initializer_list<MarkdownRow>{
           {"<head><title>T</title><style>p{}</style></head><body><nav>menu</nav><p>Hello</p>"
            "<script>x()</script><noscript>n</noscript><svg><text>s</text></svg><iframe>i</iframe>"
            "<footer>f</footer><form>q<input></form><button>b</button></body>",
            "Hello"},
           {"<h1>Title</h1><p>One <b>two</b> <em>three</em></p><h2> Sub <i>way</i></h2>",
            "# Title\n\nOne **two** *three*\n\n## Sub way"},
           {"<ul><li>a</li><li>b<ul><li>c</li></ul></li></ul><ol><li>x</li><li>y</li></ol>",
            "- a\n- b\n  - c\n\n1. x\n2. y"},
           {"<p><a href=\"https://x.test/a\">link</a> and <a href=\"/b\"></a> <a>bare</a></p>",
            "[link](https://x.test/a) and bare"},
           {"<p>Fish &amp; chips &lt;b&gt; &#169; &copy</p>", "Fish & chips <b> © ©"},
           {"<p>  a \n\t b  </p>\n<div>c</div>", "a b\n\nc"},
           {"<blockquote><p>q1</p><p>q2</p></blockquote><p>after</p>", "> q1\n>\n> q2\n\nafter"},
           {"<p>Use <code>ls -l</code></p><pre><code>a  b\n  c</code></pre>", "Use `ls -l`\n\n```\na  b\n  c\n```"},
           {"<table><tr><th>A</th><th>B</th></tr>\n<tr><td>1</td> <td>2</td></tr></table>",
            "| A | B |\n| --- | --- |\n| 1 | 2 |"},
           {"<p><img src=\"a.png\" alt=\"A cat\"><img src=\"b.png\"></p>", "![A cat](a.png)"},
           {"<p>a<br>b</p><hr><p>c</p>", "a\nb\n\n---\n\nc"},
           {"<p><b> </b>x<strong></strong></p>", "x"},
           {"  \n ", ""},
       })
    EXPECT_EQ(html_to_markdown(html).value_or("(failed)"), markdown) << html;
}

// Deep pages are refused before the parser, which slows with depth and frees its tree by recursion;
// the count never falls below what the parser will build, whatever tricks the tags play.
TEST(HtmlToMarkdown, refuses_pages_nested_too_deep_and_reads_long_flat_ones) {
  // One level past the limit, the smallest depth that must fail.
  const std::size_t deep = deepest_page + 1;
  // Each piece leaves at least one element open. A slash does not close a div, even one inside
  // svg, and an end tag that matches nothing, or that would have to cross an open div, closes
  // nothing.
  for (const auto& page : {repeat("<div>", deep), repeat("<div/>", deep), repeat("<span><div></span>", deep),
                           repeat("<div></x>", deep), repeat("<table><tr><td>", deep),
                           repeat("<svg><div/>", deep), repeat("<b><!-- x -->", deep)}) {
    auto md = html_to_markdown(page + "x");
    ASSERT_FALSE(md.ok()) << page.substr(0, 40);
    EXPECT_EQ(md.error().message, "could not read or write the file: the page nests its elements more than 1000 deep");
  }
  // The first page sits exactly on the limit. The others have thousands of tags but stay shallow:
  // a new p closes the open one, a closing div takes its open span along, a slash does close a
  // path inside svg, and a tag inside a script is only text.
  for (const auto& [page, text] : std::initializer_list<std::pair<std::string, std::string>>{
           {repeat("<div>", deepest_page) + "x", "x"},
           {repeat("<p>a", 5000), "a"},
           {repeat("<ul><li>a</li></ul>", 5000), "- a"},
           {repeat("<div><span>a</div>", 5000), "a"},
           {"<svg>" + repeat("<path d='M0 0'/>", 5000) + "</svg><p>a</p>", "a"},
           {repeat("<script>'<div>'</script><br>", 5000) + "a", "a"},
       }) {
    auto md = html_to_markdown(page);
    ASSERT_TRUE(md.ok()) << page.substr(0, 40);
    EXPECT_TRUE(md->ends_with(text)) << page.substr(0, 40);
  }
}

}  // namespace
