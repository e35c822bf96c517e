// The real executable's window, driven by WebDriver like a member: Content › Drafts, "New draft",
// text and a channel saved as a new draft, a file dropped on it by a script uploaded with progress
// and attached, the LinkedIn preview, then the draft scheduled and shown on Scheduled's calendar.
// Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>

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

// Over two of the page's 4 MiB parts, so that the file goes to the window in three.
constexpr int file_bytes = 9 * 1024 * 1024 + 7;

json publication(const std::string& status, const json& media, std::optional<long long> at) {
  return {{"id", "p1"},
          {"status", status},
          {"content", "Hiring is a team sport."},
          {"channels", {"linkedin-north"}},
          {"scheduledAt", at ? json(*at) : json(nullptr)},
          {"firstComment", nullptr},
          {"media", media},
          {"posts", json::array()},
          {"ideaId", nullptr},
          {"refIds", json::array()},
          {"tags", json::array()},
          {"createdBy", "u1"}};
}

json listed(long long at) {
  return {{"id", "p1"},     {"status", "scheduled"}, {"content", "Hiring is a team sport."}, {"channels", {"linkedin-north"}},
          {"scheduledAt", at}, {"media", 1},            {"createdAt", 1767000000000},          {"updatedAt", 1767000000001},
          {"ideaId", nullptr}, {"tags", json::array()}};
}

const json medium = {{{"id", "m1"}, {"assetId", "a1"}, {"name", "team.png"}, {"kind", "image"}, {"mime", "image/png"}, {"ready", true}}};

// The requests whose target starts with this one (an upload's carries its query).
std::vector<Recorded> requests_starting(const FakeApi& fake, const std::string& method, const std::string& target) {
  auto all = fake.requests();
  std::erase_if(all, [&](const Recorded& r) { return r.method != method || !r.target.starts_with(target); });
  return all;
}

