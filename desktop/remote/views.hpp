#pragma once
// The views of the member's own LinkedIn profile, under "/v1/orgs/" and the scope's organisation:
// recording what the viewers' page shows, the leads among some profiles, and those since a time.
// Long lists go 100 items a request, one request after another.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/profile_views.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::views {

inline constexpr std::size_t batch = 100;

// POST "/profile-views" per batch of viewers. A lead answered again by a later batch takes the place
// and views of its last answer: the server's latest word on it.
Task<std::vector<core::profile_views::LeadViews>> record(const cloud::Scope& scope,
                                                         const std::vector<core::profile_views::Viewer>& viewers);

// POST "/profile-views/viewers" per batch of profiles; a lead is kept where it first came.
Task<std::vector<core::profile_views::LeadViews>> viewers(const cloud::Scope& scope,
                                                          const std::vector<std::string>& profiles);

// GET "/profile-views?since=": since is raised to 0 when it falls before 1970.
Task<std::vector<core::profile_views::LeadViews>> list(const cloud::Scope& scope, std::int64_t since);

}  // namespace quorvel::remote::views
