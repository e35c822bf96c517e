/*
 * Fetches the paged lists, issues and the comments of one issue, each by taking the scope,
 * bounding the page size and asking the server.
 */
#include "state/issues.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace {

// Brings an odd limit into range instead of refusing it: 0 becomes 1, 50 stays, 250 becomes 100.
std::uint32_t bounded(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, Issues::largest_page); }

}  // namespace

Task<Issues::IssuePage> Issues::issues(IssueFilter filter, std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = bounded(limit);
  co_return co_await remote::issues::list(scope, filter, from, size);
}

Task<Issues::IssueCommentPage> Issues::issue_comments(std::string key, std::optional<std::string> from,
                                                      std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = bounded(limit);
  QV_CO_TRY(auto page, co_await remote::issues::comments(scope, key, from, size));
  co_return found(std::move(page), no_such_issue);
}

}  // namespace quorvel::state
