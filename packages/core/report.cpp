/*
 * Walks the scrapes once, collecting lead ids in sets and sums by lead, then turns these into the
 * counts, tier rows and news of a Report. The sets and the map hold views into the scrapes' own id
 * strings, so the scrapes must not change during the walk; the news copy the ids. details wraps
 * the result together with the run and the number of scrapes.
 */
#include "core/report.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <string_view>

#include "core/json/codec.hpp"

namespace quorvel::core::report {

QV_JSON_DEFINE(Coverage)
QV_JSON_DEFINE(News)
QV_JSON_DEFINE(Report)
QV_JSON_DEFINE(RunDetails)

namespace {

using priority::Tier;
using scrapes::Scrape;

constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();

std::uint32_t count_of(std::size_t n) { return n > most ? most : static_cast<std::uint32_t>(n); }

// A run's own count as a count of leads: one outside 0..4294967295 counts as 0.
std::uint32_t leads_of(std::int64_t planned) {
  if (planned < 0 || planned > static_cast<std::int64_t>(most)) return 0;
  return static_cast<std::uint32_t>(planned);
}

}  // namespace

Report of(const runs::Run& run, const std::vector<Scrape>& scrapes) {
  std::set<std::string_view> checked;
  std::set<std::string_view> failed;
  std::array<std::set<std::string_view>, 4> checked_by_tier;
  std::map<std::string_view, std::int64_t> added_by_lead;
  Report report;
  for (const auto& scrape : scrapes) {
    if (scrape.source == scrapes::Source::posts) {
      checked.insert(scrape.lead_id);
      // The tier's value is the index, so Tier must run from 0 to 3 in the order of counts below.
      // A fifth tier needs both arrays widened.
      if (scrape.tier) checked_by_tier[static_cast<std::size_t>(*scrape.tier)].insert(scrape.lead_id);
    }
    if (scrape.status == scrapes::Status::failed) failed.insert(scrape.lead_id);
    if (scrape.found) report.found += *scrape.found;
    if (scrape.added) report.added += *scrape.added;
    if (scrape.cost_usd) report.cost_usd += *scrape.cost_usd;
    added_by_lead[scrape.lead_id] += scrape.added.value_or(0);
  }
  report.checked = count_of(checked.size());
  report.failed = count_of(failed.size());
  if (run.planned) {
    report.planned = leads_of(*run.planned);
    // Compared first because the subtraction is unsigned: 1 planned and 2 checked gives 0, not
    // 4294967295.
    report.not_reached = *report.planned > report.checked ? *report.planned - report.checked : 0;
  }
  if (const auto& planned = run.planned_tiers) {
    const std::array<std::uint32_t, 4> counts{planned->fresh, planned->active, planned->quiet, planned->dormant};
    for (std::size_t i = 0; i < counts.size(); ++i)
      report.tiers.push_back({static_cast<Tier>(i), counts[i], count_of(checked_by_tier[i].size())});
  }
  // A lead whose scrapes added nothing is in the map with a sum of 0 and is passed over here.
  for (const auto& [lead, added] : added_by_lead)
    if (added >= 1) report.news.push_back({std::string(lead), added});
  // The map holds the leads in ascending byte order already; a stable sort keeps it among equals.
  std::stable_sort(report.news.begin(), report.news.end(),
                   [](const News& a, const News& b) { return a.added > b.added; });
  return report;
}

RunDetails details(runs::Run run, const std::vector<Scrape>& scrapes) {
  // Has to come before the return, which moves the run away.
  Report report = of(run, scrapes);
  return {std::move(run), std::move(report), count_of(scrapes.size())};
}

}  // namespace quorvel::core::report
