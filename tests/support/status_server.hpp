#pragma once
// The fake API server's answers to every request of a status (settings, runs, counts, review
// shelves, visits and the run order's three reads), for the tests and benchmarks that ask for one.

#include <chrono>
#include <string>
#include <vector>

#include "support/fake_api.hpp"

namespace quorvel::testing {

struct StatusAnswers {
  std::string org_settings;  // autoRunSince set, an Apify and a GitHub hint
  std::string member_settings;
  std::string runs;          // a running run, then a failed one
  std::string writing = R"({"count":4})";
  std::string failed_writing = R"({"count":1})";
  std::string queued = R"({"count":7})";
  std::string failed = R"({"count":2})";
  std::string waiting = R"({"high":2,"medium":5,"low":1})";
  std::string snoozed = R"({"high":1,"medium":1,"low":1})";
  std::string archived = R"({"high":0,"medium":4,"low":0})";
  Reply visits;              // no plan and no engagements; 3 profiles today of 60
  std::string leads;         // two leads

  StatusAnswers();
};

// Routes each request of the organisation's status; with a gate named, every answer waits on it,
// and each is sent after the delay.
void route_status(FakeApi& fake, const std::string& org, const StatusAnswers& answers = {},
                  const std::string& hold = {}, std::chrono::milliseconds delay = {});

// Ann signed in, the admin of Northwind Studio (o1) and its one member, with o1's status routed.
void route_ann_at_northwind(FakeApi& fake);

// Routes the organisation's strategy (its answer given whole, a version with it), no draft, and the
// draft's save answered with `saved` as its strategy. Content opens on the Ideas board before Strategy
// is chosen, so the board's reads are answered too, empty: on a slow machine they come first.
void route_org_strategy(FakeApi& fake, const std::string& org, const std::string& strategy,
                        const std::string& saved = "{}");

class WebDriver;
// Waits until the window's sidebar shows the counts of the usual answers (two leads monitored, eight
// activities to review, two schedules failed, three of sixty profiles today); the sidebar's text, whether they came or not, for the failure message.
bool sidebar_shows_the_status(WebDriver& page, std::string& sidebar);
// The titles of the toasts that report a failure, as the page shows them now.
std::vector<std::string> failure_toasts(WebDriver& page);
// The XPath of the row of the sidebar's screens whose text starts with this label.
std::string sidebar_row(const std::string& label);
// Clicks the sidebar's row with this label until what the click opens (an XPath) is there. The list
// brings its chosen row back into view whenever it changes size, so it may scroll under a click.
bool choose_in_sidebar(WebDriver& page, const std::string& label, const std::string& opened);
// The requests the fake server has recorded with this method and target (path and query).
std::vector<Recorded> requests_to(const FakeApi& fake, const std::string& method, const std::string& target);

}  // namespace quorvel::testing
