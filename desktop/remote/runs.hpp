#pragma once
// Monitor runs and their scrapes on the API server, under "/v1/orgs/" and the scope's organisation:
// opening, holding and closing a run, reading runs and their pages of scrapes, and the four calls of
// one scrape. Ids in a path are one encoded segment each. A call that hands a conflict back apart
// leaves it unsettled for the monitor, which stops or reads the run again on it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/json/record.hpp"
#include "core/priority.hpp"
#include "core/report.hpp"
#include "core/runs.hpp"
#include "core/scrapes.hpp"
#include "remote/collection.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::collection {

// The bounds of a page of runs or scrapes: 0 is sent as 1, anything above 100 as 100.
inline constexpr std::uint32_t page_most = 100;

// POST "/runs" with slot (null for a manual run), planned and plannedTiers.
Task<std::variant<core::runs::Run, Conflict>> open_run(const cloud::Scope& scope, const std::optional<std::string>& slot,
                                                       std::int64_t planned, const core::priority::Tiers& tiers);
// POST "/runs/{id}/lease" with {}: the heartbeat; a conflict means the run is no longer open.
Task<std::variant<core::runs::Run, Conflict>> lease_run(const cloud::Scope& scope, std::string_view run_id);
// POST "/runs/{id}/finish" with {}: the finished run, or the conflict of a run closed already.
Task<std::variant<core::runs::Run, Conflict>> finish_run(const cloud::Scope& scope, std::string_view run_id);
// GET "/runs/{id}": none when the server does not know the run.
Task<std::optional<core::runs::Run>> run(const cloud::Scope& scope, std::string_view run_id);

// GET "/runs" with from and limit, the latest first.
Task<core::runs::RunPage> runs(const cloud::Scope& scope, const std::optional<std::string>& from, std::uint32_t limit);
// GET "/runs/{id}/scrapes" with from and limit, in the order they started.
Task<core::scrapes::ScrapePage> run_checks(const cloud::Scope& scope, std::string_view run_id,
                                           const std::optional<std::string>& from, std::uint32_t limit);
// The run and every page of its scrapes read at once, both to their end, and the report of them;
// none when the server does not know the run, whatever became of the scrapes.
Task<std::optional<core::report::RunDetails>> run_details(cloud::Scope scope, std::string run_id);

// POST "/runs/{id}/scrapes" with leadId, source and tier: the scrape as opened (running); a conflict
// means the run is no longer open.
Task<std::variant<core::scrapes::Scrape, Conflict>> open_scrape(const cloud::Scope& scope, std::string_view run_id,
                                                                std::string_view lead_id, core::scrapes::Source source,
                                                                core::priority::Tier tier);
// POST "/scrapes/{id}/apify" with apifyRunId; any 2xx, its body dropped. It copies what it sends
// when called, so it may run detached after the caller's values are gone.
Task<void> record_apify_run(const cloud::Scope& scope, std::string_view scrape_id, std::string_view apify_run_id);
// POST "/scrapes/{id}/results" with the results body, built by the check (costUsd, lead, lookedUp,
// activities): the scrape as it now stands (succeeded).
Task<core::scrapes::Scrape> send_results(const cloud::Scope& scope, std::string_view scrape_id,
                                         const core::json::Value& results);
// POST "/scrapes/{id}/fail" with error: the scrape as it now stands (failed).
Task<core::scrapes::Scrape> fail_scrape(const cloud::Scope& scope, std::string_view scrape_id, std::string_view error);

}  // namespace quorvel::remote::collection
