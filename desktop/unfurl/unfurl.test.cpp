/*
 * Checks the page reader from its parts to the whole: first the pairs read from meta elements,
 * then the bounds of short texts and of kept pages, then complete links built by unfurl. The
 * tables name an input and what is expected of it, and each check prints its row, so a failure can
 * be traced. The pages are strings made here, and no network is needed.
 */
#include "unfurl/unfurl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::unfurl {
namespace {

// The address has to be one the parser accepts, since the result is dereferenced unchecked.
core::links::WebUrl at(std::string_view address) { return *core::links::parse_web_url(address); }

// Writes the pairs as one string, [key=content] after [key=content], so that a single comparison
// covers their number, order and text; no pairs give an empty string.
std::string pairs_of(std::string_view html) {
  std::string out;
  for (const auto& [key, content] : meta_tags(html)) out += "[" + key + "=" + content + "]";
  return out;
}

TEST(MetaTags, read_the_pairs_of_quoted_property_name_and_content_attributes) {
  struct Row {
    const char* html;
    const char* pairs;
  };
  // The rows that expect an empty string show what yields no pair: a > inside a value, unquoted
  // values, a missing key or content, and an element whose name merely begins with meta. The row
  // with both property and name shows that the later attribute gives the key.
  for (const auto& [html, pairs] : std::initializer_list<Row>{
           {R"(<META PROPERTY="OG:TITLE" CONTENT="Hiring">)", "[og:title=Hiring]"},
           {R"(<meta content='Hiring' property='og:title'>)", "[og:title=Hiring]"},
           {R"(<meta property="og:image" name="twitter:image" content="x">)", "[twitter:image=x]"},
           {"<meta\n  property=\"og:description\"\n  content=\"two\nlines\">", "[og:description=two lines]"},
           {R"(<meta property="og:title" content="a > b">)", ""},
           {R"(<meta property=og:title content=Hiring>)", ""},
           {R"(<meta property="og:title">)", ""},
           {R"(<meta content="Hiring">)", ""},
           {R"(<metadata property="og:title" content="Hiring">)", ""},
           {R"(<meta>)", ""},
           {R"(<meta property="og:site_name" content="Tom &amp; Jerry">)", "[og:site_name=Tom & Jerry]"},
           {R"(<meta property="og:title" content="one"><p>x</p><meta property="og:title" content="two">)",
            "[og:title=one][og:title=two]"},
       })
    EXPECT_EQ(pairs_of(html), pairs) << html;
}

TEST(CleanRule, collapses_white_space_and_drops_what_is_empty_or_too_long) {
  // The no-break space counts as white space too, so it joins the run around it and becomes one
  // plain space.
  EXPECT_EQ(clean("  Our\n\tjobs \u00a0 page "), "Our jobs page");
  EXPECT_EQ(clean(" \n "), std::nullopt);
  // With the é this makes 2048 characters but 2049 bytes, so the next check passes only if
  // characters are counted. A second é makes 2049 characters and the text is dropped whole, not
  // cut.
  const std::string longest(longest_short_text - 1, 'a');
  EXPECT_EQ(clean(" " + longest + "é "), longest + "é");
  EXPECT_EQ(clean(longest + "éé"), std::nullopt);
}

TEST(PageRule, keeps_a_page_of_enough_text_cut_at_its_bound) {
  const std::string words = "ab ";  // two characters that count, one that does not
  std::string enough;
  for (int i = 0; i < 100; ++i) enough += words;
  // The cut takes off the last word and the space before it. The 99 words left hold 198 characters
  // that count, short of the 200 needed.
  EXPECT_EQ(keep_page(enough.substr(0, enough.size() - 4)), std::nullopt);  // 199
  // One hundred words hold exactly 200 characters that count, which is enough. The expected text
  // lacks the newline in front and the last space, so the trimming is checked as well.
  EXPECT_EQ(keep_page("\n" + enough), enough.substr(0, enough.size() - 1));
  const std::string huge(most_page_chars + 10, 'x');
  // The letters are ASCII, so the size in bytes equals the number of characters kept.
  EXPECT_EQ(keep_page(huge)->size(), most_page_chars);
}

std::string body_of(std::string head, std::string text = {}) { return "<html><head>" + head + "</head><body>" + text + "</body></html>"; }

TEST(Unfurl, takes_what_the_page_names_itself_in_the_order_of_its_keys) {
  const std::string article(300, 'w');
  struct Row {
    std::string name;
    std::string head;
    std::optional<std::string> title, site, image, description;
  };
  // Two rows pin down where the fallback ends. A blank og:title goes on to the title element
  // although a twitter:title is there, and a data picture or an overlong description leaves its
  // field empty although a later key has a good value, because the key is chosen before its value
  // is judged.
  const std::vector<Row> rows = {
      {"og before twitter",
       R"(<meta name="twitter:title" content="T"><meta property="og:title" content="O">)", "O", "veskand.com", {}, {}},
      {"blank og title falls to the title element",
       R"(<title> Page  title </title><meta property="og:title" content="  "><meta name="twitter:title" content="T">)",
       "Page title", "veskand.com", {}, {}},
      {"site from og:site_name", R"(<meta property="og:site_name" content=" Veskand ">)", {}, "Veskand", {}, {}},
      {"picture from the root", R"(<meta property="og:image" content="/a/b.png">)", {}, "veskand.com",
       "https://www.veskand.com/a/b.png", {}},
      {"picture from two slashes", R"(<meta property="og:image" content="//cdn.veskand.com/b.png">)", {},
       "veskand.com", "https://cdn.veskand.com/b.png", {}},
      {"picture beside the page", R"(<meta property="og:image" content="b.png">)", {}, "veskand.com",
       "https://www.veskand.com/jobs/b.png", {}},
      {"a data picture is none and twitter:image is not tried",
       R"(<meta property="og:image" content="data:image/png;base64,AA"><meta name="twitter:image" content="https://x.com/t.png">)",
       {}, "veskand.com", {}, {}},
      {"og:image:url when no og:image", R"(<meta name="twitter:image" content="https://x.com/t.png"><meta property="og:image:url" content="https://x.com/u.png">)",
       {}, "veskand.com", "https://x.com/u.png", {}},
      {"plain description before twitter's",
       R"(<meta name="twitter:description" content="T"><meta name="description" content="D">)", {}, "veskand.com", {},
       "D"},
      {"a description too long is dropped",
       R"(<meta property="og:description" content=")" + std::string(2049, 'd') + R"("><meta name="description" content="D">)",
       {}, "veskand.com", {}, {}},
  };
  for (const auto& row : rows) {
    // The path has two parts so that a picture beside the page resolves under /jobs/ and one from
    // the root does not.
    auto link = unfurl(at("https://www.veskand.com/jobs/open"), "text/html", body_of(row.head));
    EXPECT_EQ(link.url, "https://www.veskand.com/jobs/open") << row.name;
    EXPECT_EQ(link.title, row.title) << row.name;
    EXPECT_EQ(link.site, row.site) << row.name;
    EXPECT_EQ(link.image_url, row.image) << row.name;
    EXPECT_EQ(link.description, row.description) << row.name;
    EXPECT_EQ(link.note, std::nullopt);
  }
}

TEST(Unfurl, reads_by_the_media_type_alone_and_always_as_utf8) {
  const std::string text(250, 'x');
  // The header names another charset, yet the two bytes of the é must come back unchanged. The 250
  // letters exceed the least of 200, so the page is kept.
  auto html = unfurl(at("http://veskand.com"), "TEXT/HTML; charset=ISO-8859-1",
                     body_of("<title>Caf\xc3\xa9</title>", "<p>" + text + "</p>"));
  EXPECT_EQ(html.url, "http://veskand.com/");
  EXPECT_EQ(html.title, "Caf\xc3\xa9");
  EXPECT_EQ(html.page, text);

  // The stray byte is not valid UTF-8 and comes back as the replacement character U+FFFD, while
  // the spaces at both ends are trimmed.
  auto plain = unfurl(at("https://veskand.com/notes.txt"), "text/plain", "  " + text + "\xff  ");
  EXPECT_EQ(plain.page, text + "\xef\xbf\xbd");
  EXPECT_EQ(plain.title, std::nullopt);
  EXPECT_EQ(plain.site, "veskand.com");

  // With a type that is not read, the site still comes from the address, here with its prefix
  // repeated, and the title in the body must be ignored.
  for (const char* type : {"", "application/pdf", "image/png"}) {
    auto other = unfurl(at("https://www.www.veskand.com/a"), type, body_of("<title>T</title>", text));
    EXPECT_EQ(other.site, "veskand.com") << type;
    EXPECT_FALSE(other.title || other.page || other.image_url || other.description) << type;
  }
  EXPECT_EQ(unfurl(at("https://wwwveskand.com/"), "", "").site, "wwwveskand.com");
}

TEST(Unfurl, keeps_no_text_of_navigation_footers_forms_and_scripts) {
  // Longer than the 200 characters a page needs, so if any one of the elements holding it were
  // read, a page would be kept and the first check would fail.
  const std::string filler(300, 'n');
  auto link = unfurl(at("https://veskand.com/"), "text/html",
                     body_of("<title>T</title><script>" + filler + "</script>",
                             "<nav>" + filler + "</nav><form>Sign up</form><footer>" + filler +
                                 "</footer><button>" + filler + "</button>"));
  EXPECT_EQ(link.page, std::nullopt);
  // Here the paragraph alone is enough for a page, which shows that leaving out the navigation
  // does not cost the text beside it.
  auto kept = unfurl(at("https://veskand.com/"), "text/html", body_of("", "<nav>menu</nav><p>" + filler + "</p>"));
  ASSERT_TRUE(kept.page);
  EXPECT_EQ(kept.page->find("menu"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::unfurl
