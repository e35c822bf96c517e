#pragma once
// The lead list's calls under "/v1/orgs/" and the scope's organisation. Bulk changes go in chunks
// of core::leads::batch_size, one after another, each waiting for the answer of the one before.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lead_changes.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::leads {

// What a run of chunked requests came to: the sum of the answered chunks' counts and, when a chunk
// failed, its sentence; the chunks after a failure are not sent, those before it stay applied.
struct Summed {
  std::uint64_t count = 0;
  std::size_t answered = 0;
  std::optional<quorvel::core::Error> failure;
};

// POST "/leads/" and the action word ("archive", "unarchive", "remove") with {"leads": [...]}; the
// count of an answer is the sum of all its members' values.
awaitable<Summed> post_action(const cloud::Scope& scope, std::string_view action, const std::vector<std::string>& refs);

// PUT "/leads/owner" with {"leads": [...], "owner": ...}; the count is the sum of `assigned`.
awaitable<Summed> set_owner(const cloud::Scope& scope, const std::vector<std::string>& refs, const std::string& owner);

}  // namespace quorvel::remote::leads
