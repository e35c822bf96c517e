#include "state/pulls.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "remote/pulls.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::pulls;
using quorvel::core::Result;
using quorvel::core::Topic;

Task<records::Pulls> Pulls::search_pulls(records::PullFilter filter, std::optional<std::string> cursor,
                                         std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const std::uint32_t size = std::clamp<std::uint32_t>(limit, 1, largest_page);
  co_return co_await remote::pulls::search(scope, filter, cursor, size);
}

Task<records::Links> Pulls::issue_pulls(std::string key) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::pulls::issue_pulls(scope, key);
}

Task<records::Linked> Pulls::link_pull(std::string key, records::PullNamed pull) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto linked, co_await remote::pulls::link(scope, key, pull));
  shared_.announce({Topic::issues});
  co_return linked;
}

Task<bool> Pulls::unlink_pull(std::string key, std::string repository_id, std::uint32_t number) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto removed, co_await remote::pulls::unlink(scope, key, repository_id, number));
  if (removed) shared_.announce({Topic::issues});
  co_return removed;
}

}  // namespace quorvel::state
