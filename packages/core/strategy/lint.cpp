/*
 * Compares a text with a brief's style and reports each miss, placed in code points where it has
 * one place. check decodes the text once into a Source and folds it once; the phrase searches run
 * on the folded form, the hashtag, link, mention and emoji scanners on the plain characters.
 * Folding can drop or add characters, so find_phrase maps its matches back through Folded::from
 * before returning them. Source then turns such a span into bytes when a message quotes the text.
 */
#include "core/strategy/lint.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <array>

#include "core/json/codec.hpp"
#include "core/strategy/brief.hpp"

namespace quorvel::core::strategy::lint {

QV_JSON_DEFINE(Kind)
QV_JSON_DEFINE(Span)
QV_JSON_DEFINE(Finding)

namespace {

// Source and code_points both put this where bytes do not decode, so a bad sequence still takes up
// a position and later spans stay aligned.
constexpr char32_t replacement = 0xFFFD;

// fold drops these, so a word stretched with tatweel or written with vowel marks matches its plain
// spelling.
bool is_arabic_mark(char32_t c) { return c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

// Alef with madda, with hamza above or below, and alef wasla; fold turns each into the bare alef
// U+0627.
bool is_alef_form(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0671; }

// Unicode's full lower-case mapping of one character, with no locale's rules; up to three characters.
std::u32string full_lower(char32_t c) {
  if (c < 0xC0) return {c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c};
  // Most characters have no lower-case form of their own, and this spares them the round trip
  // through UTF-16.
  if (!u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED)) return {c};
  // ICU converts UTF-16, where one code point takes at most two units. The append macro checks no
  // bounds, so the array must not be smaller.
  std::array<UChar, 2> in{};
  std::int32_t length = 0;
  U16_APPEND_UNSAFE(in.data(), length, static_cast<UChar32>(c));
  std::array<UChar, 8> out{};
  UErrorCode status = U_ZERO_ERROR;
  auto written = u_strToLower(out.data(), static_cast<std::int32_t>(out.size()), in.data(), length, "", &status);
  // A failed conversion leaves the character as it is. The result is never empty, which
  // first_lower relies on when it takes the front.
  if (U_FAILURE(status)) return {c};
  std::u32string lowered;
  for (std::int32_t i = 0; i < written;) {
    UChar32 l;
    // Advances i itself by one or two units, which is why the loop header has no step.
    U16_NEXT(out.data(), i, written, l);
    lowered.push_back(static_cast<char32_t>(l));
  }
  return lowered;
}

char32_t first_lower(char32_t c) {
  if (c < 0xC0) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  return full_lower(c).front();
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// The text's own characters from one code point to another, byte offsets at hand.
class Source {
 public:
  // Keeps only a view, so the text must outlive the Source. For "é!" starts_ becomes 0, 2, 3, and
  // the span from 0 to 1 gives bytes 0 to 2.
  explicit Source(std::string_view text) : text_(text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
      starts_.push_back(static_cast<std::size_t>(i));
      UChar32 c;
      U8_NEXT(bytes, i, length, c);
      chars_.push_back(c < 0 ? replacement : static_cast<char32_t>(c));
    }
    // One entry more than there are characters, so that a span ending at the end of the text can
    // still be looked up in of().
    starts_.push_back(text.size());
  }
  std::u32string_view chars() const { return chars_; }
  std::string_view of(Span span) const { return text_.substr(starts_[span.from], starts_[span.to] - starts_[span.from]); }

 private:
  std::string_view text_;
  std::u32string chars_;
  std::vector<std::size_t> starts_;
};

std::string quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string count_over(std::size_t allowed, std::size_t found, std::string_view what) {
  return "at most " + std::to_string(allowed) + " " + std::string(what) + "; this has " + std::to_string(found);
}

}  // namespace

// Findings are not sorted afterwards: the blocks below stand in the order of Kind, and moving one
// would change the order callers get. Within the phrase checks they follow the style's list first
// and then the text.
std::vector<Finding> check(std::string_view text, const brief::Brief& brief) {
  const auto& style = brief.style;
  Source source(text);
  auto chars = source.chars();
  std::vector<Finding> findings;

  auto folded = fold(chars);
  for (const auto& avoided : style.avoid)
    for (auto span : find_phrase(folded, code_points(avoided)))
      findings.push_back({Kind::avoided_word, quote(source.of(span)) + " is avoided", span});
  for (const auto& preference : style.prefer)
    for (const auto& replaced : preference.instead_of)
      for (auto span : find_phrase(folded, code_points(replaced)))
        findings.push_back(
            {Kind::preferred_term, "say " + quote(preference.term) + ", not " + quote(source.of(span)), span});

  bool post = brief::is_post(brief.task);
  // A limit that is not set checks nothing, and a text of exactly the limit passes. White space
  // counts too. The finding has no span, as it concerns the whole text.
  if (auto limit = post ? style.length.post : style.length.comment; limit && chars.size() > *limit)
    findings.push_back({Kind::too_long,
                        std::string(post ? "a post" : "a comment") + " is at most " + std::to_string(*limit) +
                            " characters; this is " + std::to_string(chars.size()),
                        std::nullopt});

  if (style.hashtags) {
    std::size_t allowed = *style.hashtags;
    // One finding for all the excess, placed at the first hashtag past the allowance: with 3
    // allowed and 5 found it is index 3, the fourth. The size check keeps that index in range.
    if (auto hashtags = find_tokens(chars, '#'); hashtags.size() > allowed)
      findings.push_back({Kind::too_many_hashtags,
                          allowed == 0 ? "no hashtags here" : count_over(allowed, hashtags.size(), "hashtags"),
                          hashtags[allowed]});
  }

  // Any other emoji setting sets no limit here. Sparing means up to two, so the third emoji is the
  // one pointed at.
  if (style.emoji == style::Emoji::never || style.emoji == style::Emoji::sparing) {
    std::size_t allowed = style.emoji == style::Emoji::never ? 0 : 2;
    if (auto emoji = emoji_clusters(chars); emoji.size() > allowed)
      findings.push_back(
          {Kind::emoji, allowed == 0 ? "no emoji here" : count_over(allowed, emoji.size(), "emoji"), emoji[allowed]});
  }

  if (style.links == style::Links::first_comment || style.links == style::Links::never) {
    if (auto links = find_links(chars); !links.empty())
      findings.push_back({Kind::link,
                          style.links == style::Links::never ? "no links here" : "the link goes in the first comment",
                          links.front()});
  }

  // Compared with false and not negated, so a setting nobody made does not count as a ban.
  if (style.mentions == false) {
    if (auto mentions = find_tokens(chars, '@'); !mentions.empty())
      findings.push_back(
          {Kind::mention, "no @-mentions here; this has " + quote(source.of(mentions.front())), mentions.front()});
  }
  return findings;
}

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  auto type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  // The byte count is an upper bound, since a code point takes at least one byte.
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    out.push_back(c < 0 ? replacement : static_cast<char32_t>(c));
  }
  return out;
}

