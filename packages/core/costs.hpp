/*
 * Declares both sides of the costs as JSON records: `CostFacts`, the rows that go in, and `Costs`,
 * the periods that come out. Both row types carry a lead id and a local day as text. Each record's
 * describe() maps its members to JSON names, and the QV_JSON line after it has its QV_JSON_DEFINE
 * in costs.cpp, so a new record needs both. No arithmetic happens here.
 */
#pragma once
// What checking the leads on Apify costs against what the checks bring, by day, week and month,
// and the server's facts it is computed from: the priced checks and the days leads posted or
// responded. Removed leads count in every figure.

#include <cstdint>
#include <string>
#include <vector>

#include "core/analytics.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::costs {

struct Costs {
  std::vector<analytics::Period> days;
  std::vector<analytics::Period> weeks;
  std::vector<analytics::Period> months;

  // Compares the three lists element by element, so the same periods in another order are unequal.
  friend bool operator==(const Costs&, const Costs&) = default;
  static constexpr auto describe() {
    return json::record<Costs>(
        "What checking the leads on Apify costs against what the checks bring. Each list runs oldest first with "
        "the current period, so far, last, and starts no earlier than the period in which Apify first priced a "
        "check: all three are empty before that.",
        json::field<&Costs::days>("days", "The last 30 days."),
        json::field<&Costs::weeks>("weeks", "The last 12 weeks, Sunday to Saturday."),
        json::field<&Costs::months>("months", "The last 12 months."));
  }
};
QV_JSON(Costs);

// The API server's facts since a local midnight.

struct DayCharge {
  std::string lead_id;
  // Year first and zero-padded, so comparing two days as strings also orders them by date.
  std::string day;
  double usd = 0;
  std::int64_t checks = 0;

  static constexpr auto describe() {
    return json::record<DayCharge>(
        "One priced check.", json::field<&DayCharge::lead_id>("leadId", "The lead checked."),
        json::field<&DayCharge::day>("day", "The local day the check started, \"%Y-%m-%d\"."),
        json::field<&DayCharge::usd>("usd",
                                     "What it cost in US dollars: its own charge, or its even share of a run that "
                                     "asked about every lead at once."),
        json::field<&DayCharge::checks>("checks"));
  }
};
QV_JSON(DayCharge);

// One shape serves both `posted` and `responded`: a row doesn't say what the lead did, only the
// list holding it does.
struct LeadDay {
  std::string lead_id;
  std::string day;
  std::int64_t count = 0;

  static constexpr auto describe() {
    return json::record<LeadDay>("A local day on which a lead did something.", json::field<&LeadDay::lead_id>("leadId"),
                                 json::field<&LeadDay::day>("day"), json::field<&LeadDay::count>("count"));
  }
};
QV_JSON(LeadDay);

struct CostFacts {
  std::vector<DayCharge> charges;
  std::vector<LeadDay> posted;
  std::vector<LeadDay> responded;

  static constexpr auto describe() {
    return json::record<CostFacts>(
        "What the API server answers for the costs.", json::field<&CostFacts::charges>("charges", "The priced checks."),
        json::field<&CostFacts::posted>("posted", "The days on which a lead posted or commented."),
        json::field<&CostFacts::responded>("responded",
                                           "The days on which a lead liked or replied to a comment of the user's."));
  }
};
QV_JSON(CostFacts);

}  // namespace quorvel::core::costs
