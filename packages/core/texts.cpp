/*
 * Walks UTF-8 text one scalar value at a time for trimming, splitting, counting and cutting, and
 * rewrites text for names, messages and comparisons. The forward walks step by the length
 * decode_at returns, which is at least one byte, so they end even on malformed input. Trimming the
 * end steps backwards with start_before, which checks its guess with decode_at. Functions that
 * return views copy nothing, so the caller's text must outlive the result.
 */
#include "core/texts.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cstdint>

namespace quorvel::core {

namespace {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The scalar value starting at i and its length in bytes; a malformed sequence is one byte that is
// no white space.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  // Tested before the loop so that s[i + k] stays inside the view; a character cut off by the end
  // of the text yields its bytes one by one.
  if (n == 0 || i + n > s.size()) return {0xFFFD, 1};
  // Keeps the payload bits of the lead byte. For n = 3 the mask is 0x0F, so E2 80 83 gives 2, then
  // 0x80, then 0x2003.
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    auto t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (t & 0x3F);
  }
  return {c, n};
}

// Where the scalar value that ends at end (exclusive) starts.
std::size_t start_before(std::string_view s, std::size_t end) {
  // Needs end > 0, since zero would wrap around; trim_end's loop condition sees to that.
  std::size_t i = end - 1;
  std::size_t limit = end >= 4 ? end - 4 : 0;
  while (i > limit && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  auto [c, n] = decode_at(s, i);
  // The walk back may land on a lead byte whose sequence is shorter or broken; then the last byte
  // stands alone as a malformed one.
  return i + n == end ? i : end - 1;
}

}  // namespace

std::string_view trim_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = start_before(text, end);
    // decode_at sees the whole text, not just the part before end, so the length test stops a
    // value that would run past end from being cut.
    if (!is_white_space(decode_at(text, start).first) || start + decode_at(text, start).second != end) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto [c, n] = decode_at(text, i);
    if (!is_white_space(c)) break;
    i += n;
  }
  return trim_end(text.substr(i));
}

bool has_white_space(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto [c, n] = decode_at(text, i);
    if (is_white_space(c)) return true;
    i += n;
  }
  return false;
}

std::vector<std::string_view> split_words(std::string_view text, std::string_view ascii_separators) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto [c, n] = decode_at(text, i);
    // The c < 0x80 test comes before the cast to char, which would otherwise fold a larger scalar
    // value onto some unrelated byte.
    if (is_white_space(c) || (c < 0x80 && ascii_separators.find(static_cast<char>(c)) != std::string_view::npos)) {
      // An empty slice has i == start, as between the commas of "a,,b", and is skipped.
      if (i > start) words.push_back(text.substr(start, i - start));
      start = i + n;
    }
    i += n;
  }
  if (text.size() > start) words.push_back(text.substr(start));
  return words;
}

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) i += decode_at(text, i).second;
  return count;
}

std::string_view take_chars(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (; i < text.size() && count > 0; --count) i += decode_at(text, i).second;
  return text.substr(0, i);
}

std::optional<std::string> tidy_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto t = trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::vector<std::string> tidy_texts(const std::vector<std::optional<std::string>>& texts) {
  std::vector<std::string> out;
  for (const auto& text : texts)
    if (auto t = tidy_text(text)) out.push_back(std::move(*t));
  return out;
}

// Underscores are dropped and raise the next character, so a leading one does so even with
// FirstLetter::kept: "_id" gives "Id".
std::string camel_case(std::string_view snake, FirstLetter first) {
  std::string out;
  bool upper = first == FirstLetter::capital;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    // std::toupper is undefined for negative values, hence the cast to unsigned char first.
    out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
    upper = false;
  }
  return out;
}

std::string ascii_lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string lowered(std::string_view text) {
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) return ascii_lowered(text);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static constexpr char hex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 0xf];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace quorvel::core
