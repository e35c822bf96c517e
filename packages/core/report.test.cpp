/*
 * Builds runs and scrapes by hand, passes them to of or details, and compares the report with
 * numbers worked out from the rows. run_of and scrape fill in the members the report depends on,
 * so a test states only what matters to it. Between them the tests cover a run without scrapes,
 * counting by lead, the order of the news and the limits of the planned count.
 */
#include "core/report.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::report;
using quorvel::core::priority::Tier;
using quorvel::core::priority::Tiers;
using quorvel::core::runs::Run;
using quorvel::core::scrapes::Scrape;
using quorvel::core::scrapes::Source;
using quorvel::core::scrapes::Status;

TEST(RunReport, pins_its_schemas) {
  json::Value all = json::Value::object();
  all["RunDetails"] = json::schema_for<RunDetails>();
  all["Report"] = json::schema_for<Report>();
  all["Coverage"] = json::schema_for<Coverage>();
  all["News"] = json::schema_for<News>();
  quorvel::testing::expect_golden("packages/core/golden/report.schemas.json", all.dump(2) + "\n");
}

Run run_of(std::optional<std::int64_t> planned, std::optional<Tiers> tiers = std::nullopt) {
  Run run;
  run.id = "r1";
  run.planned = planned;
  run.planned_tiers = tiers;
  return run;
}

// A succeeded scrape gets found = added + 1, so a report that mixed up the two sums would not
// pass. For other statuses the added argument is ignored and both members stay empty.
Scrape scrape(std::string lead, Source source, Status status, std::optional<std::int64_t> added = std::nullopt,
              std::optional<Tier> tier = std::nullopt, std::optional<double> cost = std::nullopt) {
  Scrape s;
  // Built before lead is moved from below. Two scrapes of one lead share this id, which doesn't
  // matter, as the report counts by lead_id.
  s.id = "s-" + lead;
  s.run_id = "r1";
  s.lead_id = std::move(lead);
  s.source = source;
  s.status = status;
  s.tier = tier;
  s.cost_usd = cost;
  if (status == Status::succeeded) {
    s.added = added.value_or(0);
    s.found = s.added.value() + 1;
  }
  if (status == Status::failed) s.error = "the actor run failed";
  return s;
}

TEST(RunReport, of_a_run_without_scrapes_reaches_none_of_what_it_planned) {
  // The qualified name is needed: within its own initializer, plain `details` would mean the
  // variable being declared.
  auto details = quorvel::core::report::details(run_of(10, Tiers{1, 2, 3, 4}), {});
  // With planned tiers there are four rows, in tier order, even when nothing was checked.
  EXPECT_EQ(json::write_text(details.report),
            R"({"planned":10,"checked":0,"notReached":10,"failed":0,"found":0,"added":0,"costUsd":0.0,)"
            R"("tiers":[{"tier":"fresh","planned":1,"checked":0},{"tier":"active","planned":2,"checked":0},)"
            R"({"tier":"quiet","planned":3,"checked":0},{"tier":"dormant","planned":4,"checked":0}],"news":[]})");
  EXPECT_EQ(details.checks, 0u);
}

