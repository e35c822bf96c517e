#pragma once
// A run's report, computed in the application from the run and all its scrapes: how far its budget
// went, by tier, and what it found. Leads are counted by their ids compared byte for byte: checked
// are the leads with a scrape of posts (whatever its status), failed those with any failed scrape;
// news are the leads whose scrapes added something, the most first, equal sums by ascending lead id.
// Every count of leads or scrapes stops at 4294967295.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/priority.hpp"
#include "core/runs.hpp"
#include "core/scrapes.hpp"

namespace quorvel::core::report {

// How much of one tier a run reached.
struct Coverage {
  priority::Tier tier{};
  std::uint32_t planned = 0;
  std::uint32_t checked = 0;

  friend bool operator==(const Coverage&, const Coverage&) = default;
  static constexpr auto describe() {
    return json::record<Coverage>("How much of one tier a run reached.", json::field<&Coverage::tier>("tier"),
                                  json::field<&Coverage::planned>("planned"),
                                  json::field<&Coverage::checked>("checked"));
  }
};
QV_JSON(Coverage);

struct News {
  std::string lead_id;
  std::int64_t added = 0;

  friend bool operator==(const News&, const News&) = default;
  static constexpr auto describe() {
    return json::record<News>("A lead a run found something new for, and how many.",
                              json::field<&News::lead_id>("leadId"), json::field<&News::added>("added"));
  }
};
QV_JSON(News);

struct Report {
  std::optional<std::uint32_t> planned;
  std::uint32_t checked = 0;
  std::optional<std::uint32_t> not_reached;
  std::uint32_t failed = 0;
  std::int64_t found = 0;
  std::int64_t added = 0;
  double cost_usd = 0;
  std::vector<Coverage> tiers;
  std::vector<News> news;

  friend bool operator==(const Report&, const Report&) = default;
  static constexpr auto describe() {
    return json::record<Report>(
        "A run, summed up. See the module's doc.",
        json::field<&Report::planned>("planned",
                                      "The leads it set out to check; `None` for the runs before runs recorded it."),
        json::field<&Report::checked>("checked", "The leads it reached: those whose posts it asked for."),
        json::field<&Report::not_reached>("notReached",
                                          "The leads planned but not reached, as the run's budget ran out first; "
                                          "`None` when\n`planned` is."),
        json::field<&Report::failed>("failed", "The leads with at least one check that failed."),
        // Its description speaks for added too.
        json::field<&Report::found>("found", "Activities found, and how many of those were new, across its checks."),
        json::field<&Report::added>("added"),
        json::field<&Report::cost_usd>("costUsd",
                                       "What Apify charged for its checks, in US dollars, as far as it said."),
        json::field<&Report::tiers>("tiers",
                                    "Each tier, in the order the run checks them: how many it planned and how many it "
                                    "reached.\nEmpty for the runs before runs recorded tiers."),
        json::field<&Report::news>("news", "The leads with something new, the most first."));
  }
};
QV_JSON(Report);

// The run_details answer: the run as the server has it, its report, and how many scrapes it made.
struct RunDetails {
  runs::Run run;
  Report report;
  std::uint32_t checks = 0;

  friend bool operator==(const RunDetails&, const RunDetails&) = default;
  static constexpr auto describe() {
    return json::record<RunDetails>("", json::field<&RunDetails::run>("run"),
                                    json::field<&RunDetails::report>("report"),
                                    json::field<&RunDetails::checks>("checks"));
  }
};
QV_JSON(RunDetails);

// The report of a run from all of its scrapes.
Report of(const runs::Run& run, const std::vector<scrapes::Scrape>& scrapes);

// The run, all its scrapes summed up, and their number.
RunDetails details(runs::Run run, const std::vector<scrapes::Scrape>& scrapes);

}  // namespace quorvel::core::report
