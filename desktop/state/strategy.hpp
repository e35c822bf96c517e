#pragma once
// The strategies as published, read fresh from the server for each reader: the organisation's,
// the member's own and another member's. Nothing is kept and nothing is announced.

#include <string>

#include "core/strategy.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

namespace strategy {

inline constexpr const char* no_such_member = "No member of this org has that id.";

Task<core::strategy::Versioned> org(Shared& shared);
Task<core::strategy::Versioned> own(Shared& shared);
// A member's strategy; a member the server does not know fails with no_such_member.
Task<core::strategy::Versioned> member_strategy(Shared& shared, std::string user_id);

}  // namespace strategy
}  // namespace quorvel::state
