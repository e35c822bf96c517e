#pragma once
// The one-byte edits the readers' tests read a text through: a reader that agrees with another on a
// text and on every such edit of it agrees on the faults each place of the text can hold.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::core::json::edits {

// Calls check with the text, then with each byte of it left out, doubled, and replaced by each of swaps.
template <class Check>
void each_one_byte_edit(const std::string& text, std::string_view swaps, Check&& check) {
  check(text);
  for (std::size_t at = 0; at < text.size(); ++at) {
    check(text.substr(0, at) + text.substr(at + 1));
    check(text.substr(0, at) + text[at] + text.substr(at));
    for (char c : swaps) {
      std::string edited = text;
      edited[at] = c;
      check(edited);
    }
  }
}

}  // namespace quorvel::core::json::edits
