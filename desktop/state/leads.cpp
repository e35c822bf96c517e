#include "state/leads.hpp"

#include "remote/leads.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace leads = quorvel::core::leads;

Task<std::vector<leads::Lead>> Leads::all() {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::leads::all(scope));
  co_return std::move(listed.leads);
}

}  // namespace quorvel::state
