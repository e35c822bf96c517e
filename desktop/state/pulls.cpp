/*
 * Searches pull requests one page at a time, in the scope of the signed-in state.
 */
#include "state/pulls.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "remote/pulls.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::pulls;

Task<records::Pulls> Pulls::search_pulls(records::PullFilter filter, std::optional<std::string> cursor,
                                         std::uint32_t limit) {
  // A missing scope ends the call here, before a request is sent.
  QV_CO_TRY(auto scope, shared_.scope());
  const std::uint32_t size = std::clamp<std::uint32_t>(limit, 1, largest_page);
  co_return co_await remote::pulls::search(scope, filter, cursor, size);
}

}  // namespace quorvel::state
