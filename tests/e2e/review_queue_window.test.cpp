// The real executable's window, driven by WebDriver: Leads › Activities lists the review's three
// cards, j chooses the second, its reactions drawn as icons, and "Schedule" sends its engagement, the
// card staying until the list is read again. The list is one Tab stop whose choice holds the focus;
// at 200 % the rows go above the card; and the window as a screen reader reads it over AT-SPI names
// every control, each row by its short name, and the screen in its title. Only the API server is a fake.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "core/review.hpp"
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

constexpr const char* cards_path = "/v1/orgs/o1/review/cards";

// A card as the server holds it, built from the application's own records and written by their own
// writer, so that the answer keeps the wire's words and shapes as the records change.
core::review::ActivityCard card(const std::string& id, const std::string& lead, const std::string& text) {
  constexpr std::int64_t at = 1700000000000;
  core::activities::Activity posted;
  posted.id = id;
  posted.lead_id = "l-" + id;
  posted.lead_name = lead;
  posted.lead_url = "https://www.linkedin.com/in/" + id;
  posted.kind = core::activities::Kind::post;
  posted.url = "https://www.linkedin.com/feed/update/urn:li:activity:" + id;
  posted.text = text;
  posted.importance = core::activities::Importance::high;
  posted.created_at = at;
  core::proposals::Proposal proposal;
  proposal.id = "p-" + id;
  proposal.activity_id = id;
  proposal.kind = core::proposals::Kind::comment;
  proposal.status = core::proposals::Status::written;
  proposal.choices = {{.id = "c-" + id, .position = 1, .text = "Congratulations, " + lead + "!", .reason = "Warm.", .pick = true}};
  proposal.suggestion = core::proposals::Suggestion{.reaction = core::engagements::Reaction::celebrate,
                                                    .action = core::proposals::Action::comment, .reason = "A milestone."};
  proposal.created_at = at;
  proposal.updated_at = at + 1;
  posted.proposal_id = proposal.id;
  posted.proposal_status = proposal.status;
  return {.activity = std::move(posted), .proposal = std::move(proposal)};
}

const std::vector<core::review::ActivityCard> three_cards = {card("a1", "Ada Byron", "We are hiring."),
                                                             card("a2", "Bo Ek", "Our new office opened today."),
                                                             card("a3", "Cy Ng", "Ten years at the company.")};

std::string cards_page(std::vector<core::review::ActivityCard> cards) {
  return core::json::write_text(core::review::ReviewCards{.cards = std::move(cards), .next = std::nullopt});
}

// The window signed in on To review with the three cards.
struct QueueWindow {
  FakeApi fake;
  TempHome home;
  std::unique_ptr<WebDriver> page;

  explicit QueueWindow(const std::string& name, std::map<std::string, std::string> extra_env = {}) {
    route_status(fake, "o1");
    fake.route("GET", cards_path, Reply::json(200, cards_page(three_cards)));
    signed_in_home(home, fake, {.token = "tok-q", .org = "o1"});
    auto env = home.env();
    env.merge(extra_env);
    const auto shots = screenshot_folder();
    std::filesystem::create_directories(shots);
    page = std::make_unique<WebDriver>(quorvel_executable(), std::vector<std::string>{}, env, shots / (name + ".driver.log"));
    page->wait_for("//nav[@aria-label='Sidebar']", 60s);
    // The row shows its name, or only its icon while the sidebar is collapsed (zoomed in). Pressed by
    // the page itself: the driver's pointer misses what it aims at on a zoomed page.
    page->wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Activities') or starts-with(@aria-label, 'Activities')]", 30s);
    page->script("[...document.querySelectorAll('nav[aria-label=Sidebar] button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent).trim().startsWith('Activities')).click(); return null;");
    page->wait_for("//*[@role='listbox' and @aria-label='To review']//*[@role='option'][3]", 30s);
    page->wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a1']");
  }
};

TEST(ReviewQueueWindow, the_list_is_one_tab_stop_whose_choice_the_keys_move_the_focus_with) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  QueueWindow window("review-queue-focus-window");
  auto& page = *window.page;
  const auto stops = [&] {
    return page.script("return [...document.querySelectorAll('[role=listbox] [role=option]')].filter((o) => o.tabIndex >= 0).map((o) => o.dataset.id);");
  };
  const auto focused = [&] { return page.script("return document.activeElement?.dataset?.id ?? document.activeElement?.tagName ?? null;"); };
  EXPECT_EQ(stops(), json::array({"a1"}));
  page.click(page.find("//*[@role='option' and @data-id='a1']"));
  ASSERT_TRUE(eventually([&] { return focused() == "a1"; }, 10s)) << focused();
  // WebDriver's key for ArrowDown, then j and k, each sent to the option that holds the focus.
  for (const auto& [key, then] : std::vector<std::pair<std::string, std::string>>{{"\uE015", "a2"}, {"j", "a3"}, {"k", "a2"}}) {
    page.type(page.find("//*[@role='option' and @tabindex='0']"), key);
    EXPECT_TRUE(eventually([&] { return page.find("//*[@role='option' and @aria-selected='true' and @data-id='" + then + "']") != "" && focused() == then; }, 10s))
        << key << " left the focus on " << focused();
  }
  EXPECT_EQ(stops(), json::array({"a2"}));
}