TEST(RunReport, counts_leads_once_checked_by_their_posts_and_failed_by_any_source) {
  const std::vector<Scrape> scrapes = {
      // Posts failed and comments failed: checked once, failed once.
      scrape("ada", Source::posts, Status::failed, {}, Tier::active, 0.002),
      scrape("ada", Source::comments, Status::failed, {}, Tier::active),
      // Comments alone do not reach a lead; their failure still counts.
      scrape("bo", Source::comments, Status::failed),
      scrape("cy", Source::posts, Status::running, {}, Tier::fresh),
      scrape("di", Source::posts, Status::succeeded, 3, Tier::active, 0.01),
      scrape("di", Source::comments, Status::succeeded, 1, Tier::active, 0.005),
      // No tier recorded: reached, but in no tier's row.
      scrape("ed", Source::posts, Status::succeeded, 0),
  };
  // Checked are ada, cy, di and ed, so 4 of the 8 planned are not reached; a scrape still running
  // counts as reaching its lead. Failed are ada, with two failures counted once, and bo. di brings
  // 4 + 2 found and ed 1; only di added anything, 3 + 1.
  auto report = of(run_of(8, Tiers{1, 4, 3, 0}), scrapes);
  EXPECT_EQ(report.planned, 8u);
  EXPECT_EQ(report.checked, 4u);
  EXPECT_EQ(report.not_reached, 4u);
  EXPECT_EQ(report.failed, 2u);
  EXPECT_EQ(report.found, 4 + 2 + 1);
  EXPECT_EQ(report.added, 4);
  // The costs 0.002, 0.01 and 0.005 are summed as doubles, so the total is compared within a
  // tolerance. Scrapes without a cost add nothing.
  EXPECT_NEAR(report.cost_usd, 0.017, 1e-12);
  EXPECT_EQ(report.tiers, (std::vector<Coverage>{
                              {Tier::fresh, 1, 1}, {Tier::active, 4, 2}, {Tier::quiet, 3, 0}, {Tier::dormant, 0, 0}}));
  EXPECT_EQ(report.news, (std::vector<News>{{"di", 4}}));
}

TEST(RunReport, lists_news_by_most_added_then_lead_id_in_byte_order) {
  const std::vector<Scrape> scrapes = {
      scrape("b", Source::posts, Status::succeeded, 2),   scrape("a", Source::posts, Status::succeeded, 1),
      scrape("a", Source::comments, Status::succeeded, 1), scrape("Z", Source::posts, Status::succeeded, 2),
      scrape("c", Source::posts, Status::succeeded, 5),   scrape("d", Source::posts, Status::succeeded, 0),
      scrape("e", Source::posts, Status::failed),
  };
  // The 2 of lead a is the sum of its two scrapes. Among the three leads with 2, Z comes first
  // because uppercase letters precede lowercase ones in byte order. d added 0 and e failed, so
  // neither is listed.
  EXPECT_EQ(of(run_of(std::nullopt), scrapes).news,
            (std::vector<News>{{"c", 5}, {"Z", 2}, {"a", 2}, {"b", 2}}));
}

TEST(RunReport, reads_planned_as_a_count_of_leads) {
  struct Row {
    std::optional<std::int64_t> planned;
    std::size_t posts;  // leads reached
    std::optional<std::uint32_t> expected_planned;
    std::optional<std::uint32_t> not_reached;
  };
  // A planned count that is negative or one above 4294967295 reads as 0, not as a wrapped or
  // capped number, while 4294967295 itself is kept. Without a planned count, not_reached stays
  // empty too.
  for (const auto& row : {
           Row{std::nullopt, 2, std::nullopt, std::nullopt},
           Row{5, 2, 5u, 3u},
           Row{1, 2, 1u, 0u},  // more reached than planned
           Row{-3, 0, 0u, 0u},
           Row{4294967296, 1, 0u, 0u},
           Row{4294967295, 0, 4294967295u, 4294967295u},
       }) {
    std::vector<Scrape> scrapes;
    // The ids l0, l1 and so on are distinct, so the number of scrapes is also the number of leads
    // checked.
    for (std::size_t i = 0; i < row.posts; ++i)
      scrapes.push_back(scrape("l" + std::to_string(i), Source::posts, Status::succeeded));
    auto report = of(run_of(row.planned), scrapes);
    EXPECT_EQ(report.planned, row.expected_planned) << row.planned.value_or(-1);
    EXPECT_EQ(report.not_reached, row.not_reached) << row.planned.value_or(-1);
    // No planned tiers means no rows at all, rather than four rows of zeros.
    EXPECT_TRUE(report.tiers.empty());
  }
}

}  // namespace
