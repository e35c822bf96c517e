#include "state/leads.hpp"

#include "app_state.hpp"
#include "connection/cloud.hpp"
#include "remote/leads.hpp"

namespace quorvel::state {

using quorvel::core::Result;

namespace {

// The count, or the failure; the changes of chunks answered before a failure are announced first.
template <class Changed>
Result<std::uint64_t> settle_chunks(remote::leads::Summed summed, Changed changed) {
  if (!summed.failure) {
    changed();
    return summed.count;
  }
  if (summed.answered > 0) changed();
  return quorvel::core::fail(std::move(*summed.failure));
}

}  // namespace

Task<std::uint64_t> Leads::change(std::string_view action, std::vector<std::string> refs) {
  QV_CO_TRY(auto scope, state_.scope());
  auto summed = co_await remote::leads::post_action(scope, action, refs);
  co_return settle_chunks(std::move(summed), [this] { state_.leads_and_activities_changed(); });
}

Task<std::uint64_t> Leads::archive(std::vector<std::string> refs) { return change("archive", std::move(refs)); }
Task<std::uint64_t> Leads::unarchive(std::vector<std::string> refs) { return change("unarchive", std::move(refs)); }
Task<std::uint64_t> Leads::remove(std::vector<std::string> refs) { return change("remove", std::move(refs)); }

Task<bool> Leads::remove_one(std::string ref) {
  std::vector<std::string> one;
  one.push_back(std::move(ref));
  QV_CO_TRY(auto count, co_await remove(std::move(one)));
  co_return count == 1;
}

Task<std::uint64_t> Leads::assign(std::vector<std::string> refs, std::string owner) {
  QV_CO_TRY(auto scope, state_.scope());
  auto summed = co_await remote::leads::set_owner(scope, refs, owner);
  co_return settle_chunks(std::move(summed), [this] { state_.leads_changed(); });
}

}  // namespace quorvel::state
