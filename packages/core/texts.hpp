#pragma once
// Small rules on texts that users, the assistant and pages hand in: trimming as Unicode defines
// white space, and counting characters as scalar values rather than bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::core {

// Cuts Unicode White_Space from both ends of a UTF-8 text.
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);

// Whether any character of a UTF-8 text is Unicode White_Space.
bool has_white_space(std::string_view text);

// The slices of a UTF-8 text between separators, in order: Unicode White_Space and the given ASCII
// characters separate, and runs of separators or separators at either end give no empty slice.
std::vector<std::string_view> split_words(std::string_view text, std::string_view ascii_separators = {});

// Unicode scalar values in a UTF-8 text; a stray byte counts as one.
std::size_t count_chars(std::string_view text);

// The first count scalar values of a UTF-8 text (all of it when it holds fewer).
std::string_view take_chars(std::string_view text, std::size_t count);

// The trimmed text, or none when it is absent or trims to nothing.
std::optional<std::string> tidy_text(const std::optional<std::string>& text);

// The trimmed texts that are present and not empty, in their order.
std::vector<std::string> tidy_texts(const std::vector<std::optional<std::string>>& texts);

// A snake_case name in camel case ("created_at" to "createdAt"), or with its first letter capital
// too ("sign_in" to "SignIn").
enum class FirstLetter : bool { kept, capital };
std::string camel_case(std::string_view snake, FirstLetter first = FirstLetter::kept);

// ASCII letters lower-cased, every other byte as it is: for the words protocols and file systems
// compare without regard to case (schemes, media types, extensions, tag names).
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string ascii_lowered(std::string_view text);

// Unicode's full lower-case mapping of a UTF-8 text, with no locale's rules (so "ẞ" gives "ß" and
// "İ" gives "i̇"); an ASCII text is lowered byte by byte.
std::string lowered(std::string_view text);

// The text between double quotes, as messages quote a value: quotes and backslashes escaped with a
// backslash, line breaks, tabs and NUL written as their escapes, other control characters as their
// code in hexadecimal inside a backslash-u escape with braces.
std::string quoted(std::string_view text);

}  // namespace quorvel::core
