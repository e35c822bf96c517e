#pragma once
// A walk along a list the server hands out a page at a time, each page read from the previous
// page's `next`.

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "transport/answer_limit.hpp"

namespace quorvel::remote {

// A walk ends as an answer in an unexpected shape past this many pages (a million items at a hundred
// a page, far past any list a walk reads), or this many empty pages in a row that still name a next
// (a real server names none after an empty page).
inline constexpr std::size_t most_pages = 10'000;
inline constexpr std::size_t most_empty_pages = 16;

// Where the walk reads its next page, and every cursor it was given: a server that hands back one
// it gave before would keep the walk reading for ever, and so would one that hands out fresh
// cursors without end, so both are an answer in an unexpected shape, told as any other answer that
// does not read. A walk whose pages are read by the task running on `task` also ends once its
// pages together pass what one answer may take there, and is then refused as such an answer is:
// its items are held until it ends, so large pages without end would fill the memory long before
// the last page.
class Walk {
 public:
  Walk() = default;
  explicit Walk(asio::any_io_executor task) : read_(std::in_place, std::move(task)) {}

  // The cursor of the page to read: none for the first.
  const std::optional<std::string>& from() const { return from_; }

  // Takes a page's next and how many items the page held: true when a page follows, false when the
  // list ended, and the failure when the cursor was given before or the walk went past its bounds.
  core::Result<bool> went_on(std::optional<std::string> next, std::size_t items);

 private:
  std::optional<std::string> from_;
  std::unordered_set<std::string> given_;
  std::size_t empty_in_a_row_ = 0;
  std::optional<cloud::limits::ReadsCounted> read_;
};

}  // namespace quorvel::remote
