// The real executable's window, driven by WebDriver, over three leads and one finished run: Leads
// lists them in the order runs check them, a lead's page shows their year (in words, with no activity)
// and stage, and Runs opens at its top with the run's report. Only the API server is a fake.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// 24 × 60 × 60 × 1000 milliseconds, the unit of the timestamps in these answers.
constexpr std::int64_t day_ms = 86'400'000;

// Wall-clock time since the epoch. The test reads it once and derives its other timestamps from
// that value, so the gaps between them stay exact however long the run takes.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A null stage pointer has to become a JSON null by hand: passing a null char pointer on to json
// would build a string from it, which is undefined. The key itself is written in both cases, and
// the stage routes below rely on that.
json lead(const std::string& id, const std::string& name, std::int64_t created, const char* stage) {
  return {{"id", id},
          {"ownerId", "u-ada"},
          {"linkedinUrl", "https://www.linkedin.com/in/" + id},
          {"name", name},
          {"pictureUrl", nullptr},
          {"headline", name + "'s headline"},
          {"location", "Oslo"},
          {"createdAt", created},
          {"removedAt", nullptr},
          {"archivedAt", nullptr},
          {"tagIds", json::array()},
          {"companyTagIds", json::array()},
          {"stage", stage == nullptr ? json(nullptr) : json(stage)}};
}

// The run is fixed to r1 and the cost to 0.01, so a run's total is its number of scrapes times one
// cent. Each scrape ends one second after it starts.
json scrape(const std::string& id, const std::string& lead_id, int found, int added, const char* tier, std::int64_t at) {
  return {{"id", id},       {"runId", "r1"},      {"leadId", lead_id},   {"source", "posts"},
          {"status", "succeeded"}, {"apifyRunId", "ap-" + id}, {"found", found}, {"added", added},
          {"error", nullptr}, {"costUsd", 0.01},   {"tier", tier},        {"startedAt", at},
          {"finishedAt", at + 1000}};
}

