#pragma once
// The org's pull requests, as the API server asks GitHub for them, and the links of issues to them,
// under "/v1/orgs/" and the scope's organisation. Keys and ids travel as one encoded segment each.

#include <cstdint>
#include <optional>
#include <string>

#include "core/pulls.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::pulls {

namespace records = quorvel::core::pulls;

// GET "/pulls" with search, repository, cursor and limit, in that order, the set ones only.
Task<records::Pulls> search(const cloud::Scope& scope, const records::PullFilter& filter,
                            const std::optional<std::string>& cursor, std::uint32_t limit);
// GET "/issues/{key}/pulls".
inline constexpr Get<records::Links, "/issues/{}/pulls"> issue_pulls;
// POST "/issues/{key}/pulls" with the named pull request's given keys alone.
inline constexpr Post<records::Linked, "/issues/{}/pulls", Whole<records::PullNamed>> link;
// DELETE "/issues/{key}/pulls/{repositoryId}/{number}": false when there was no such link.
inline constexpr Remove<"/issues/{}/pulls/{}/{n}"> unlink;

}  // namespace quorvel::remote::pulls
