#pragma once
// The pull-requests service: the org's pull requests as GitHub has them now, and the links of
// issues to them. Nothing is kept here; a link made or removed announces `issues`.

#include <cstdint>
#include <optional>
#include <string>

#include "core/pulls.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/pulls.hpp"
#include "core/topics.hpp"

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

 private:
  Shared& shared_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // The issue by its id or its number as text.
  Through<remote::pulls::issue_pulls> issue_pulls{shared_};
  Through<remote::pulls::link, Announce<Topic::issues>> link_pull{shared_};
  // False when there was no such link.
  Through<remote::pulls::unlink, Announce<Topic::issues>> unlink_pull{shared_};
};

}  // namespace quorvel::state
