#pragma once
// A walk along a list the server hands out a page at a time, each page read from the previous
// page's `next`.

#include <optional>
#include <string>
#include <unordered_set>

#include "core/result.hpp"

namespace quorvel::remote {

// Where the walk reads its next page, and every cursor it was given: a server that hands back one
// it gave before would keep the walk reading for ever, so that is an answer in an unexpected shape,
// told as any other answer that does not read.
class Walk {
 public:
  // The cursor of the page to read: none for the first.
  const std::optional<std::string>& from() const { return from_; }

  // Takes a page's next: true when a page follows, false when the list ended, and the failure when
  // the cursor was given before.
  core::Result<bool> went_on(std::optional<std::string> next);

 private:
  std::optional<std::string> from_;
  std::unordered_set<std::string> given_;
};

}  // namespace quorvel::remote
