#pragma once
// The record of each profile research, under the scope's organisation.

#include "core/research.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::research {

// POST /researches with the research's cost, for the usage days.
Task<void> record(const cloud::Scope& scope, const core::research::NewResearch& research);

}  // namespace quorvel::remote::research
