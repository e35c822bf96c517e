/*
 * Pins the prices and the plan to worked numbers against a fixed clock. The price table comes
 * first, and the plan tests then lean on it by comparing each planned check with Price::charged as
 * well as with a total written out by hand. Moments, windows and item counts are compared exactly,
 * amounts within a small margin.
 */
#include "monitor/plan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace quorvel::monitor;
using quorvel::core::leads::Candidate;

// A fixed reading in place of the real clock, so that cases a millisecond either side of a limit
// give the same result on each run.
constexpr std::int64_t now = 1'800'000'000'000;
constexpr std::int64_t hour = 3'600'000;
constexpr std::int64_t day = 86'400'000;
// Sums of prices such as 0.002 are not exact in binary, so amounts are compared within this; the
// smallest price in use, 0.00005, is far larger.
constexpr double margin = 1e-9;

const std::vector<Source> posts_and_comments{Source::posts, Source::comments};
const std::vector<Source> posts_only{Source::posts};

// The default post, two days old, shows which moment wins: a lead checked 2 hours ago must look
// back 3 hours, not 48. `looked_up` defaults to true to keep these leads out of the fresh tier.
Candidate checked(std::optional<std::int64_t> checked_at, std::optional<std::int64_t> posted_at = now - 2 * day,
                  bool looked_up = true) {
  return Candidate{.lead_id = "l", .checked_at = checked_at, .posted_at = posted_at, .looked_up = looked_up};
}

TEST(RunPrice, charges_the_items_at_least_the_least_charge_plus_the_start_or_what_apify_said_when_more) {
  struct Case {
    const char* what;
    // A reference is enough, as the prices it is bound to live as long as the program.
    const Price& price;
    std::uint64_t items;
    std::optional<double> reported;
    double usd;
  };
  // Comparisons with NaN are false, so the reported charge loses to the price: 3 * 0.002 + 0.00005
  // = 0.00605.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& c : std::vector<Case>{
           {"posts, 15 items", posts_price, 15, std::nullopt, 0.03005},
           {"posts, 1 item", posts_price, 1, std::nullopt, 0.00205},
           {"posts, nothing returned", posts_price, 0, std::nullopt, 0.00105},
           {"comments, 25 items", comments_price, 25, std::nullopt, 0.05},
           {"comments, 10 items", comments_price, 10, std::nullopt, 0.02},
           {"details, one profile", details_price, 1, std::nullopt, 0.004},
           {"a larger charge said", posts_price, 3, 0.01, 0.01},
           {"a smaller charge said", posts_price, 3, 0.004, 0.00605},
           {"a charge that is not a number", posts_price, 3, nan, 0.00605},
           {"the count taken at most 2^32-1", comments_price, std::numeric_limits<std::uint64_t>::max(), std::nullopt,
            4'294'967'295.0 * 0.002},
       })
    EXPECT_NEAR(c.price.charged(c.items, c.reported), c.usd, margin) << c.what;
  // Addresses are compared because price_of returns a reference to the shared constant, not a
  // copy.
  EXPECT_EQ(&price_of(Source::posts), &posts_price);
  EXPECT_EQ(&price_of(Source::comments), &comments_price);
}

