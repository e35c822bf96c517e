#pragma once
// The organisation's leads, under "/v1/orgs/" and the scope's organisation. Bulk changes go in
// chunks of core::leads::batch_size, one after another, each waiting for the answer of the one before.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lead_changes.hpp"
#include "core/profile.hpp"
#include "core/leads.hpp"
#include "core/search.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::leads {

// GET /leads/all: every lead, oldest first.
Task<core::leads::Leads> all(const cloud::Scope& scope);
// GET /runs/candidates: what ordering a run needs of each lead, in the server's order.
Task<core::leads::Candidates> candidates(const cloud::Scope& scope);

// GET "/leads/" + id: none when the server does not know the lead; every other failure stays one.
Task<std::optional<core::leads::Lead>> lead(const cloud::Scope& scope, const std::string& lead_id);
// GET "/leads/" + id + "/cost": what checking the lead cost, as the server sums it.
Task<core::profile::Cost> cost(const cloud::Scope& scope, const std::string& lead_id);

// POST "/leads" with one batch of entries.
Task<core::leads::AddedBatch> add(const cloud::Scope& scope, const core::leads::NewLeads& batch);

// GET "/leads?archived=true" with the search, the cursor and the page size, in this order.
Task<core::search::Page> archived(const cloud::Scope& scope, const std::optional<std::string>& search,
                                  const std::optional<std::string>& from, std::uint32_t limit);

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

// GET "/leads/find?profile=": the profile's lead, none when it is not on the list.
Task<core::leads::LeadFound> find(const cloud::Scope& scope, const std::string& profile);

// GET "/blacklist": the signed-in member's blocklist, the latest blocked first.
Task<core::leads::Blacklist> blocklist(const cloud::Scope& scope);
// POST "/blacklist" with {"text": the entries, one a line}: one chunk at most batch_size long.
Task<core::leads::Blacklisted> block(const cloud::Scope& scope, const std::string& text);
// DELETE "/blacklist?profile=": false when the server had no such entry.
Task<bool> unblock(const cloud::Scope& scope, const std::string& profile);

}  // namespace quorvel::remote::leads
