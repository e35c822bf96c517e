#include "remote/leads.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::leads {

Task<core::leads::Leads> all(const cloud::Scope& scope) { return get<core::leads::Leads>(scope, "/leads/all"); }

}  // namespace quorvel::remote::leads