// A check looks back an hour before the last one; a day back or more is older.
TEST(RunPlan, looks_back_an_hour_before_the_last_check_and_asks_for_more_when_it_is_older_than_a_day) {
  // One row gives both sources' expectations, since they share `since` and `window` and differ in
  // items. For a recent row the estimate is 15 * 0.002 + 0.00005 for posts plus 10 * 0.002 for
  // comments, 0.05005 in all.
  struct Case {
    const char* what;
    Candidate candidate;
    std::uint32_t posts_per_lead;
    std::int64_t since;
    Window window;
    std::uint32_t posts;
    std::uint32_t comments;
    double estimate;  // posts and comments together
  };
  // The rows on either side of the limit add the overlap hour: a check 23 hours old looks back
  // exactly a day and is recent, and one millisecond more makes it older. With no posts per lead,
  // posts still cost their least charge and start, so 0.00105 + 0.02 = 0.02105.
  for (const auto& c : std::vector<Case>{
           {"checked 2 h ago", checked(now - 2 * hour), 50, now - 3 * hour, Window::recent, 15, 10, 0.05005},
           {"checked 10 h ago", checked(now - 10 * hour), 50, now - 11 * hour, Window::recent, 15, 10, 0.05005},
           {"checked 30 h ago", checked(now - 30 * hour), 50, now - 31 * hour, Window::older, 30, 25, 0.11005},
           {"checked 5 d ago", checked(now - 5 * day), 50, now - 5 * day - hour, Window::older, 30, 25, 0.11005},
           {"checked 20 d ago", checked(now - 20 * day), 50, now - 20 * day - hour, Window::older, 30, 25, 0.11005},
           {"a day back exactly is recent", checked(now - day + hour), 50, now - day, Window::recent, 15, 10,
            0.05005},
           {"a day and 1 ms back is older", checked(now - day + hour - 1), 50, now - day - 1, Window::older, 30, 25,
            0.11005},
           {"fewer posts per lead, older", checked(now - 30 * hour), 5, now - 31 * hour, Window::older, 5, 25, 0.06005},
           {"fewer posts per lead, recent", checked(now - 2 * hour), 5, now - 3 * hour, Window::recent, 5, 10, 0.03005},
           {"no posts per lead", checked(now - 2 * hour), 0, now - 3 * hour, Window::recent, 0, 10, 0.02105},
           {"never checked: back to the latest post", checked(std::nullopt, now - 9 * day), 50, now - 9 * day,
            Window::older, 30, 25, 0.11005},
           {"never checked, a post within the day", checked(std::nullopt, now - hour), 50, now - hour,
            Window::recent, 15, 10, 0.05005},
           {"never checked and never posted: 3 days", checked(std::nullopt, std::nullopt, true), 50, now - 3 * day,
            Window::older, 30, 25, 0.11005},
           {"a check at the start of time does not wrap",
            checked(std::numeric_limits<std::int64_t>::min()), 50, std::numeric_limits<std::int64_t>::min(),
            Window::older, 30, 25, 0.11005},
       }) {
    const auto plan = plan_checks(c.candidate, now, posts_and_comments, c.posts_per_lead);
    // Asserted rather than expected, because the lines below index both checks and must not run on
    // a shorter plan.
    ASSERT_EQ(plan.checks.size(), 2u) << c.what;
    const auto& posts = plan.checks[0];
    const auto& comments = plan.checks[1];
    EXPECT_EQ(posts.source, Source::posts) << c.what;
    EXPECT_EQ(comments.source, Source::comments) << c.what;
    for (const auto& check : plan.checks) {
      EXPECT_EQ(check.since, c.since) << c.what;
      EXPECT_EQ(check.window, c.window) << c.what;
    }
    EXPECT_EQ(posts.items, c.posts) << c.what;
    EXPECT_EQ(comments.items, c.comments) << c.what;
    // Ties the estimate to the item count in the row, so a wrong price and a wrong count show up
    // as separate failures.
    EXPECT_NEAR(posts.estimate_usd, posts_price.charged(c.posts), margin) << c.what;
    EXPECT_NEAR(comments.estimate_usd, comments_price.charged(c.comments), margin) << c.what;
    EXPECT_NEAR(plan.estimate_usd, c.estimate, margin) << c.what;
  }
}

// The sources alone decide how many checks a lead that isn't fresh gets; an empty list gives an
// empty plan, not a default one.
TEST(RunPlan, follows_the_run_s_sources_in_their_order) {
  const auto only_posts = plan_checks(checked(now - 2 * hour), now, posts_only, 50);
  ASSERT_EQ(only_posts.checks.size(), 1u);
  EXPECT_EQ(only_posts.checks[0].source, Source::posts);
  EXPECT_NEAR(only_posts.estimate_usd, 0.03005, margin);
  EXPECT_TRUE(plan_checks(checked(now - 2 * hour), now, {}, 50).checks.empty());
}

// A lead never looked up and without posts gets its latest post once, whatever the sources.
TEST(RunPlan, gives_a_fresh_lead_one_first_look_at_its_posts) {
  struct Case {
    std::uint32_t posts_per_lead;
    std::uint32_t items;
    double estimate;
  };
  // Any number of posts per lead above 0 comes down to one item, 0.002 + 0.00005 = 0.00205. With 0
  // the look is still planned and costs the least charge and the start.
  for (const auto& c : std::vector<Case>{{50, 1, 0.00205}, {1, 1, 0.00205}, {0, 0, 0.00105}}) {
    // Checked once before, yet still never looked up: the tier decides, not the check.
    for (const auto& fresh : {checked(std::nullopt, std::nullopt, false), checked(now - hour, std::nullopt, false)}) {
      const auto plan = plan_checks(fresh, now, posts_and_comments, c.posts_per_lead);
      ASSERT_EQ(plan.checks.size(), 1u);
      // The plan's own estimate is put into the expected value so that the exact comparison covers
      // the other four fields; the estimate itself is checked within the margin below.
      EXPECT_EQ(plan.checks[0],
                (PlannedCheck{plan.checks[0].estimate_usd, now - 60 * day, Window::first, c.items, Source::posts}));
      EXPECT_NEAR(plan.checks[0].estimate_usd, c.estimate, margin);
      // With a single check, the plan's total must equal that check's estimate.
      EXPECT_NEAR(plan.estimate_usd, c.estimate, margin);
    }
  }
}

}  // namespace
