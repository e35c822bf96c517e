/*
 * Searches the organisation's pull requests a page at a time, turning the filter and the cursor
 * into one query.
 */
#include "remote/pulls.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::pulls {

Task<records::Pulls> search(const cloud::Scope& scope, const records::PullFilter& filter,
                            const std::optional<std::string>& cursor, std::uint32_t limit) {
  // The limit is the one value that is sent every time; the other three may be unset.
  return get<records::Pulls>(scope, path_with_query("/pulls", {{"search", filter.search},
                                                               {"repository", filter.repository_id},
                                                               {"cursor", cursor},
                                                               {"limit", std::to_string(limit)}}));
}

}  // namespace quorvel::remote::pulls
