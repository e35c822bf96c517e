#include "state/leads.hpp"

#include "remote/leads.hpp"
#include "state/run_order.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace leads = quorvel::core::leads;
namespace search = quorvel::core::search;

Task<std::vector<leads::Lead>> Leads::all() {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::leads::all(scope);
}

Task<search::Page> Leads::list(search::Query query) {
  QV_CO_TRY(auto snapshot, co_await shared_.run_order_snapshot());
  co_return search::page_of(snapshot->leads, snapshot->order, query);
}

Task<search::Counts> Leads::count(search::Query query) {
  QV_CO_TRY(auto snapshot, co_await shared_.run_order_snapshot());
  co_return search::count(snapshot->leads, snapshot->order, std::move(query));
}

}  // namespace quorvel::state
