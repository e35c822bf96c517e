#pragma once
// The pull-requests service: the org's pull requests as GitHub has them now, and the links of
// issues to them. Nothing is kept here; a link made or removed announces `issues`.

#include <cstdint>
#include <optional>
#include <string>

#include "core/pulls.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Pulls {
 public:
  // The page's picker asks for this many; a caller may ask for 1 to 50 (0 asks for 1, more for 50).
  static constexpr std::uint32_t page_size = 20;
  static constexpr std::uint32_t largest_page = 50;

  explicit Pulls(Shared& shared) : shared_(shared) {}

  // One page, latest updated first; the cursor is the previous page's `next`, passed on untouched.
  Task<core::pulls::Pulls> search_pulls(core::pulls::PullFilter filter, std::optional<std::string> cursor,
                                        std::uint32_t limit);
  // The issue by its id or its number as text.
  Task<core::pulls::Links> issue_pulls(std::string key);
  Task<core::pulls::Linked> link_pull(std::string key, core::pulls::PullNamed pull);
  // False when there was no such link.
  Task<bool> unlink_pull(std::string key, std::string repository_id, std::uint32_t number);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
