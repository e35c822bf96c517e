// The real executable's window, driven by WebDriver: the page's bridge changes a setting of the org,
// the member's instructions and launch at login, and reads the knowledge view. Only the API server is
// a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The fake gives this same record to both the GET and the PUT, so a saved value never shows in a
// later answer; the test judges a save by the body of the request instead.
const std::string org_settings =
    R"({"runBudgetCents":250,"postsPerLead":2,"collectComments":false,"importance":{"high":null,"medium":null,"low":null},)"
    R"("mockZezarir":false,"secrets":{}})";
// The instructions and the empty folders here are what the knowledge view is later expected to
// show.
const std::string member_settings =
    R"({"instructions":"Write plainly.","model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
    R"("scheduling":true,"advanced":false,"timeZone":"Etc/UTC","folders":[],)"
    R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})";

// Searches from the newest request back, so when a target was asked more than once the latest one
// is returned, and nullopt when none matches.
std::optional<Recorded> last_request(const FakeApi& fake, const std::string& method, const std::string& target) {
  // Held in a local so that both reverse iterators belong to one container that lives through the
  // search.
  auto requests = fake.requests();
  auto found = std::ranges::find_if(requests.rbegin(), requests.rend(),
                                    [&](const Recorded& r) { return r.method == method && r.target == target; });
  if (found == requests.rend()) return std::nullopt;
  return *found;
}

TEST(SettingsWindow, the_page_changes_settings_and_reads_the_knowledge_view_through_its_bridge) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  fake.route("GET", "/v1/orgs/o1/settings", Reply::json(200, org_settings));
  fake.route("PUT", "/v1/orgs/o1/settings", Reply::json(200, org_settings));
  fake.route("GET", "/v1/orgs/o1/me/settings", Reply::json(200, member_settings));
  fake.route("PUT", "/v1/orgs/o1/me/settings", Reply::json(200, member_settings));
  // The 5 bytes listed agree with the file's content: "aGVsbG8=" decodes to "hello".
  fake.route("GET", "/v1/orgs/o1/knowledge",
             Reply::json(200, R"({"files":[{"name":"cv.md","bytes":5,"updatedAt":1}],"links":[]})"));
  fake.route("GET", "/v1/orgs/o1/files", Reply::json(200, R"({"data":"aGVsbG8="})"));
  TempHome home;
  // The home has to hold the token and the org before the program starts in it; the requests below
  // are then expected to carry that token.
  signed_in_home(home, fake, {.token = "tok-5", .org = "o1"});
  const auto data = home.data_folder();

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "settings-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // A bridge answer's body is JSON text, so a call with nothing to return is compared with the
  // string "null", not with a JSON null.
  auto budget = bridge_call(page, "set_run_budget", {{"cents", 250}});
  EXPECT_EQ(budget["body"], "null") << budget.dump();
  auto put = last_request(fake, "PUT", "/v1/orgs/o1/settings");
  ASSERT_TRUE(put.has_value());
  // Only the changed field is sent, not the whole settings record.
  EXPECT_EQ(put->body, R"({"runBudgetCents":250})");
  EXPECT_EQ(put->header("authorization"), "Bearer tok-5");

  // 9 cents is one below the smallest budget accepted, 10 cents, and the refusal comes back as a
  // quoted JSON string.
  auto refused = bridge_call(page, "set_run_budget", {{"cents", 9}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["body"], R"("the run budget is at least $0.10 a run")");

  auto instructions = bridge_call(page, "set_instructions", {{"text", "  Write plainly.\n"}});
  EXPECT_EQ(instructions["body"], "null") << instructions.dump();
  put = last_request(fake, "PUT", "/v1/orgs/o1/me/settings");
  ASSERT_TRUE(put.has_value());
  // The two leading spaces and the trailing newline are gone before the text is sent.
  EXPECT_EQ(put->body, R"({"instructions":"Write plainly."})");

  // The view brings the kept file down first, then lists it beside the instructions.
  auto view = bridge_call(page, "knowledge", json::object());
  ASSERT_EQ(view["ok"], true) << view.dump();
  // Two answers meet here: the instructions and folders of the member's settings, and the
  // knowledge list, whose "bytes" becomes "size" and whose "updatedAt" is left out.
  EXPECT_EQ(view["body"], R"({"instructions":"Write plainly.","folders":[],"files":[{"name":"cv.md","size":5}],"links":[]})");
  EXPECT_EQ(slurp(data / "knowledge" / "files" / "cv.md"), "hello");

  // Launch at login is the XDG autostart entry; the start-up made it, as nothing was stored.
  const auto entry = home.path() / ".config" / "autostart" / "net.veskand.quorvel.desktop";
  // Waiting for the start-up's entry first keeps it from appearing after the switch-off below,
  // which would fail the check that it is gone.
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(entry); }, 10s));
  EXPECT_EQ(bridge_call(page, "set_launch_at_login", {{"enabled", false}})["body"], "null");
  // Checked without waiting: the file must already be gone when the bridge answers.
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(bridge_call(page, "set_launch_at_login", {{"enabled", true}})["body"], "null");
  EXPECT_TRUE(std::filesystem::exists(entry));
  EXPECT_NE(slurp(entry).find("--hidden"), std::string::npos);

  // No token reached the event log.
  EXPECT_EQ(slurp(data / "logs.jsonl").find("tok-5"), std::string::npos);
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "settings-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