Folded fold(std::u32string_view text) {
  Folded out;
  out.chars.reserve(text.size());
  out.from.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (is_arabic_mark(c)) continue;
    if (is_alef_form(c)) c = 0x0627;
    if (c < 0xC0) {
      out.chars.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      out.from.push_back(i);
      continue;
    }
    for (char32_t l : full_lower(c)) {
      out.chars.push_back(l);
      out.from.push_back(i);
    }
  }
  return out;
}

std::vector<Span> find_phrase(const Folded& text, std::u32string_view phrase) {
  std::vector<Span> found;
  auto folded = fold(phrase);
  std::u32string_view needle = folded.chars;
  std::u32string_view haystack = text.chars;
  // An empty needle must stop here: it would match everywhere, and the end - 1 below would fall
  // before the match.
  if (needle.empty() || needle.size() > haystack.size()) return found;
  // Moves on by one and not by the needle's length, so "a a" is found in "a a a" twice, at 0 to 3
  // and 2 to 5.
  for (auto j = haystack.find(needle); j != std::u32string_view::npos; j = haystack.find(needle, j + 1)) {
    auto end = j + needle.size();
    // A match inside a longer word is passed over: "cat" does not count in "concat". Both
    // neighbours are looked up in the folded text, where marks are already gone.
    if (j > 0 && is_word_char(haystack[j - 1])) continue;
    if (end < haystack.size() && is_word_char(haystack[end])) continue;
    // Back to positions in the unfolded text. Three letters with a tatweel between each pair sit
    // at 0, 2 and 4, giving the span 0 to 5 with the dropped characters inside it.
    found.push_back({text.from[j], text.from[end - 1] + 1});
  }
  return found;
}

