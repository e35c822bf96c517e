#pragma once
// The LinkedIn visits the API server counts, under "/v1/orgs/" and the scope's organisation: a
// member's counts read, and visits sent in batches.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/visits.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::visits {

// GET "/me/visits": the signed-in member's own.
inline constexpr Get<core::visits::MemberVisits, "/me/visits"> own;
// GET "/members/" + id + "/visits": any id is sent; whether the member may read it is the server's call.
inline constexpr Get<core::visits::MemberVisits, "/members/{}/visits"> member;

// The most visits one POST /visits carries.
inline constexpr std::size_t batch_size = 100;

// What the batches of one recording came to: how many visits the answered batches took as new, and
// the failure that stopped the rest, if one did. Batches answered before it stay recorded.
struct Batches {
  std::uint64_t recorded = 0;
  std::optional<quorvel::core::Error> failure;
};

// The visits in their order, in batches of at most batch_size, one after another; none for none.
awaitable<Batches> record(cloud::Scope scope, std::vector<core::visits::SentVisit> visits);

}  // namespace quorvel::remote::visits
