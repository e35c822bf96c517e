#pragma once
// Web pages as Markdown for the AI engine to read: our writer on gumbo's HTML parser. Headings,
// paragraphs, lists, links, emphasis, code, block quotes and tables are kept simply; character
// references are decoded and no markup is left in the text.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::knowledge {

// Pages nested deeper than this are refused before gumbo reads them: its parser takes time in
// proportion to the depth for every element, and frees its tree recursively.
inline constexpr std::size_t deepest_page = 1000;

// The page as Markdown, leaving out the named elements with everything inside them; a page nested
// deeper than deepest_page fails.
quorvel::core::Result<std::string> to_markdown(std::string_view html, std::initializer_list<std::string_view> left_out = {});

// The text of the page's first title element, references decoded and white space collapsed to
// single spaces; none when it has no title or the title is blank.
std::optional<std::string> page_title(std::string_view page);

// The page's readable part as Markdown, trimmed: head, scripts, styles, navigation, footers, forms
// and the like left out. A failure is the knowledge folder's input and output sentence.
quorvel::core::Result<std::string> html_to_markdown(std::string_view page);

}  // namespace quorvel::knowledge
