#pragma once
// The text lint: what a program can tell of how a text misses its brief (avoided words, replaced
// terms, length, hashtags, emoji, links, @-mentions), each finding placed in characters. Characters
// are code points everywhere here, never bytes or UTF-16 units.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::strategy::brief {
struct Brief;
}

namespace quorvel::core::strategy::lint {

// The order is the order findings are listed in.
enum class Kind : std::uint8_t { avoided_word, preferred_term, too_long, too_many_hashtags, emoji, link, mention };
constexpr auto describe(Kind) {
  using enum Kind;
  return json::enumeration<Kind>("", json::word(avoided_word, "avoided-word"),
                                 json::word(preferred_term, "preferred-term"), json::word(too_long, "too-long"),
                                 json::word(too_many_hashtags, "too-many-hashtags"), json::word(emoji, "emoji"),
                                 json::word(link, "link"), json::word(mention, "mention"));
}
QV_JSON(Kind);

struct Span {
  json::usize from = 0;
  json::usize to = 0;

  bool operator==(const Span&) const = default;
  static constexpr auto describe() {
    return json::record<Span>("Where a finding is in the text, in characters: `from` the first, `to` past the last.",
                              json::field<&Span::from>("from"), json::field<&Span::to>("to"))
        .closed();
  }
};
QV_JSON(Span);

struct Finding {
  Kind kind{};
  std::string says;
  std::optional<Span> span;

  bool operator==(const Finding&) const = default;
  static constexpr auto describe() {
    return json::record<Finding>(
               "Something a text misses of its brief, in words for the user, and where, when it is in one\n"
               "place. In JSON:\n"
               R"(`{ "kind": "avoided-word", "says": "\"game-changer\" is avoided", "span": { "from": 14, "to": 26 } }`.)",
               json::field<&Finding::kind>("kind"), json::field<&Finding::says>("says"),
               json::field<&Finding::span>("span"))
        .closed();
  }
};
QV_JSON(Finding);

// What the text misses of the brief's style for the brief's task, in the order of Kind; the text is
// taken as it is, neither trimmed nor changed. Reads only the brief's task and style.
std::vector<Finding> check(std::string_view text, const brief::Brief& brief);

// A UTF-8 text as its code points; a stray byte stands as one U+FFFD.
std::u32string code_points(std::string_view text);

// The form in which phrases are compared: Arabic tatweel and marks dropped, the alef forms made one
// alef, letters lower-cased (ASCII below U+00C0, Unicode's full mapping from there on). Each folded
// character remembers the position of the character it came from.
struct Folded {
  std::u32string chars;
  std::vector<std::size_t> from;
};
Folded fold(std::u32string_view text);

// Every whole-word occurrence of the phrase in the text, compared folded, in text order; occurrences
// may overlap. A phrase that folds to nothing occurs nowhere.
std::vector<Span> find_phrase(std::u32string_view text, std::u32string_view phrase);
// The same over a text folded once, for many phrases.
std::vector<Span> find_phrase(const Folded& text, std::u32string_view phrase);

// Hashtags ('#') or mentions ('@'): the marker, not glued to a word character before it, and the
// word characters after it (at least one).
std::vector<Span> find_tokens(std::u32string_view text, char32_t marker);

// Links starting "http://", "https://" or "www." in any letter case at a word's start, each up to
// the next white space.
std::vector<Span> find_links(std::u32string_view text);

// The emoji of the text, one span each: a family joined by zero-width joiners, a thumb with its
// skin tone and a flag each count one.
std::vector<Span> emoji_clusters(std::u32string_view text);

// A letter or digit of any script, or the underscore.
bool is_word_char(char32_t c);

}  // namespace quorvel::core::strategy::lint
