/*
 * Replaces exact pieces of a text and describes each replacement as a hunk of whole lines. For
 * each edit, hunks finds the places in the text left so far, refuses if their number doesn't fit,
 * and replaces them from last to first. hunk_of gets the text before and after one replacement,
 * widens the change to full lines and adds context. The hunks are sorted by line at the end.
 */
#include "core/edits.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/json/codec.hpp"

namespace quorvel::core::edits {

QV_JSON_DEFINE(Edit)
QV_JSON_DEFINE(Line)
QV_JSON_DEFINE(Hunk)
QV_JSON_DEFINE(Edited)

namespace {

constexpr std::size_t context_lines = 2;

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Every piece between line feeds, the last one included even when empty.
std::vector<std::string_view> split_lines(std::string_view part) {
  std::vector<std::string_view> out;
  for (;;) {
    auto feed = part.find('\n');
    out.push_back(part.substr(0, feed));
    if (feed == std::string_view::npos) return out;
    part.remove_prefix(feed + 1);
  }
}

Hunk hunk_of(std::string_view before, std::string_view after, std::size_t p, std::size_t a, std::size_t b) {
  // At p == 0 there is nothing above, and p - 1 would wrap around and search the whole text.
  auto last_feed = p == 0 ? std::string_view::npos : before.rfind('\n', p - 1);
  std::size_t start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  // Searching from the end of the piece means that a piece ending in a line feed pulls in the next
  // line: taking "b\n" out of "a\nb\nc" removes b and c and adds c.
  std::size_t old_end = std::min(before.find('\n', p + a), before.size());
  std::size_t new_end = std::min(after.find('\n', p + b), after.size());

  Hunk hunk;
  // Context before: the last lines that end at start, each ended by its line feed.
  std::vector<std::string_view> above;
  if (start > 0) {
    // Leaves out the feed just before start, or split_lines would add an empty line as context.
    auto lines = split_lines(before.substr(0, start - 1));
    auto take = std::min(context_lines, lines.size());
    above.assign(lines.end() - static_cast<std::ptrdiff_t>(take), lines.end());
  }
  for (auto line : above) hunk.lines.emplace_back(Same{std::string(without_cr(line))});
  // Splitting an empty text yields one empty piece, which would show as a removed line.
  if (!before.empty())
    for (auto line : split_lines(before.substr(start, old_end - start))) hunk.lines.emplace_back(Removed{std::string(line)});
  for (auto line : split_lines(after.substr(start, new_end - start))) hunk.lines.emplace_back(Added{std::string(line)});
  if (new_end < after.size()) {
    auto rest = after.substr(new_end + 1);
    for (std::size_t n = 0; n < context_lines && !rest.empty(); ++n) {
      auto feed = rest.find('\n');
      auto line = rest.substr(0, feed);
      hunk.lines.emplace_back(Same{std::string(feed == std::string_view::npos ? line : without_cr(line))});
      rest = feed == std::string_view::npos ? std::string_view{} : rest.substr(feed + 1);
    }
  }
  auto feeds_above = static_cast<std::size_t>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
  // With "four" changed in six lines, 3 feeds stand above and 2 lines are context: 3 - 2 + 1 = 2.
  hunk.line = feeds_above - above.size() + 1;
  return hunk;
}

}  // namespace

Result<Applied> hunks(std::string text, const std::vector<Edit>& edits) {
  std::vector<Hunk> made;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const auto& edit = edits[i];
    auto number = i + 1;
    std::vector<std::size_t> places;
    // Kept apart from the search below, which would find an empty piece at the same offset
    // forever.
    if (edit.old_text.empty()) {
      if (!text.empty())
        return fail("Edit " + std::to_string(number) + "'s old text is empty, but the text isn't: name the piece to change.");
      places.push_back(0);
    } else {
      // Steps over the whole match, so places don't overlap: "aa" stands once in "aaa".
      for (auto at = text.find(edit.old_text); at != std::string::npos; at = text.find(edit.old_text, at + edit.old_text.size()))
        places.push_back(at);
      if (places.empty())
        return fail("Edit " + std::to_string(number) +
                    "'s old text isn't in it: read it again, and give the piece exactly as it stands.");
      if (places.size() > 1 && !edit.all)
        return fail("Edit " + std::to_string(number) + "'s old text is in it " + std::to_string(places.size()) +
                    " times: give more of the text around it, or set all.");
    }
    // From the last place to the first, so that the earlier places keep their offsets.
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
      std::string after = text.substr(0, *place) + edit.new_text + text.substr(*place + edit.old_text.size());
      if (edit.new_text != edit.old_text)
        made.push_back(hunk_of(text, after, *place, edit.old_text.size(), edit.new_text.size()));
      text = std::move(after);
    }
  }
  std::stable_sort(made.begin(), made.end(), [](const Hunk& x, const Hunk& y) { return x.line < y.line; });
  return Applied{std::move(text), std::move(made)};
}

}  // namespace quorvel::core::edits