TEST(DraftsWindow, a_new_draft_is_saved_gets_a_dropped_file_previews_on_linkedin_and_shows_on_the_calendar) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  std::atomic<long long> at = 0;  // outlives the fake that sets it
  FakeApi fake;
  route_status(fake, "o1");
  fake.route("GET", "/v1/orgs/o1/channels",
             Reply::json(200, R"({"channels":[{"platform":"linkedin","platformId":"linkedin-north","displayName":"Northwind",)"
                              R"("username":null,"profileImageUrl":null,"profileUrl":null,"connectionStatus":"connected","owner":null}]})"));
  fake.route("GET", "/v1/orgs/o1/publications", Reply::json(200, R"({"publications":[],"next":null})"));
  fake.route("GET", "/v1/orgs/o1/content-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("POST", "/v1/orgs/o1/publications", Reply::json(201, publication("draft", json::array(), std::nullopt).dump()));
  // The draft as the server keeps it: its file once attached, its time once scheduled. The page
  // reads it again whenever the library or the publications change.
  fake.handle("/v1/orgs/o1/publications/p1", [&](const Recorded& r) {
    if (r.target.starts_with("/v1/orgs/o1/publications/p1/schedule")) at = json::parse(r.body)["at"].get<long long>();
    if (at != 0) return Reply::json(200, publication("scheduled", medium, at.load()).dump());
    const bool attached = fake.count("POST", "/v1/orgs/o1/publications/p1/media") > 0;
    return Reply::json(200, publication("draft", attached ? medium : json::array(), std::nullopt).dump());
  });
  const std::string asset = R"({"id":"a1","kind":"image","name":"team.png","mime":"image/png","bytes":600000,)"
                            R"("purpose":"content","source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";
  Reply stored = Reply::json(200, asset);
  stored.hold = "stored";
  fake.route("POST", "/v1/orgs/o1/assets", stored);
  fake.route("GET", "/v1/orgs/o1/assets/a1", Reply::json(200, asset));
  std::string image = "\x89PNG\r\n\x1a\n";
  image.resize(file_bytes, 'i');
  fake.file("/v1/orgs/o1/assets/a1/file", image, {"image/png", true});
  fake.route("POST", "/v1/orgs/o1/publications/p1/media", Reply::json(200, publication("draft", medium, std::nullopt).dump()));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-d", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "drafts-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  std::string sidebar;
  ASSERT_TRUE(sidebar_shows_the_status(page, sidebar)) << sidebar;

  page.click(page.wait_for(sidebar_row("Drafts")));
  page.click(page.wait_for(WebDriver::button("New draft")));
  const auto post = page.wait_for("//*[@role='textbox' and @aria-label='The post']");
  ASSERT_TRUE(eventually([&] { return page.script("return document.activeElement?.getAttribute('aria-label');") == "The post"; }, 10s));
  page.type(post, "Hiring is a team sport.");
  page.wait_for("//*[@role='status' and @aria-label='Pick a channel to save it']");
  page.click(page.wait_for("//button[@aria-pressed and contains(normalize-space(.), 'Northwind on LinkedIn')]"));
  ASSERT_TRUE(eventually([&] { return fake.count("POST", "/v1/orgs/o1/publications") == 1; }, 15s));
  const auto made = requests_starting(fake, "POST", "/v1/orgs/o1/publications");
  EXPECT_EQ(json::parse(made.at(0).body), (json{{"content", "Hiring is a team sport."},
                                                {"channels", {"linkedin-north"}},
                                                {"firstComment", nullptr},
                                                {"ideaId", nullptr},
                                                {"refIds", json::array()},
                                                {"tagIds", json::array()},
                                                {"assetIds", json::array()}}))
      << made.at(0).body;
  page.wait_for("//*[@role='status' and @aria-label='Saved']", 15s);
  // The Tags property is a named button with its icon, as Add files beside it is.
  page.wait_for("//aside[@aria-label='Its properties']//button[normalize-space(.)='Add files']");
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "drafts-properties-window.png"));
  const auto tags = page.find("//aside[@aria-label='Its properties']//button[normalize-space(.)='Add tags']");
  EXPECT_NE(tags, "") << page.page_text();
  if (!tags.empty()) {
    EXPECT_EQ(page.script("return [...document.querySelectorAll('aside[aria-label=\"Its properties\"] button')]"
                          ".find((b) => b.textContent === 'Add tags').querySelectorAll('svg').length;"),
              1);
  }

  // A file dropped the way the system drops one; the page's own hook hears the progress beside it.
  page.script(R"(
    window.__seen = [];
    const before = window.__quorvel_event;
    window.__quorvel_event = (name, payload) => {
      if (name === 'upload-progress') window.__seen.push(payload);
      return before && before(name, payload);
    };
    const file = new File([new Uint8Array()" + std::to_string(file_bytes) + R"().fill(7)], 'team.png', {type: 'image/png'});
    const target = document.querySelector('[data-view=draft]');
    for (const type of ['dragenter', 'dragover', 'drop']) {
      const event = new Event(type, {bubbles: true, cancelable: true});
      Object.defineProperty(event, 'dataTransfer', {value: {types: ['Files'], files: [file], dropEffect: 'none'}});
      target.dispatchEvent(event);
    }
    return null;)");
  page.wait_for("//*[@data-upload='team.png']//*[normalize-space(.)='Saving to your library']", 20s);
  fake.release("stored");
  page.wait_for("//section[@aria-label='Files']//*[normalize-space(.)='team.png']", 20s);
  ASSERT_TRUE(eventually([&] { return fake.count("POST", "/v1/orgs/o1/publications/p1/media") == 1; }, 10s));
  EXPECT_EQ(json::parse(requests_starting(fake, "POST", "/v1/orgs/o1/publications/p1/media").at(0).body), (json{{"assetId", "a1"}}));
  const auto uploads = requests_starting(fake, "POST", "/v1/orgs/o1/assets?");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].body_size, static_cast<std::size_t>(file_bytes));
  const auto seen = page.script("return window.__seen;");
  ASSERT_FALSE(seen.empty()) << seen.dump();
  EXPECT_EQ(seen.back()["sent"], file_bytes) << seen.dump();
  EXPECT_EQ(seen.back()["total"], file_bytes) << seen.dump();
  // Sent on, the parts' file is gone.
  EXPECT_TRUE(std::filesystem::is_empty(home.data_folder() / "tmp"));

  page.click(page.wait_for(WebDriver::button("Preview")));
  page.wait_for("//section[@aria-label='LinkedIn preview']//img[@alt='team.png']");
  page.painted();
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "drafts-window.png"));
  // The preview's globe is an icon: a desktop without an emoji font draws it too.
  EXPECT_NE(page.find("//section[@aria-label='LinkedIn preview']//*[normalize-space(.)='Now ·' and *[local-name()='svg']]"), "")
      << page.page_text();

  // Scheduled for tomorrow morning, then found on the calendar of Scheduled.
  page.click(page.wait_for(WebDriver::button("Schedule")));
  page.click(page.wait_for("//*[@role='dialog' and @aria-label='Schedule']//button[starts-with(normalize-space(.),'Tomorrow morning')]"));
  ASSERT_TRUE(eventually([&] { return at != 0; }, 10s));
  fake.route("GET", "/v1/orgs/o1/publications", Reply::json(200, json{{"publications", {listed(at.load())}}, {"next", nullptr}}.dump()));
  page.wait_for(WebDriver::button("Back to draft"), 10s);

  page.click(page.wait_for(sidebar_row("Scheduled")));
  page.click(page.wait_for(WebDriver::button("Calendar")));
  page.wait_for("//*[@role='grid']");
  // The calendar opens on this week, Monday first: on a Sunday, tomorrow is in the next one.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  if (today.tm_wday == 0) page.click(page.wait_for("//button[@aria-label='The week after']"));
  page.wait_for("//*[@role='grid']//*[@data-chip='p1']", 15s);
  page.painted();
  EXPECT_TRUE(page.screenshot(shots / "drafts-calendar-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
