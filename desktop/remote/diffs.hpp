#pragma once
// A diff's calls under "/v1/orgs/" and the scope's organisation.

#include <optional>
#include <string>

#include "core/diffs.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::diffs {

// GET "/diffs/{id}/files": the diff's snapshot, or none when the server has no such diff.
Task<std::optional<core::diffs::Snapshot>> files(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::diffs
