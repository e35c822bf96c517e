/*
 * Works out what a lead's check asks of Apify and the most it should cost, without any input or
 * output of its own. plan_checks picks the starting moment, derives the window from it, the item
 * count from the window and the estimate from the count. The same Price::charged later prices the
 * finished run.
 */
#include "monitor/plan.hpp"

#include <algorithm>
#include <limits>

#include "core/priority.hpp"

namespace quorvel::monitor {

namespace {

// Moments come from the server; one far in the past must not wrap around to the future.
std::int64_t minus(std::int64_t at, std::int64_t ms) {
  std::int64_t out = 0;
  // Stops at the smallest value instead of wrapping, so a moment at the start of time still counts
  // as older.
  if (__builtin_sub_overflow(at, ms, &out)) return std::numeric_limits<std::int64_t>::min();
  return out;
}

std::uint32_t items_for(Source source, Window window, std::uint32_t posts_per_lead) {
  const bool older = window == Window::older;
  // Posts never exceed the organisation's number, which may be 0; comments and reactions ignore
  // it.
  if (source == Source::posts) return std::min<std::uint32_t>(posts_per_lead, older ? 30 : 15);
  return older ? 25 : 10;
}

}  // namespace

double Price::charged(std::uint64_t items, std::optional<double> reported) const {
  const auto n = std::min<std::uint64_t>(items, std::numeric_limits<std::uint32_t>::max());
  // The least charge covers the items alone and the start comes on top: no posts cost 0.001 +
  // 0.00005 = 0.00105.
  const double estimate = std::max(static_cast<double>(n) * per_item_usd, least_usd) + start_usd;
  // A reported charge that is not a number is no charge said.
  return reported && *reported > estimate ? *reported : estimate;
}

const Price& price_of(Source source) {
  switch (source) {
    case Source::posts: return posts_price;
    case Source::comments:
    case Source::reactions: return comments_price;
  }
  return comments_price;
}

CheckPlan plan_checks(const core::leads::Candidate& c, std::int64_t now, std::span<const Source> sources,
                      std::uint32_t posts_per_lead) {
  CheckPlan plan;
  // A fresh lead gets this single look at posts whatever `sources` holds, and it stays in the plan
  // even with 0 items.
  if (core::priority::tier_of(c, now) == core::priority::Tier::fresh) {
    const std::uint32_t items = posts_per_lead > 0 ? 1 : 0;
    plan.checks.push_back(PlannedCheck{posts_price.charged(items), minus(now, first_back_ms), Window::first, items,
                                       Source::posts});
  } else {
    const std::int64_t since = c.checked_at  ? minus(*c.checked_at, overlap_ms)
                               : c.posted_at ? *c.posted_at
                                             : minus(now, unchecked_back_ms);
    // Strictly earlier: a lead checked 23 hours ago looks back exactly 24 and is still recent,
    // while one with neither check nor post goes back 3 days and is older.
    const Window window = since < minus(now, recent_ms) ? Window::older : Window::recent;
    for (Source source : sources) {
      const std::uint32_t items = items_for(source, window, posts_per_lead);
      plan.checks.push_back(PlannedCheck{price_of(source).charged(items), since, window, items, source});
    }
  }
  for (const auto& check : plan.checks) plan.estimate_usd += check.estimate_usd;
  return plan;
}

}  // namespace quorvel::monitor
