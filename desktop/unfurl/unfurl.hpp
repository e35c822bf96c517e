#pragma once
// The page reader of links saved as refs: a fetched page (its address, content type and bytes)
// becomes what the page names itself (title, site, picture, description) and its text to keep, as
// Markdown. It never touches the network and never fails: what can't be read is left out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/links.hpp"
#include "core/refs.hpp"

namespace re2 {
class RE2;
}

namespace quorvel::unfurl {

// One meta element, and one quoted attribute inside it; both compiled once, on first use.
inline constexpr std::string_view META_TAG = R"re((?is)<meta\s[^>]*>)re";
inline constexpr std::string_view ATTRIBUTE = R"re((?is)([a-z][a-z0-9:_-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'))re";
const re2::RE2& meta_tag_pattern();
const re2::RE2& attribute_pattern();

// A short text taken from a page keeps at most this many characters; a longer one is dropped.
inline constexpr std::size_t longest_short_text = 2048;
// A kept page has at least this many characters that are not white space, and is cut at the most.
inline constexpr std::size_t least_page_chars = 200;
inline constexpr std::size_t most_page_chars = 500'000;

struct MetaPair {
  std::string key;  // the property or name, in ASCII lower case
  std::string content;
  friend bool operator==(const MetaPair&, const MetaPair&) = default;
};

// The page's meta pairs, in document order.
std::vector<MetaPair> meta_tags(std::string_view html);

// White space runs made one space, the ends trimmed; none when nothing is left or it is too long.
std::optional<std::string> clean(std::string_view text);
// The trimmed text cut to most_page_chars; none when it has too little to read.
std::optional<std::string> keep_page(std::string_view text);

// The page as a link to save; `note` is left for the caller. An empty content type reads nothing.
core::refs::NewLink unfurl(const core::links::WebUrl& address, std::string_view content_type, std::string_view body);

}  // namespace quorvel::unfurl
