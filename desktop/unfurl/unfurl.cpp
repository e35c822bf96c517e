/*
 * Turns a fetched page into a link, choosing the path by media type: plain text and Markdown keep
 * their body as it stands, HTML gives its meta pairs first and its text last, and other types
 * leave just the address and the site. One pattern runs over the page to find the meta elements
 * and a second runs inside each match to find its attributes; the fields are then picked from the
 * pairs by key. Texts taken from the page go through clean or keep_page, which answer nothing for
 * a text they do not accept, so a field can stay empty without the rest being lost.
 */
#include "unfurl/unfurl.hpp"

#include <re2/re2.h>

#include <cctype>
#include <stdexcept>

#include "core/texts.hpp"
#include "knowledge/markdown.hpp"
#include "text/utf8.hpp"

namespace quorvel::unfurl {

namespace {

// Compiles anew at each call: the once comes from the callers, which bind the result to a static
// reference. The object is not deleted, so the pattern stays valid until the process ends.
const re2::RE2& compiled_once(std::string_view pattern) {
  auto* re = new re2::RE2(re2::StringPiece(pattern.data(), pattern.size()));
  if (!re->ok()) throw std::logic_error("a valid pattern");
  return *re;
}

std::string_view trimmed_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<std::string> site_of(const core::links::WebUrl& address) {
  if (address.host.empty()) return std::nullopt;
  std::string_view host = address.host;
  while (host.starts_with("www.")) host.remove_prefix(4);
  return std::string(host);
}

const MetaPair* first_with(const std::vector<MetaPair>& pairs, std::string_view key) {
  for (const auto& pair : pairs)
    if (pair.key == key) return &pair;
  return nullptr;
}

// The content of the first pair of the first key that any pair has; later keys are not tried.
const MetaPair* first_of(const std::vector<MetaPair>& pairs, std::initializer_list<std::string_view> keys) {
  for (auto key : keys)
    if (const auto* pair = first_with(pairs, key)) return pair;
  return nullptr;
}

// Looks for a colon before any character a scheme cannot hold: data:image/png passes, b.png runs
// out without one, and jobs/a:b stops at the slash. The casts matter because these ctype calls are
// undefined for a negative char.
bool has_scheme(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (char c : text) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// The reference read against the page's address; an absolute one stays itself.
std::optional<std::string> resolved(const core::links::WebUrl& base, const std::string& reference) {
  std::string whole;
  const std::string origin =
      base.scheme + "://" + base.host + (base.port ? ":" + std::to_string(*base.port) : std::string());
  // Two slashes are tested before one, or //cdn.veskand.com/b.png would become a path on the
  // page's own host. The last branch keeps the path up to its last slash: b.png read from
  // /jobs/open gives /jobs/b.png.
  if (has_scheme(reference)) whole = reference;
  else if (reference.starts_with("//")) whole = base.scheme + ":" + reference;
  else if (reference.starts_with("/")) whole = origin + reference;
  else if (reference.starts_with("?")) whole = origin + base.path + reference;
  else if (reference.starts_with("#")) whole = origin + base.path + (base.query ? "?" + *base.query : "") + reference;
  else whole = origin + base.path.substr(0, base.path.rfind('/') + 1) + reference;
  // A reference with a scheme of its own also ends here, so a data: picture is refused by the
  // parser and gives nothing.
  auto url = core::links::parse_web_url(whole);
  if (!url) return std::nullopt;
  return std::move(url->href);
}

// The characters that are not white space: those of the words between the runs of it.
std::size_t visible_chars(std::string_view text) {
  std::size_t n = 0;
  for (auto word : core::split_words(text)) n += core::count_chars(word);
  return n;
}

}  // namespace

const re2::RE2& meta_tag_pattern() {
  static const re2::RE2& re = compiled_once(META_TAG);
  return re;
}

const re2::RE2& attribute_pattern() {
  static const re2::RE2& re = compiled_once(ATTRIBUTE);
  return re;
}

std::vector<MetaPair> meta_tags(std::string_view html) {
  std::vector<MetaPair> pairs;
  const re2::StringPiece page(html.data(), html.size());
  re2::StringPiece tag;
  for (std::size_t at = 0; meta_tag_pattern().Match(page, at, page.size(), re2::RE2::UNANCHORED, &tag, 1);) {
    // The search goes on behind the match. The pattern ends at the first >, even one inside a
    // quoted value, so content="a > b" loses its closing quote and yields no content.
    at = static_cast<std::size_t>(tag.data() - page.data()) + tag.size();
    std::optional<std::string> key, content;
    // The whole match, the name, the double-quoted and the single-quoted value.
    re2::StringPiece found[4];
    for (std::size_t in = 0; attribute_pattern().Match(tag, in, tag.size(), re2::RE2::UNANCHORED, found, 4);) {
      in = static_cast<std::size_t>(found[0].data() - tag.data()) + found[0].size();
      const std::string name = core::ascii_lowered(std::string_view(found[1].data(), found[1].size()));
      // Exactly one of the two values took part in the match.
      const re2::StringPiece value = found[2].data() ? found[2] : found[3];
      const std::string_view text(value.data() ? value.data() : "", value.size());
      if (name == "content") {
        // The Markdown reader serves to decode the value: Tom &amp; Jerry becomes Tom & Jerry.
        // Where it gives nothing, the raw text stays.
        auto decoded = knowledge::to_markdown(text);
        content = decoded ? *decoded : std::string(text);
      } else if (name == "property" || name == "name") {
        // Both attributes fill the same key, so the later one in the element wins.
        key = core::ascii_lowered(text);
      }
    }
    if (key && content) pairs.push_back({std::move(*key), std::move(*content)});
  }
  return pairs;
}

std::optional<std::string> clean(std::string_view text) {
  std::string joined;
  for (auto word : core::split_words(text)) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  // The length is taken after the joining and in characters, so neither long runs of white space
  // nor multi-byte letters use up the limit.
  if (joined.empty() || core::count_chars(joined) > longest_short_text) return std::nullopt;
  return joined;
}

std::optional<std::string> keep_page(std::string_view text) {
  auto trimmed = core::trim(text);
  // The least is measured without white space, the cut below with it.
  if (visible_chars(trimmed) < least_page_chars) return std::nullopt;
  return std::string(core::take_chars(trimmed, most_page_chars));
}

core::refs::NewLink unfurl(const core::links::WebUrl& address, std::string_view content_type, std::string_view body) {
  core::refs::NewLink link;
  link.url = address.href;
  link.site = site_of(address);
  // Without a semicolon, find gives npos and substr takes the whole text. "TEXT/HTML;
  // charset=ISO-8859-1" becomes text/html; the charset is not used.
  const std::string type = core::ascii_lowered(trimmed_ascii(content_type.substr(0, content_type.find(';'))));
  if (type == "text/plain" || type == "text/markdown") {
    link.page = keep_page(utf8::lossy(body));
    return link;
  }
  if (type != "text/html" && type != "application/xhtml+xml") return link;

  const std::string html = utf8::lossy(body);
  // The pointers that first_of and first_with return point into this vector, so it has to stay
  // unchanged while they are read.
  const auto pairs = meta_tags(html);
  const auto cleaned = [](const MetaPair* pair) { return pair ? clean(pair->content) : std::nullopt; };

  // A blank og:title falls back to the title element, never to twitter:title.
  link.title = cleaned(first_of(pairs, {"og:title", "twitter:title"}));
  if (!link.title) {
    auto title = knowledge::page_title(html);
    if (title) link.title = clean(*title);
  }
  if (auto site = cleaned(first_with(pairs, "og:site_name"))) link.site = std::move(site);
  if (auto image = cleaned(first_of(pairs, {"og:image", "og:image:url", "twitter:image"}))) {
    // Cleaned a second time because resolving can lengthen a short reference past the limit.
    if (auto absolute = resolved(address, *image)) link.image_url = clean(*absolute);
  }
  link.description = cleaned(first_of(pairs, {"og:description", "description", "twitter:description"}));
  // The elements whose text is no part of what the page says are left out with all they hold.
  auto markdown = knowledge::to_markdown(
      html, {"head", "script", "style", "noscript", "svg", "iframe", "nav", "footer", "form", "button"});
  if (markdown) link.page = keep_page(*markdown);
  return link;
}

}  // namespace quorvel::unfurl
