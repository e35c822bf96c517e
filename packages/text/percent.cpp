/*
 * Decodes through Boost.URL, whose check refuses a stray "%"; the lenient decoders try that exact
 * path first and repair the text only when it fails.
 */
#include "text/percent.hpp"

#include <boost/url/grammar/hexdig_chars.hpp>
#include <boost/url/pct_string_view.hpp>

#include "text/utf8.hpp"

namespace quorvel::text {

namespace {

namespace urls = boost::urls;

bool starts_escape(std::string_view text, std::size_t at) {
  return at + 2 < text.size() && urls::grammar::hexdig_value(text[at + 1]) >= 0 &&
         urls::grammar::hexdig_value(text[at + 2]) >= 0;
}

}  // namespace

std::string percent_decode(std::string_view text) { return utf8::lossy(percent_decode_bytes(text)); }

std::string percent_decode_bytes(std::string_view text) {
  if (auto exact = percent_decode_exact(text)) return *std::move(exact);
  // A "%" that starts no escape stands for itself: written as the escape of "%", the rest decodes alike.
  std::string escaped;
  escaped.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    escaped += text[i];
    // Judged on the input, not on the text being built. For "%%41" the first "%" gains "25",
    // giving "%25%41", which decodes to "%A".
    if (text[i] == '%' && !starts_escape(text, i)) escaped += "25";
  }
  // Each "%" now starts an escape, so the exact decoder has a value to give.
  return *percent_decode_exact(escaped);
}

std::optional<std::string> percent_decode_exact(std::string_view text) {
  auto checked = urls::make_pct_string_view(urls::string_view(text.data(), text.size()));
  if (!checked) return std::nullopt;
  return checked->decode();
}

}  // namespace quorvel::text
