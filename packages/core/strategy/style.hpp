/*
 * Defines the style settings as plain values that compare member by member and describe their own
 * JSON form. Each type pairs a `describe`, a free function for the enums and a static one for the
 * records, with a QV_JSON line after it. Style gathers the others, so they are declared before it.
 * Its lists start empty, its length has both limits unset and its other settings are empty
 * optionals, which makes a default-built Style the one with nothing set. The limits in the
 * descriptions are text for the reader of a schema: no type here enforces them.
 */
#pragma once
// The words and the form of what a strategy's texts are written in. Every setting stays unset until
// somebody sets it: unset is "no rule here", never a rule of its own, which is why `hashtags` 0 and
// `mentions` false differ from no value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::strategy::style {

enum class Emoji : std::uint8_t {
  never,    // no emoji
  mirror,   // only if what the text answers has some
  sparing,  // at most 2
  free,     // as fits
};
// The unnamed parameter only selects the overload by type. Words match by exact case, so "Never"
// is refused, and refusal messages list them in the order given here.
constexpr auto describe(Emoji) {
  using enum Emoji;
  return json::enumeration<Emoji>("", json::word(never, "never"), json::word(mirror, "mirror"),
                                  json::word(sparing, "sparing"), json::word(free, "free"));
}
QV_JSON(Emoji);

enum class Links : std::uint8_t {
  in_post,        // the link stands in the post
  first_comment,  // in the post's first comment, never in the post
  never,
};
// The JSON words are not the C++ names: `in_post` is "in-post" and `first_comment` is
// "first-comment".
constexpr auto describe(Links) {
  using enum Links;
  return json::enumeration<Links>("", json::word(in_post, "in-post"), json::word(first_comment, "first-comment"),
                                  json::word(never, "never"));
}
QV_JSON(Links);

enum class Spelling : std::uint8_t { us, uk };
constexpr auto describe(Spelling) {
  using enum Spelling;
  return json::enumeration<Spelling>("", json::word(us, "us"), json::word(uk, "uk"));
}
QV_JSON(Spelling);

// Neither member is checked for content: `{}` reads as an empty code with no notes.
struct Language {
  std::string code;
  std::optional<std::string> notes;

  friend bool operator==(const Language&, const Language&) = default;
  // Field order matters, because a record can also be read from an array: `["en"]` gives code "en"
  // and no notes, and a third element is refused.
  static constexpr auto describe() {
    return json::record<Language>(
               "A language written in, by its code (\"en\", \"ar\", \"ar-eg\"), and how. In JSON:\n"
               R"(`{ "code": "ar", "notes": "Modern Standard, with the Egyptian names of payroll items." }`.)",
               json::field<&Language::code>("code").or_default(),
               json::field<&Language::notes>("notes").or_default())
        .closed();
  }
};
QV_JSON(Language);

struct Preference {
  std::string term;
  // Kept as read, duplicates included. The JSON key is `insteadOf`; `instead_of` is refused as
  // unknown.
  std::vector<std::string> instead_of;

  friend bool operator==(const Preference&, const Preference&) = default;
  static constexpr auto describe() {
    return json::record<Preference>("A term to use, and those it replaces. In JSON:\n"
                                    R"(`{ "term": "customers", "insteadOf": ["users", "clients"] }`.)",
                                    json::field<&Preference::term>("term").or_default(),
                                    json::field<&Preference::instead_of>("insteadOf").or_default())
        .closed();
  }
};
QV_JSON(Preference);

// Each limit is unset or a 32-bit count, so 4294967295 is read and 4294967296 refused. `[null,
// 280]` sets only the post's.
struct Length {
  std::optional<std::uint32_t> comment;
  std::optional<std::uint32_t> post;

  friend bool operator==(const Length&, const Length&) = default;
  static constexpr auto describe() {
    return json::record<Length>(
               "The most characters a text has, by what it is.",
               json::field<&Length::comment>("comment", "A comment or a reply on a lead's activity.").or_default(),
               json::field<&Length::post>("post", "A post on one of the org's or a member's channels.").or_default())
        .closed();
  }
};
QV_JSON(Length);

struct Style {
  std::vector<Language> languages;
  std::vector<Preference> prefer;
  std::vector<std::string> avoid;
  std::optional<Emoji> emoji;
  // Eight bits wide: 0 to 255 is read, 256 and -1 are refused.
  std::optional<std::uint8_t> hashtags;
  std::vector<std::string> own_hashtags;
  std::optional<Links> links;
  std::optional<bool> mentions;
  // Not an optional, so a missing `length` gives two unset limits, while `"length": null` is
  // refused.
  Length length;
  std::optional<Spelling> spelling;
  std::optional<std::string> formatting;

  // Lists compare element by element in order, so the same terms in another order make an unequal
  // style.
  friend bool operator==(const Style&, const Style&) = default;
  // The order of these eleven fields is the order of the written keys and of the array form;
  // moving one changes both.
  static constexpr auto describe() {
    return json::record<Style>(
               "The words and the form of what is written. Every setting is `None` while not set: in a\n"
               "brief, the org's where it set one, else the member's, else the task's default\n"
               "([`super::brief::defaults`]).",
               json::field<&Style::languages>("languages", "The languages written in, each with how, up to 5.")
                   .or_default(),
               json::field<&Style::prefer>("prefer", "Terms to use instead of others, up to 30.").or_default(),
               json::field<&Style::avoid>("avoid", R"(Words and phrases never written, up to 50: "game-changer", "delve".)")
                   .or_default(),
               json::field<&Style::emoji>("emoji").or_default(),
               json::field<&Style::hashtags>(
                   "hashtags", "The most hashtags a post has; a comment never has one ([`super::brief::defaults`]).")
                   .or_default(),
               json::field<&Style::own_hashtags>(
                   "ownHashtags", R"(The org's, or the member's, own hashtags, without the `#`, used first: "NilebooksPayroll".)")
                   .or_default(),
               json::field<&Style::links>("links").or_default(),
               json::field<&Style::mentions>("mentions", "Whether a text may @-mention people.").or_default(),
               json::field<&Style::length>("length").or_default(),
               json::field<&Style::spelling>("spelling").or_default(),
               json::field<&Style::formatting>(
                   "formatting", R"(How texts are laid out: "Short paragraphs; lists for steps; no Unicode bold.")")
                   .or_default())
        .closed();
  }
};
QV_JSON(Style);

}  // namespace quorvel::core::strategy::style