TEST(LeadsViewsWindow, leads_in_run_order_a_lead_page_with_its_year_and_stage_and_the_run_report) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  const auto now = now_ms();
  const std::string base = "/v1/orgs/o1";
  // Added Ada, then Cy, then Bo. A run checks the never-checked Cy first, then Bo, still to warm up,
  // then Ada, connected already, though she posted last.
  const json leads = {lead("l-ada", "Ada Byron", now - 30 * day_ms, "connected"), lead("l-bo", "Bo Ek", now - 10 * day_ms, nullptr),
                      lead("l-cy", "Cy Ng", now - 20 * day_ms, "new")};
  // The rows stand in the same order as the leads above, Ada, Bo, Cy, which is not the order
  // expected on the page. Sorting by creation gives Ada, Cy, Bo or its reverse, so neither of
  // those passes for the run order either. Each row repeats its lead's stage and must be changed
  // along with it.
  const json candidates = {
      {{"leadId", "l-ada"}, {"checkedAt", now - day_ms}, {"postedAt", now - 3 * day_ms}, {"lookedUp", true}, {"high", 1}, {"medium", 0}, {"tags", json::array()}, {"stage", "connected"}},
      {{"leadId", "l-bo"}, {"checkedAt", now - day_ms}, {"postedAt", now - 30 * day_ms}, {"lookedUp", true}, {"high", 0}, {"medium", 0}, {"tags", json::array()}, {"stage", nullptr}},
      {{"leadId", "l-cy"}, {"checkedAt", nullptr}, {"postedAt", nullptr}, {"lookedUp", false}, {"high", 0}, {"medium", 0}, {"tags", json::array()}, {"stage", "new"}}};
  // Two hours back. The run lasts 300'000 ms, five minutes, and the scrapes start one to three
  // seconds into it, so they fall within its span.
  const std::int64_t started = now - 2 * 3'600'000;
  // The planned count is the sum of the tiers, 1 + 1 + 1 + 0 = 3. This one object also answers the
  // run list, the run by its id and the coverage, which keeps the three in agreement.
  const json run = {{"id", "r1"},       {"trigger", "scheduled"}, {"slot", "08:00"}, {"status", "succeeded"},
                    {"planned", 3},     {"plannedTiers", {{"fresh", 1}, {"active", 1}, {"quiet", 1}, {"dormant", 0}}},
                    {"startedAt", started}, {"heardAt", started + 240'000}, {"finishedAt", started + 300'000}};
  // One scrape for each planned lead and one for each tier that is not zero. Bo's adds nothing, so
  // the leads with news are fewer than the leads checked.
  const json scrapes = {scrape("s1", "l-cy", 4, 2, "fresh", started + 1000), scrape("s2", "l-ada", 3, 1, "active", started + 2000),
                        scrape("s3", "l-bo", 2, 0, "quiet", started + 3000)};

  FakeApi fake;
  StatusAnswers answers;
  // The inner braces around the run make an array of one element, not a bare object.
  answers.runs = json{{"runs", {run}}, {"next", nullptr}}.dump();
  answers.leads = json{{"leads", leads}}.dump();
  route_status(fake, "o1", answers);
  fake.route("GET", base + "/runs/candidates", Reply::json(200, json{{"leads", candidates}}.dump()));
  fake.route("GET", base + "/runs/r1", Reply::json(200, run.dump()));
  // The spending here has to equal the sum of the scrapes' costs, since the page shows both.
  fake.route("GET", base + "/analytics/usage",
             Reply::json(200, json{{"runBudgetCents", 250},
                                   {"runs", {{{"runId", "r1"}, {"startedAt", started}, {"spentUsd", 0.03}}}},
                                   {"researches", json::array()},
                                   {"lookups", json::array()}}
                                  .dump()));
  // One row for each tier that had a lead planned. Dormant was planned at zero, gets no row, and
  // is absent from the sentence expected below.
  json checks = json::array();
  for (const char* tier : {"fresh", "active", "quiet"})
    checks.push_back({{"runId", "r1"}, {"tier", tier}, {"source", "posts"}, {"scrapes", 1}, {"leads", 1}, {"charged", 1}, {"costUsd", 0.01}});
  fake.route("GET", base + "/analytics/coverage",
             Reply::json(200, json{{"runBudgetCents", 250}, {"runs", {run}}, {"checks", checks}, {"stages", json::array()}}.dump()));
  fake.route("GET", base + "/lead-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", base + "/company-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", base + "/runs/r1/scrapes", Reply::json(200, json{{"scrapes", scrapes}, {"next", nullptr}}.dump()));
  // Each lead gets its own set of answers, though only Ada's page is opened. The empty activities
  // are what the checks on her year rest on.
  for (const auto& one : leads) {
    // The lead is const here, and looking up an absent key in a const json is undefined, so lead()
    // must go on writing the keys read in this loop.
    const std::string id = one["id"];
    fake.route("GET", base + "/leads/" + id, Reply::json(200, one.dump()));
    fake.route("GET", base + "/leads/" + id + "/cost", Reply::json(200, R"({"usd":0.02,"checks":2})"));
    fake.route("GET", base + "/leads/" + id + "/activities", Reply::json(200, R"({"activities":[],"next":null})"));
    fake.route("GET", base + "/leads/" + id + "/companies", Reply::json(200, R"({"companies":[]})"));
    fake.route("GET", base + "/leads/" + id + "/notes", Reply::json(200, R"({"notes":[]})"));
    const json stage = {{"stage", one["stage"]},   {"reason", {{"rule", "connected"}}}, {"line", "Connected on LinkedIn"},
                        {"since", now - 5 * day_ms}, {"computedAt", now - day_ms},     {"connections", json::array()},
                        {"marks", json::array()},   {"history", json::array()}};
    // A lead without a stage is answered with a bare JSON null, not with an object whose stage is
    // null. Bo is that case.
    fake.route("GET", base + "/leads/" + id + "/stage", Reply::json(200, one["stage"].is_null() ? "null" : stage.dump()));
  }
  TempHome home;
  // The organisation has to be the one in the routes' paths, and the home must be signed in before
  // the executable starts with its environment.
  signed_in_home(home, fake, {.token = "tok-l", .org = "o1"});

  const auto shots = screenshot_folder();
  // Created before the driver starts, because its log goes into this folder as well as the
  // screenshots.
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "leads-views-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  // One "METHOD target" line for each request the fake recorded, answered ones included. It is
  // streamed into assertions, so it runs only when one fails and then shows the requests up to
  // that moment.
  const auto unanswered = [&] {
    std::string list;
    for (const auto& r : fake.requests()) list += r.method + " " + r.target + "\n";
    return list;
  };

  // Runs: the finished run is chosen and its report read from its checks.
  page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Runs')]", 30s));
  // Nothing has clicked the run, so the page itself must have selected it.
  page.wait_for("//*[@role='listbox' and @aria-label='Runs']//*[@role='option' and @data-id='r1' and @aria-selected='true']", 30s);
  const auto report = page.wait_for("//*[@data-run-report]/p[starts-with(., 'Checked')]", 30s);
  (void)report;
  // The text is a snapshot, so it is taken only after the report's paragraph has appeared.
  const auto text = page.page_text();
  EXPECT_NE(text.find("Checked all 3 leads."), std::string::npos) << text << unanswered();
  // From the scrapes: 2 + 1 + 0 added is 3 new, Bo's zero leaves 2 leads, 4 + 3 + 2 is 9 found,
  // and three times 0.01 is $0.03.
  EXPECT_NE(text.find("3 new from 2 leads · 9 found · $0.03"), std::string::npos) << text;
  // The scrapes carry only lead ids, so the name has to come from the lead list.
  EXPECT_NE(text.find("Cy Ng"), std::string::npos) << "the news names its leads\n" << text;
  // The budget arrives in cents: 250 is shown as $2.50.
  EXPECT_NE(text.find("$0.03 spent over 1 run · $2.50 a run"), std::string::npos) << text;
  EXPECT_NE(text.find("checked all 1 fresh, all 1 active and all 1 quiet leads."), std::string::npos) << text;
  // Runs opens at its top, the usage chart above the list in view, though the first run is chosen.
  page.wait_for("//*[starts-with(@aria-label, 'Dollars each run spent')]", 30s);
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "leads-views-runs-window.png"));
  // The offset is read from the listbox's parent, the element that holds the list together with
  // what stands above it.
  EXPECT_EQ(page.script("return document.querySelector('[role=listbox][aria-label=Runs]').parentElement.scrollTop;"), 0);

  // Leads: the three in the order a run checks them.
  page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Leads')]", 30s));
  page.wait_for("//ul[@aria-label='Leads']//*[@data-lead='l-bo']", 30s);
  // Selector matches come in document order, so this array is the order on screen. It is read
  // once, hence the wait for a row before it.
  const auto order = page.script("return [...document.querySelectorAll('ul[aria-label=Leads] [data-lead]')].map(e => e.dataset.lead);");
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(order, (json{"l-cy", "l-bo", "l-ada"})) << unanswered();

  // A lead's page: their year and their stage.
  page.click(page.wait_for("//ul[@aria-label='Leads']//*[@data-lead='l-ada']//button[@data-open]", 10s));
  page.wait_for("//h1[normalize-space()='Ada Byron']", 30s);
  page.wait_for("//section[@aria-label='Their year']", 30s);
  page.wait_for("//section[@aria-label='Stage']//*[starts-with(normalize-space(), 'Connected since')]", 30s);
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{}) << unanswered();
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "leads-views-window.png"));
  // Ada has no activity collected: her year says so in words, with no grid of empty squares.
  EXPECT_FALSE(page.find("//section[@aria-label='Their year']//p[starts-with(normalize-space(), 'No activities in the last year.')]").empty())
      << page.page_text();
  // The attribute value needs quotes because it contains a space. A missing section would also
  // count zero squares, so this means something only after the wait for the section above.
  EXPECT_EQ(page.script("return document.querySelectorAll('section[aria-label=\"Their year\"] [data-day]').length;"), 0);
}

}  // namespace
}  // namespace quorvel::testing
