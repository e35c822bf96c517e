// What scripts/try starts: the sample organisation's server (quorvel_sample_org) and the real
// window signed in to it, driven by WebDriver: its review queue shows the sample's people and
// proposals, every view of the sidebar and the issue's pull request load what the sample holds, each
// list shows the rows its filter keeps and no others, and the application reports no error on its
// standard error meanwhile.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

// The sections of the sidebar and the pages each lists, as the member sees them.
const std::vector<std::pair<std::string, std::vector<std::string>>> sidebar{
    {"Agent", {}},
    {"Leads", {"Companies", "Activities", "Schedules", "Runs", "Analytics"}},
    {"Content", {"Ideas", "Drafts", "Scheduled", "Published", "Insights", "Refs", "Assets", "Channels", "Strategy"}},
    {"Work", {"My issues", "Active", "Backlog", "All issues", "Projects"}},
    {"Settings", {"Account", "Org", "Collection", "LinkedIn health", "Publishing", "Zezarir", "AI", "Skills", "GitHub", "App"}},
};

// A skeleton of the working area, shown while what it needs is on its way.
const std::string loading = "main [role=status][aria-label^='Loading']";

// The rows a list of the sample shows once loaded, as its filter keeps them from what the sample
// holds: issues #7 (In Progress) and #8 (Todo), both Ann's, the draft p1, and the projects "Website
// relaunch" (In Progress) and "Brand guidelines" (Completed).
struct Rows {
  std::vector<std::string> issues;        // by number, as the list shows them
  std::vector<std::string> publications;  // by id
  std::vector<std::string> projects;      // by name, in the server's order: by status, then name
};
const std::map<std::string, Rows> rows_of{
    {"Drafts", {{}, {"p1"}}},
    {"Scheduled", {{}, {}}},
    {"Published", {{}, {}}},
    {"My issues", {{"8", "7"}, {}}},
    {"Active", {{"8", "7"}, {}}},
    {"Backlog", {{}, {}}},
    {"All issues", {{"8", "7"}, {}}},
    {"Projects", {{}, {}, {"Website relaunch", "Brand guidelines"}}},
};

std::vector<std::string> shown(WebDriver& page, const std::string& rows, const std::string& key) {
  std::vector<std::string> out;
  for (const auto& row : page.script("return [...document.querySelectorAll(" + nlohmann::json(rows).dump() +
                                     ")].map((e) => e.dataset." + key + ");"))
    out.push_back(row.get<std::string>());
  return out;
}

// The list's rows, once they are what the view should show or the wait is over.
Rows rows_shown(WebDriver& page, const Rows& wanted) {
  Rows rows;
  eventually([&] {
    rows = {shown(page, "main [data-issue]", "issue"), shown(page, "main [data-publication]", "publication"),
            shown(page, "main [data-project]", "project")};
    return rows.issues == wanted.issues && rows.publications == wanted.publications && rows.projects == wanted.projects;
  }, 30s);
  return rows;
}

// Once the row is the current one and nothing on the page is still loading, what it says went wrong:
// a "Could not load" or an error's toast.
std::string settled_failures(WebDriver& page, const std::string& row) {
  const std::string current = sidebar_row(row) + "[@aria-current='page']";
  const std::string settled = "return document.evaluate(" + nlohmann::json(current).dump() +
                              ", document, null, 9, null).singleNodeValue !== null && !document.querySelector(" +
                              nlohmann::json(loading).dump() + ");";
  EXPECT_TRUE(eventually([&] { return page.script(settled) == true; }, 30s)) << row << " kept loading";
  std::string failures;
  const auto text = page.page_text();
  if (auto at = text.find("Could not load"); at != std::string::npos) failures += text.substr(at, text.find('\n', at) - at) + "\n";
  for (const auto& toast : failure_toasts(page)) failures += "toast: " + toast + "\n";
  return failures;
}