TEST(ReviewQueueWindow, at_200_percent_the_sidebar_folds_and_the_rows_go_above_the_card_with_nothing_cut) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  QueueWindow window("review-queue-zoom-window", {{"QUORVEL_AUTOMATION_ZOOM", "2"}});
  auto& page = *window.page;
  page.resize(1280, 820);
  ASSERT_TRUE(eventually([&] { return page.script("return innerWidth;") == 640; }, 10s)) << page.script("return [innerWidth, devicePixelRatio];");
  EXPECT_TRUE(eventually([&] { return page.script("return document.querySelector('nav[aria-label=Sidebar]').getBoundingClientRect().width;") == 56; }, 10s));
  const auto layout = page.script(R"(
    const rows = document.querySelector('[role=listbox][aria-label="To review"]').parentElement.getBoundingClientRect();
    const card = document.querySelector('[role=toolbar][aria-label=Shelf]').getBoundingClientRect();
    const schedule = [...document.querySelectorAll('main button')].find((b) => b.textContent.trim() === 'Schedule').getBoundingClientRect();
    return {above: card.top >= rows.bottom - 1, schedule: [schedule.left, schedule.right], pane: [card.left, card.right]};)");
  EXPECT_EQ(layout["above"], true) << layout;
  EXPECT_GE(layout["schedule"][0].get<double>(), layout["pane"][0].get<double>() - 1) << layout;
  EXPECT_LE(layout["schedule"][1].get<double>(), layout["pane"][1].get<double>() + 1) << layout;
  page.painted();
  EXPECT_TRUE(page.screenshot(screenshot_folder() / "review-queue-zoom-window.png"));
}

// The window's tree over AT-SPI, read by tests/support/atspi_tree.py with the system's Python (its
// GObject bindings), on the test's own session bus.
json accessibility_tree(int pid, const std::map<std::string, std::string>& env) {
  const auto script = std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests" / "support" / "atspi_tree.py";
  auto result = run_process("/usr/bin/python3", {script.string(), std::to_string(pid), "30"}, {.env = env, .limit = 90s});
  if (result.status != 0) throw std::runtime_error("atspi_tree.py: " + result.err);
  return json::parse(result.out);
}

// The interactive nodes with no name, as role and place.
std::vector<std::string> unnamed(const json& tree) {
  static const std::set<std::string> interactive = {"push button", "toggle button", "check box", "radio button", "entry", "combo box", "link",
                                                    "menu item", "page tab", "slider", "spin button", "password text", "list item", "switch"};
  std::vector<std::string> found;
  for (const auto& node : tree["nodes"]) {
    const auto role = node["role"].get<std::string>();
    const auto states = node["states"].get<std::vector<std::string>>();
    const bool focusable = std::ranges::find(states, "focusable") != states.end();
    const bool editable = std::ranges::find(states, "editable") != states.end();
    if (!(interactive.contains(role) && focusable) && !(role == "text" && editable)) continue;
    if (node["name"].get<std::string>().empty()) found.push_back(role + " in " + node["path"].back().get<std::string>());
  }
  return found;
}