std::vector<Span> find_phrase(std::u32string_view text, std::u32string_view phrase) {
  return find_phrase(fold(text), phrase);
}

std::vector<Span> find_tokens(std::u32string_view text, char32_t marker) {
  std::vector<Span> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != marker || (i > 0 && is_word_char(text[i - 1]))) continue;
    auto end = i + 1;
    while (end < text.size() && is_word_char(text[end])) ++end;
    // A marker with nothing after it is no token. In "##tag" the first marker fails here and the
    // second gives 1 to 5; in "#a#b" the second is glued to a word character, so one token is
    // found.
    if (end > i + 1) found.push_back({i, end});
  }
  return found;
}

std::vector<Span> find_links(std::u32string_view text) {
  static constexpr std::array<std::u32string_view, 3> starts{U"http://", U"https://", U"www."};
  auto starts_link = [&](std::size_t i) {
    for (auto start : starts) {
      // Keeps the comparison below from reading past the end; i is below the size, so the
      // subtraction cannot wrap.
      if (text.size() - i < start.size()) continue;
      std::size_t k = 0;
      while (k < start.size() && first_lower(text[i + k]) == start[k]) ++k;
      if (k == start.size()) return true;
    }
    return false;
  };
  std::vector<Span> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((i > 0 && is_word_char(text[i - 1])) || !starts_link(i)) continue;
    auto end = i;
    while (end < text.size() && !is_white_space(text[end])) ++end;
    found.push_back({i, end});
  }
  return found;
}

std::vector<Span> emoji_clusters(std::u32string_view text) {
  // Skin tones, the joiner and whatever follows it, the keycap mark, the emoji variation selector
  // and tag characters: they lengthen an emoji instead of starting one.
  auto extends = [](char32_t c, char32_t before) {
    return (c >= 0x1F3FB && c <= 0x1F3FF) || before == 0x200D || c == 0x200D || c == 0x20E3 || c == 0xFE0F ||
           (c >= 0xE0020 && c <= 0xE007F);
  };
  auto starts = [](char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x23E9 && c <= 0x23FA) ||
           c == 0x2B1B || c == 0x2B1C || c == 0x231A || c == 0x231B || c == 0x2B50 || c == 0x2B55;
  };
  std::vector<Span> found;
  // True after the first half of a flag, so regional indicators pair up from the left: four in a
  // row make two flags, three make a flag and a single.
  bool half_flag = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    char32_t before = i > 0 ? text[i - 1] : 0;
    // Must come before the other tests, because skin tones also lie within the range starts
    // accepts and would count as emoji of their own. The same holds for the regional indicators
    // tested next.
    if (extends(c, before)) {
      // A thumb and its skin tone grow from 0 to 1 into 0 to 2; three people joined by two joiners
      // end as one span, 0 to 5.
      if (!found.empty()) found.back().to = i + 1;
    } else if (c >= 0x1F1E6 && c <= 0x1F1FF) {
      if (half_flag && !found.empty()) {
        found.back().to = i + 1;
        half_flag = false;
      } else {
        found.push_back({i, i + 1});
        half_flag = true;
      }
    } else if (starts(c)) {
      found.push_back({i, i + 1});
      half_flag = false;
    } else {
      half_flag = false;
    }
  }
  return found;
}

}  // namespace quorvel::core::strategy::lint
