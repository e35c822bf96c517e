/*
 * Holds spending in two forms, each record carrying its JSON names in its own describe().
 * UsageFacts is the raw form: single runs, researches and look-ups with their times, and the
 * budget in cents. Usage is the form for the chart: the same runs, but research and look-ups
 * summed by day, and the budget in dollars. RunSpend serves both forms, so a change to its JSON
 * names changes both.
 */
#pragma once
// What was spent on Apify over the last days, in the three streams the organisation pays for: the
// monitor's runs, which the run budget caps; the profile research the agent runs; and the company
// look-ups. Research and look-ups are grouped by local day, one entry for every day of the window.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/research.hpp"

namespace quorvel::core::usage {

struct RunSpend {
  std::string run_id;
  std::int64_t started_at = 0;
  double spent_usd = 0;

  // Compares every member, the dollar amounts exactly, so two sums that differ only by rounding
  // are not equal.
  friend bool operator==(const RunSpend&, const RunSpend&) = default;
  static constexpr auto describe() {
    return json::record<RunSpend>(
        "One run on the usage chart. A run that spent up to its budget left some leads for the next run.",
        json::field<&RunSpend::run_id>("runId"),
        json::field<&RunSpend::started_at>("startedAt", "When it started, in milliseconds since 1970."),
        json::field<&RunSpend::spent_usd>("spentUsd",
                                          "What Apify charged for its checks, in US dollars, as far as it said."));
  }
};
QV_JSON(RunSpend);

struct ResearchDay {
  // Kept as text, so nothing here checks its form. Dates written year first, with leading zeros,
  // sort as text in the order of time.
  std::string date;
  std::uint64_t researches = 0;
  // Counts items, not profiles: one research that brought 1 details item, 20 posts and 5 comments
  // adds 1 to researches and 26 here.
  std::uint64_t returned = 0;
  double cost_usd = 0;

  friend bool operator==(const ResearchDay&, const ResearchDay&) = default;
  static constexpr auto describe() {
    return json::record<ResearchDay>(
        "One day of research, which no budget caps: each research is asked for by the user.",
        json::field<&ResearchDay::date>("date", "The local date, YYYY-MM-DD."),
        json::field<&ResearchDay::researches>("researches", "How many profiles were researched that day."),
        json::field<&ResearchDay::returned>(
            "returned", "The items Apify returned (and billed) for them: details, posts and comments."),
        json::field<&ResearchDay::cost_usd>("costUsd",
                                            "What Apify charged for them, in US dollars, as far as it said."));
  }
};
QV_JSON(ResearchDay);

// Has no count of returned items, unlike ResearchDay; a day without look-ups keeps the zeros.
struct LookupDay {
  std::string date;
  std::uint64_t lookups = 0;
  double cost_usd = 0;

  friend bool operator==(const LookupDay&, const LookupDay&) = default;
  static constexpr auto describe() {
    return json::record<LookupDay>(
        "One day of company look-ups on HarvestAPI, which no budget caps.",
        json::field<&LookupDay::date>("date", "The local date, YYYY-MM-DD."),
        json::field<&LookupDay::lookups>(
            "lookups", "How many companies were looked up that day, the same company looked up again counting again."),
        json::field<&LookupDay::cost_usd>("costUsd", "What Apify charged for them, in US dollars."));
  }
};
QV_JSON(LookupDay);

struct Usage {
  // This is the present setting, shown beside past runs, so an older run may stand above it once
  // the budget has been lowered.
  double budget_usd = 0;
  std::vector<RunSpend> runs;
  std::vector<ResearchDay> research;
  std::vector<LookupDay> lookups;

  friend bool operator==(const Usage&, const Usage&) = default;
  static constexpr auto describe() {
    return json::record<Usage>(
        "What was spent on Apify over the days asked.",
        json::field<&Usage::budget_usd>("budgetUsd", "What one run may spend, in US dollars, as set now."),
        json::field<&Usage::runs>("runs",
                                  "What each run's checks were charged, the runs of the days asked, oldest first."),
        json::field<&Usage::research>(
            "research", "The research the agent ran on profiles, day by day over the same days, today last."),
        json::field<&Usage::lookups>("lookups",
                                     "The companies looked up on HarvestAPI, day by day over the same days, today "
                                     "last."));
  }
};
QV_JSON(Usage);

// The API server's facts of a window.

// One research as the server kept it, with when it ran.
struct Research {
  // The type comes from the neighbouring namespace research, which has the same name as this
  // member.
  research::NewResearch research;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    // Flattening puts the members of NewResearch beside "createdAt" in one object, with no
    // "research" level around them. NewResearch must therefore have no JSON member called
    // "createdAt" itself.
    return json::record<Research>("One research on one profile.",
                                  json::field<&Research::research>("research").flatten(),
                                  json::field<&Research::created_at>("createdAt", "When it ran."));
  }
};
QV_JSON(Research);

// One entry stands for one look-up, so the same page may occur several times, each with its own
// cost and time.
struct Lookup {
  std::string linkedin_url;
  double cost_usd = 0;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<Lookup>("One company look-up.",
                                json::field<&Lookup::linkedin_url>("linkedinUrl", "The company's LinkedIn page."),
                                json::field<&Lookup::cost_usd>("costUsd"),
                                json::field<&Lookup::created_at>("createdAt", "When it ran."));
  }
};
QV_JSON(Lookup);

struct UsageFacts {
  // Whole cents, whereas Usage holds dollars: 2550 here is 25.5 there. Dividing by 100 as integers
  // would give 25 and lose the half dollar.
  std::uint32_t run_budget_cents = 0;
  std::vector<RunSpend> runs;
  std::vector<Research> researches;
  std::vector<Lookup> lookups;

  static constexpr auto describe() {
    return json::record<UsageFacts>(
        "What the API server answers for a usage window.",
        json::field<&UsageFacts::run_budget_cents>("runBudgetCents", "What one run may spend, in US cents."),
        json::field<&UsageFacts::runs>("runs", "The runs started since the window began."),
        json::field<&UsageFacts::researches>("researches", "The research run since then."),
        json::field<&UsageFacts::lookups>("lookups", "The company look-ups since then."));
  }
};
QV_JSON(UsageFacts);

}  // namespace quorvel::core::usage