TEST(ReviewQueueWindow, a_screen_reader_reads_every_control_named_each_row_by_its_short_name_and_the_screen_in_the_title) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  if (!std::filesystem::exists("/usr/bin/dbus-daemon") || run_process("/usr/bin/python3", {"-c", "import gi; gi.require_version('Atspi', '2.0')"}).status != 0)
    GTEST_SKIP() << "needs dbus-daemon and python3-gi with Atspi (gir1.2-atspi-2.0)";
  // A session bus of the test's own, on which the accessibility bus starts (at-spi2-core).
  TempHome bus_home;
  Child bus("/usr/bin/dbus-daemon", {"--session", "--nofork", "--print-address=1"}, {.env = bus_home.env()});
  std::string address;
  for (char c; address.find('\n') == std::string::npos && ::read(bus.stdout_fd(), &c, 1) == 1;) address += c;
  ASSERT_FALSE(address.empty());
  address.pop_back();
  const std::map<std::string, std::string> on_bus = {{"DBUS_SESSION_BUS_ADDRESS", address}};

  QueueWindow window("review-queue-atspi-window", on_bus);
  auto& page = *window.page;
  auto env = window.home.env();
  env.merge(std::map(on_bus));
  json tree;
  const auto read_until = [&](const std::function<bool()>& done) {
    return eventually([&] {
      tree = accessibility_tree(page.program_pid(), env);
      return done();
    }, 60s, 500ms);
  };
  const auto rows = [&] {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& node : tree["nodes"]) {
      if (node["role"] == "list item" && node["path"].back() == "list box") found.emplace_back(node["name"], node["description"]);
    }
    return found;
  };
  ASSERT_TRUE(read_until([&] { return rows().size() == 3; })) << tree["documents"];
  EXPECT_EQ(unnamed(tree), std::vector<std::string>{});

  // Each row: the lead, the kind, the importance and the time as its name, its text as its description.
  const std::vector<std::pair<std::string, std::string>> cards = {{"Ada Byron", "We are hiring."}, {"Bo Ek", "Our new office opened today."}, {"Cy Ng", "Ten years at the company."}};
  const auto read = rows();
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_TRUE(read[i].first.starts_with(cards[i].first + ", Posted, High, ")) << read[i].first;
    EXPECT_EQ(read[i].first.find(cards[i].second), std::string::npos) << read[i].first;
    EXPECT_EQ(read[i].second, cards[i].second);
  }

  // The document and the window are called by the screen.
  EXPECT_EQ(tree["documents"], json::array({"To review — Quorvel"}));
  const auto frame = std::ranges::find_if(tree["nodes"], [](const json& n) { return n["role"] == "frame"; });
  ASSERT_NE(frame, tree["nodes"].end());
  EXPECT_EQ((*frame)["name"], "To review — Quorvel");

  // Another screen, another title.
  ASSERT_TRUE(choose_in_sidebar(page, "Leads", "//nav[@aria-label='Where you are']//*[@aria-current='page' and normalize-space(.)='Leads']"));
  ASSERT_TRUE(read_until([&] { return tree["documents"] == json::array({"Leads — Quorvel"}); })) << tree["documents"];
  EXPECT_EQ(unnamed(tree), std::vector<std::string>{});
}

TEST(ReviewQueueWindow, j_chooses_the_second_card_and_schedule_sends_its_engagement_keeping_the_card) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_status(fake, "o1");
  fake.route("GET", cards_path, Reply::json(200, cards_page(three_cards)));
  fake.route("POST", "/v1/orgs/o1/activities/a2/schedules", Reply::json(201, R"([{"id":"s1"}])"));
  // After scheduling, the command answers the card as the server holds it now.
  fake.route("POST", "/v1/orgs/o1/activities/cards", Reply::json(200, core::json::write_text(core::review::Cards{.cards = {three_cards[1]}})));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-q", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "review-queue-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  const auto activities = page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Activities')]", 30s);
  page.click(activities);
  page.wait_for("//*[@role='listbox' and @aria-label='To review']//*[@role='option'][3]", 30s);
  const auto text = page.page_text();
  for (const char* shown : {"Ada Byron", "Bo Ek", "Cy Ng"}) EXPECT_NE(text.find(shown), std::string::npos) << text;
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a1']");

  // Keys go to the page from any element that is not a text field: here the sidebar's button.
  page.type(activities, "j");
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a2']", 10s);
  page.wait_for("//*[@role='textbox' and @aria-label='Your comment']", 10s);
  // The six reactions are drawn with the page's icons: a desktop without an emoji font shows them all.
  page.wait_for("//*[@role='group' and @aria-label='Reaction']//button[@aria-label='Reacts with Celebrate']", 10s);
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "review-queue-reactions-window.png"));
  EXPECT_EQ(page.script("return [...document.querySelectorAll('[role=group][aria-label=Reaction] button')].map((b) => b.querySelectorAll('svg').length);"),
            json::array({1, 1, 1, 1, 1, 1}));

  const auto reads = [&] {
    return std::ranges::count_if(fake.requests(), [](const Recorded& r) { return r.method == "GET" && r.target.starts_with(std::string(cards_path) + "?"); });
  };
  const auto reads_before = reads();
  EXPECT_GE(reads_before, 1);
  page.click(page.wait_for(WebDriver::button("Schedule")));
  const std::string scheduled = "/v1/orgs/o1/activities/a2/schedules";
  ASSERT_TRUE(eventually([&] { return fake.count("POST", scheduled) == 1; }, 10s));
  auto requests = fake.requests();
  auto sent = std::ranges::find_if(requests, [&](const Recorded& r) { return r.method == "POST" && r.target == scheduled; });
  ASSERT_NE(sent, requests.end());
  EXPECT_EQ(json::parse(sent->body), (json{{"reaction", "celebrate"}, {"repost", false}, {"comment", "Congratulations, Bo Ek!"}}));
  EXPECT_EQ(sent->header("authorization"), "Bearer tok-q");

  // The list is read again and the card is still in it: the server keeps it until it is settled.
  ASSERT_TRUE(eventually([&] { return reads() > reads_before; }, 10s));
  page.wait_for("//*[@role='option' and @aria-selected='true' and @data-id='a2']", 10s);
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "review-queue-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
