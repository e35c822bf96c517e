#pragma once
// A long text as members write one in an editor of Markdown, for the benchmarks that type into it.

#include <cstddef>
#include <string>

namespace quorvel::testing {

// Paragraphs, headings and lists of marked text, until the text holds `size` characters.
inline std::string marked_text(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    const auto n = std::to_string(i);
    if (!text.empty()) text += "\n\n";
    if (i % 3 == 0) text += "## Step " + n;
    if (i % 3 == 1)
      text += "Some **bold** words and a [link](https://example.com/" + n + ") in paragraph " + n +
              ", long enough to wrap over a line or two of the page.";
    if (i % 3 == 2) text += "- one of " + n + "\n- two of " + n;
  }
  return text.substr(0, size);
}

}  // namespace quorvel::testing
