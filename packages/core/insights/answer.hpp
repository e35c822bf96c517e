#pragma once
// The organisation's insights for a period, as the API server computes them from what the
// publishing service measures, and the period they are asked for.

#include <cstdint>
#include <vector>

#include "core/insights/times.hpp"
#include "core/insights/top.hpp"
#include "core/insights/weeks.hpp"
#include "core/insights/works.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::insights::answer {

// The period asked for, as an object with exactly `after` and `before` or as the pair of them. Both
// go to the server as they are: nothing orders or bounds them.
struct Span {
  std::int64_t after = 0;
  std::int64_t before = 0;

  friend bool operator==(const Span&, const Span&) = default;
  static constexpr auto describe() {
    return json::record<Span>("The period asked for, in milliseconds since 1970; also read as `[after, before]`.",
                              json::field<&Span::after>("after", "The period's start."),
                              json::field<&Span::before>("before", "The period's end."))
        .closed()
        .named("InsightsSpan");  // the strategy lint's Span has the bare name
  }
};
QV_JSON(Span);

struct Insights {
  std::int64_t after = 0;
  std::int64_t before = 0;
  std::uint32_t publications = 0;
  std::uint32_t posts = 0;
  std::vector<weeks::Week> weeks;
  std::vector<times::BestTime> best_times;
  works::WhatWorks what_works;
  top::Top top;

  static constexpr auto describe() {
    return json::record<Insights>(
               "How the organisation's posts that went out in a period did.",
               json::field<&Insights::after>("after", "The period's start, in milliseconds, as the server used it."),
               json::field<&Insights::before>("before",
                                              "The period's end; what went out within it counts, both ends included."),
               json::field<&Insights::publications>("publications", "How many publications went out in the period."),
               json::field<&Insights::posts>("posts",
                                             "How many posts went out in it, one per channel of each publication, "
                                             "counting only\nthe posts the publishing service measured."),
               json::field<&Insights::weeks>("weeks", "The weekly series."),
               json::field<&Insights::best_times>("bestTimes", "One entry per channel."),
               json::field<&Insights::what_works>("whatWorks"), json::field<&Insights::top>("top"))
        .closed();
  }
};
QV_JSON(Insights);

}  // namespace quorvel::core::insights::answer