TEST(TryWindow, the_sample_organisation_loads_in_every_view_and_its_pull_request) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  TempHome home;
  Child sample(QUORVEL_SAMPLE_ORG, {home.path().string()});
  const std::string origin = read_line(sample.stdout_fd(), 20s);
  ASSERT_TRUE(origin.starts_with("http://127.0.0.1:")) << origin;

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  // The driver adds to its log: this run's lines alone are read below.
  const auto log = shots / "try-window.driver.log";
  std::filesystem::remove(log);
  {
    WebDriver page(quorvel_executable(), {}, home.env(), log);
    page.wait_for("//nav[@aria-label='Sidebar']", 60s);
    page.click(page.wait_for(sidebar_row("Activities"), 30s));
    page.wait_for("//*[@role='listbox' and @aria-label='To review']//*[@role='option'][3]", 30s);
    const auto queue = page.page_text();
    for (const char* shown : {"Ada Byron", "Bo Ek", "Cy Ng"}) EXPECT_NE(queue.find(shown), std::string::npos) << queue;
    EXPECT_TRUE(page.screenshot(shots / "try-window.png"));
    // The queue's other views: the proposals being written (none), and the feed of every activity.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tabs{{"Writing", {}}, {"Feed", {"a1", "a2", "a3"}}};
    for (const auto& [tab, activities] : tabs) {
      const std::string button = "//nav[@aria-label='Views']/button[starts-with(normalize-space(.),'" + tab + "')]";
      page.click(page.wait_for(button, 30s));
      page.wait_for(button + "[@aria-current='page']", 30s);
      EXPECT_EQ(settled_failures(page, "Activities"), "") << tab;
      std::vector<std::string> listed;
      eventually([&] { return (listed = shown(page, "main [data-activity]", "activity")) == activities; }, 30s);
      EXPECT_EQ(listed, activities) << tab;
    }

    for (const auto& [section, pages] : sidebar) {
      page.click(page.wait_for(sidebar_row(section), 30s));
      // A section's row is current on its first page, Leads' own.
      if (section == "Agent" || section == "Leads") {
        EXPECT_EQ(settled_failures(page, section), "") << section;
      }
      for (const auto& name : pages) {
        page.click(page.wait_for(sidebar_row(name), 30s));
        EXPECT_EQ(settled_failures(page, name), "") << section << " › " << name;
        if (auto wanted = rows_of.find(name); wanted != rows_of.end()) {
          const auto rows = rows_shown(page, wanted->second);
          EXPECT_EQ(rows.issues, wanted->second.issues) << name;
          EXPECT_EQ(rows.publications, wanted->second.publications) << name;
          EXPECT_EQ(rows.projects, wanted->second.projects) << name;
        }
      }
    }

    // The pull request, through the issue that links it.
    page.click(page.wait_for(sidebar_row("Active"), 30s));
    page.click(page.wait_for("//main//*[normalize-space(.)='Show the total in the footer']", 30s));
    // Its sub-issues: none, since no issue of the sample is a step of another.
    page.wait_for("//main//*[contains(normalize-space(.), '#118') and (self::a or self::button)]", 30s);
    EXPECT_TRUE(eventually([&] { return page.script("return !document.querySelector(" + nlohmann::json(loading).dump() + ");") == true; }, 30s));
    EXPECT_EQ(rows_shown(page, {}).issues, std::vector<std::string>{});
    EXPECT_EQ(page.script("return !!document.querySelector('main section[aria-label=Sub-issues]');"), false);
    page.click(page.wait_for("//main//*[contains(normalize-space(.), '#118') and (self::a or self::button)]", 30s));
    page.wait_for("//main//*[contains(normalize-space(.), 'northwind/site')]", 30s);
    EXPECT_TRUE(eventually([&] { return page.script("return !document.querySelector(" + nlohmann::json(loading).dump() + ");") == true; }, 30s));
    const auto pull = page.page_text();
    EXPECT_EQ(pull.find("Could not load"), std::string::npos) << pull;
    EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
    EXPECT_TRUE(page.screenshot(shots / "try-window-pull.png"));
  }
  // The application's standard error, which the driver's log holds. Nor does it warn: what the sample
  // says holds together (its settings show no Apify token it refuses to give, no automatic runs want one).
  std::ifstream in(log);
  std::string errors, warnings;
  for (std::string line; std::getline(in, line);) {
    if (line.find("error:") != std::string::npos) errors += line + "\n";
    if (line.find("warn:") != std::string::npos) warnings += line + "\n";
  }
  EXPECT_EQ(errors, "");
  EXPECT_EQ(warnings, "");
  // The sample's server says on its standard error what it was asked and holds no answer for.
  sample.close_stdin();
  const auto ended = sample.wait(20s);
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "");
}

}  // namespace
}  // namespace quorvel::testing
