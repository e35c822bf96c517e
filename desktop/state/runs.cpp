/*
 * Reads runs, a run's details and its checks from the API server. Details and checks take the
 * session's scope before anything else, so a signed-out call ends with the session's sentence and
 * no request.
 */
#include "state/runs.hpp"

#include "transport/cloud.hpp"
#include "remote/runs.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

Task<core::runs::RunPage> Runs::runs(std::optional<std::string> from) { return run_page(std::move(from), runs_page); }

Task<std::optional<core::report::RunDetails>> Runs::run_details(std::string run_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto details = remote::collection::run_details(std::move(scope), std::move(run_id));
  co_return co_await std::move(details);
}

// Goes through `checks` with the fixed size of 100, so both ways to page share one path.
Task<core::scrapes::CheckPage> Runs::run_checks(std::string run_id, std::optional<std::string> from) {
  auto page = checks(std::move(run_id), std::move(from), checks_page);
  co_return co_await std::move(page);
}

Task<core::scrapes::CheckPage> Runs::checks(std::string run_id, std::optional<std::string> from,
                                            std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::collection::run_checks(scope, run_id, from, limit);
}

}  // namespace quorvel::state
