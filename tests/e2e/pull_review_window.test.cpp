// The real executable's window, driven by WebDriver: an issue's pull request opens as a review with
// its layers and coloured TypeScript, a line is commented, then the search palette opens a lead. Only
// the API server, which answers for GitHub too, is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/images.hpp"
#include "support/process.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/work_records.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Serves one issue, its linked pull request, the diff prepared for it and one lead from a fake API
// server, then drives the real window over them. The record builders and route_review share the
// ids and the two commits below, and the page finds its way by them: issue is7 leads to pull
// request 118 of r1, that to diff d1, and its files to their whole text at either commit. The
// first test follows that path to a posted comment and on to the lead; the second reads the
// checkboxes' colours out of a screenshot.
constexpr const char* head_sha = "a1b2c3d4e5";
constexpr const char* base_sha = "f6e7d8c9b0";
const std::string org = "/v1/orgs/o1";

const char* const app_patch =
    "@@ -1,4 +1,5 @@\n"
    " import { total } from \"./sum\";\n"
    "-const limit = 10;\n"
    "+const limit = 20;\n"
    "+const label = \"Total\";\n"
    " export function show(values: number[]): string {\n"
    "   return `${total(values)}`;";
const char* const app_head =
    "import { total } from \"./sum\";\nconst limit = 20;\nconst label = \"Total\";\n"
    "export function show(values: number[]): string {\n  return `${total(values)}`;\n}\n";
// The whole file before the change: the patch's unchanged and removed lines, then the same closing
// brace.
const char* const app_base =
    "import { total } from \"./sum\";\nconst limit = 10;\nexport function show(values: number[]): string {\n"
    "  return `${total(values)}`;\n}\n";

json issue() { return issue_record("is7", 7, "Show the total"); }

json pull() { return pull_record({"Show the total in the footer", "total", head_sha, 2, 1, 2}); }

json diff() {
  // The commits and the number 118 repeat those of the pull request. The doubled braces around a
  // layer, a group or a file make a list holding one object; with one pair fewer the list would
  // become the object itself. show.ts belongs to the layer Interface and README.md to none, and
  // the test expects the headers in that order.
  return {{"id", "d1"}, {"repositoryId", "r1"}, {"number", 118}, {"headSha", head_sha}, {"baseSha", base_sha},
          {"status", "built"}, {"startedBy", "u1"}, {"leasedOn", nullptr}, {"heardAt", nullptr}, {"leaseUntil", nullptr},
          {"attempts", 1}, {"layers", {{{"id", "y1"}, {"name", "Interface"}, {"description", "What the page draws"}}}},
          {"groups", {{{"layer", "y1"}, {"files", {{{"path", "web/src/show.ts"}, {"why", "Shows the total"}}}}},
                      {{"layer", nullptr}, {"files", {{{"path", "README.md"}, {"why", "Says so"}}}}}}},
          {"files", 2}, {"truncated", false}, {"error", nullptr}, {"supersededBy", nullptr},
          {"createdAt", 1767000000000}, {"updatedAt", 1767000000000}};
}

json lead() {
  return {{"id", "l-ann"}, {"ownerId", "u1"}, {"linkedinUrl", "https://www.linkedin.com/in/ann"}, {"name", "Ann Smith"},
          {"pictureUrl", nullptr}, {"headline", "Founder at Acme"}, {"location", "Oslo"}, {"createdAt", 1767000000000},
          {"removedAt", nullptr}, {"archivedAt", nullptr}, {"tagIds", json::array()}, {"companyTagIds", json::array()},
          {"stage", nullptr}};
}

void route_review(FakeApi& fake) {
  StatusAnswers answers;
  // The same lead that the routes further down serve by its id, so what the search lists can also
  // be opened.
  answers.leads = json{{"leads", {lead()}}}.dump();
  route_status(fake, "o1", answers);
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind Studio","role":"admin"}]})"));
  fake.route("GET", org + "/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann Lee","pictureAt":null,)"
                              R"("role":"admin","createdAt":1767000000000}]})"));
  fake.route("GET", org + "/issues", Reply::json(200, json{{"issues", {issue()}}, {"next", nullptr}}.dump()));
  fake.route("GET", org + "/issues/is7", Reply::json(200, issue().dump()));
  fake.route("GET", org + "/issues/is7/comments", Reply::json(200, R"({"comments":[],"next":null})"));
  fake.route("GET", org + "/issue-labels", Reply::json(200, R"({"labels":[]})"));
  fake.route("GET", org + "/projects", Reply::json(200, R"({"projects":[],"next":null})"));
  // Owner, name and number together make the label northwind/site#118 that both tests click.
  const json linked = {{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
                       {"linkedBy", "u1"},     {"linkedAt", 1767000000000}, {"pull", pull()}};
  fake.route("GET", org + "/issues/is7/pulls", Reply::json(200, json{{"pulls", {linked}}, {"problem", nullptr}}.dump()));
  fake.route("GET", org + "/repositories/r1/pulls/118/diffs", Reply::json(200, json{{"diffs", {diff()}}}.dump()));
  // The additions and deletions are those of each patch: 2 and 1 for show.ts, 1 and 0 for
  // README.md. Paths must match the ones in the diff's groups.
  const json files = {{{"path", "web/src/show.ts"}, {"status", "modified"}, {"additions", 2}, {"deletions", 1},
                       {"patch", app_patch}, {"previous", nullptr}},
                      {{"path", "README.md"}, {"status", "modified"}, {"additions", 1}, {"deletions", 0},
                       {"patch", "@@ -1,1 +1,2 @@\n # Site\n+Shows a total."}, {"previous", nullptr}}};
  fake.route("GET", org + "/diffs/d1/files", Reply::json(200, json{{"files", files}, {"truncated", false}}.dump()));
  fake.route("GET", org + "/diffs/d1/views", Reply::json(200, R"({"paths":[]})"));

  // The annotation as the server would return it, fixed beforehand: its path, side, lines and body
  // repeat what the test types and then expects in the request.
  const json made = {{"id", "an1"}, {"repositoryId", "r1"}, {"number", 118}, {"path", "web/src/show.ts"}, {"side", "head"},
                     {"startLine", 3}, {"endLine", 3}, {"commit", head_sha}, {"body", "Say where it shows."},
                     {"createdBy", "u1"}, {"createdAt", 1767000000000}, {"updatedAt", 1767000000000},
                     {"resolvedBy", nullptr}, {"resolvedAt", nullptr}, {"replies", json::array()}};
  fake.route("POST", org + "/repositories/r1/pulls/118/annotations", Reply::json(200, made.dump()));
  // The list holds the annotation once it has been made.
  fake.handle(org + "/repositories/r1/pulls/118/annotations", [&fake, made](const Recorded&) {
    // Answers from what has been recorded so far, so the list is empty until the comment is
    // posted. The handler runs long after route_review has returned, which is why it holds its own
    // copy of made and refers only to fake, which the test owns.
    const bool posted = fake.count("POST", org + "/repositories/r1/pulls/118/annotations") > 0;
    return Reply::json(200, json{{"annotations", posted ? json::array({made}) : json::array()}}.dump());
  });
  // Whole files by path and commit, as GitHub's contents come through the server.
  fake.handle(org + "/repositories/r1/contents", [](const Recorded& request) {
    const auto& target = request.target;
    // The path comes percent-encoded, its dot too.
    const bool app = target.find("show%2Ets") != std::string::npos;
    // Any other file, README.md among them, has no whole text here.
    if (!app) return Reply::json(200, R"({"text":null})");
    // The commit asked for decides the side; whatever does not name the head commit gets the file
    // as it was before.
    const bool head = target.find(head_sha) != std::string::npos;
    return Reply::json(200, json{{"text", head ? app_head : app_base}}.dump());
  });
  for (const char* rest : {"", "/cost", "/activities", "/companies", "/notes", "/stage"}) {
    const std::string path = org + "/leads/l-ann" + rest;
    // Each comparison goes through std::string because two plain character pointers would be
    // compared by address. The empty rest is the lead itself, and /stage, the last left, is
    // answered with null.
    const std::string body = std::string(rest) == ""             ? lead().dump()
                             : std::string(rest) == "/cost"       ? R"({"usd":0.02,"checks":2})"
                             : std::string(rest) == "/activities" ? R"({"activities":[],"next":null})"
                             : std::string(rest) == "/companies"  ? R"({"companies":[]})"
                             : std::string(rest) == "/notes"      ? R"({"notes":[]})"
                                                                  : "null";
    fake.route("GET", path, Reply::json(200, body));
  }
  fake.route("GET", org + "/lead-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", org + "/company-tags", Reply::json(200, R"({"tags":[]})"));
}

TEST(PullReviewWindow, an_issues_pull_request_opens_coloured_takes_a_comment_and_the_palette_opens_a_lead) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_review(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-r", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "pull-review-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  // Lists the requests received so far, for the failure messages. GoogleTest evaluates what is
  // streamed into an assertion only when it fails, so a passing run never builds the list.
  const auto asked = [&] {
    std::string list;
    for (const auto& r : fake.requests()) list += r.method + " " + r.target + "\n";
    return list;
  };

  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  page.click(page.wait_for("//*[@data-issue='7']//button[normalize-space(.)='Show the total']"));
  page.click(page.wait_for("//*[@data-pull='northwind/site#118']//button[normalize-space(.)='northwind/site#118']", 30s));

  // Laid out by the diff's layers, the TypeScript coloured from both whole sides.
  page.wait_for("//*[@data-view='pull-review']//h1[normalize-space(.)='Show the total in the footer']", 30s);
  // README.md stands in the last group, so its header is awaited before the headers are read, once
  // and without a retry, below.
  page.wait_for("//*[@data-view='pull-review']//*[@data-file-header='README.md']", 30s);
  EXPECT_EQ(page.script("return [...document.querySelectorAll('[data-view=pull-review] [data-file-header]')]"
                        ".map((h) => h.getAttribute('data-file-header'));"),
            json::array({"web/src/show.ts", "README.md"}));
  page.wait_for("//*[@data-view='pull-review']//*[@role='tree' and @aria-label='Interface']");
  // The colouring can come after the lines are drawn, so the tokens are polled for. Only added
  // lines count here, and the assertion stops the test before colours are read from a page without
  // tokens.
  ASSERT_TRUE(eventually(
      [&] {
        return page.script("return document.querySelectorAll('[data-view=pull-review] [data-line=added] .code-token').length;")
                   .get<int>() > 2;
      },
      30s))
      << asked();
  // A set of the computed colours keeps each one once, so its length is the number of different
  // colours. Tokens that were split but left unstyled would give 1.
  const auto colours = page.script(
      "return [...new Set([...document.querySelectorAll('[data-view=pull-review] [data-line] .code-token')]"
      ".map((t) => getComputedStyle(t).color))].length;");
  EXPECT_GE(colours.get<int>(), 2) << "the tokens take more than one colour";
  // Colours may come from the first side read, before the other side's request is in.
  EXPECT_TRUE(eventually(
      [&] {
        // One read for each side, head and base: the page needs the whole file at both commits and
        // not the patch alone.
        return std::ranges::count_if(fake.requests(), [](const Recorded& r) {
                 return r.target.find("/contents?") != std::string::npos;
               }) >= 2;
      },
      20s))
      << asked();

  // New line 3 commented.
  page.click(page.wait_for("//*[@data-view='pull-review']//*[@data-line='added']//button[@aria-label='Select line 3']"));
  const auto box = page.wait_for("//form[@aria-label='Annotate line 3']//*[@role='textbox' and @aria-label='Leave a comment']");
  // The form takes the focus some time after it appears. Typing waits for that, since a late
  // change of focus could cost the first letters; the script gives null while the focus is outside
  // any form.
  ASSERT_TRUE(eventually([&] { return page.script("return document.activeElement?.closest('form')?.getAttribute('aria-label') ?? null;") == "Annotate line 3"; }, 10s));
  page.painted();
  page.type(box, "Say where it shows.");
  // The condition on disabled makes this wait until the button can be pressed.
  page.click(page.wait_for("//form[@aria-label='Annotate line 3']//button[normalize-space(.)='Comment' and not(@disabled)]"));
  // The page reads the list from this same path, so the method is part of what is counted.
  ASSERT_TRUE(eventually([&] { return fake.count("POST", org + "/repositories/r1/pulls/118/annotations") == 1; }, 20s)) << asked();
  auto posts = fake.requests();
  // Leaves the posted annotation alone in the local copy; the reads of the list end in the same
  // path and are dropped by their method.
  std::erase_if(posts, [](const Recorded& r) { return r.method != "POST" || !r.target.ends_with("/annotations"); });
  ASSERT_EQ(posts.size(), 1u);
  const auto sent = json::parse(posts[0].body);
  EXPECT_EQ(sent["path"], "web/src/show.ts");
  EXPECT_EQ(sent["side"], "head");
  EXPECT_EQ(sent["startLine"], 3);
  EXPECT_EQ(sent["endLine"], 3);
  // Ties the line number to the commit it was counted in.
  EXPECT_EQ(sent["commit"], head_sha);
  EXPECT_EQ(sent["body"], "Say where it shows.");
  EXPECT_EQ(posts[0].header("authorization"), "Bearer tok-r");
  page.wait_for("//*[@data-view='pull-review']//section[@aria-label='Annotation on line 3']", 20s);
  page.wait_for("//*[@data-view='pull-review']//*[starts-with(normalize-space(.), 'Prepared by your desktop')]", 20s);
  // A request the server could not answer would surface as a message in the page; comparing with
  // an empty list prints those messages when there are some.
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{}) << asked();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "pull-review-window.png"));

  // Ctrl-K, a scoped search, Enter: the lead opens on Leads.
  page.type(page.find("//*[@data-view='pull-review']//*[@data-line='same']//button[@aria-label='Select line 1']"),
            std::string("\xEE\x80\x89") + "k" + "\xEE\x80\x80");
  const auto field = page.wait_for("//*[@role='dialog' and @aria-label='Search']//input[@role='combobox']", 10s);
  // The prefix narrows the search to leads, and ann is enough to match the name Ann Smith.
  page.type(field, "leads: ann");
  // The option must be listed before the next key is sent, as that key opens what the list offers.
  page.wait_for("//*[@role='dialog']//*[@role='option' and contains(normalize-space(.), 'Ann Smith')]", 20s);
  page.type(field, "\xEE\x80\x87");
  page.wait_for("//h1[normalize-space(.)='Ann Smith']", 30s);
  EXPECT_NE(page.page_text().find("Leads"), std::string::npos);
}

// How far apart two colours are: the largest difference of one channel.
int distance(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  // The shifts pick the three colour channels in turn; a fourth byte above them is ignored. Each
  // channel becomes an int before the subtraction, since unsigned values would wrap below zero.
  // For 0x1e1e1e and 0x2a1e14 the differences are 12, 0 and 10, so the result is 12.
  for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
  return most;
}

TEST(PullReviewWindow, the_side_trees_checkboxes_stand_in_one_column_and_look_empty_when_empty_in_the_dark) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_review(fake);
  // Comes after route_review on purpose: that one answers the same path with no viewed files, and
  // this answer has to replace it. It makes README.md the viewed file and leaves show.ts unviewed.
  fake.route("GET", org + "/diffs/d1/views", Reply::json(200, R"({"paths":["README.md"]})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-r", .org = "o1"});
  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "pull-review-dark-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  // The stored theme takes hold when the page loads, hence the reload. The script returns null
  // explicitly so that the call has a result.
  page.script("localStorage.setItem('theme', 'dark'); location.reload(); return null;");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  // The sidebar alone does not prove that the reload is done, as the page before it had one too;
  // the theme on the root element does.
  ASSERT_TRUE(eventually([&] { return page.script("return document.documentElement.dataset.theme;") == "dark"; }, 10s));

  page.click(page.wait_for(sidebar_row("Work")));
  page.click(page.wait_for(sidebar_row("All issues")));
  page.click(page.wait_for("//*[@data-issue='7']//button[normalize-space(.)='Show the total']"));
  page.click(page.wait_for("//*[@data-pull='northwind/site#118']//button[normalize-space(.)='northwind/site#118']", 30s));
  const std::string side = "//nav[@aria-label='The changed files']";
  page.wait_for(side + "//input[@type='checkbox' and @aria-label='README.md viewed']", 30s);
  // A box can be drawn before the viewed files have been read, so its tick is awaited on its own.
  // It is read from the checked property, which follows the state, while the attribute would not.
  ASSERT_TRUE(eventually([&] { return page.script("return document.querySelector('nav[aria-label=\"The changed files\"] input[aria-label=\"README.md viewed\"]').checked;") == true; }, 20s));
  page.painted();
  // Each box: its name, whether it is ticked or partly, its middle and its right edge.
  const auto boxes = page.script(R"(
    return [...document.querySelectorAll('nav[aria-label="The changed files"] input[type=checkbox]')].map((box) => {
      const r = box.getBoundingClientRect();
      return {name: box.getAttribute('aria-label'), ticked: box.checked, partly: box.indeterminate,
              x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), right: Math.round(r.right)};
    });)");
  // Stops the test before the first box is used as the measure for the others; an empty list would
  // also let the loops below pass without checking a thing.
  ASSERT_GE(boxes.size(), 5u) << boxes.dump();
  // Edges were rounded to whole pixels in the script, so a difference below a pixel may pass, and
  // a row that indents its box does not.
  for (const auto& box : boxes) EXPECT_EQ(box["right"], boxes[0]["right"]) << "not in one column: " << boxes.dump();

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  const auto shot = shots / "pull-review-dark-window.png";
  ASSERT_TRUE(page.screenshot(shot));
  // Opened as binary because the bytes are a picture and must reach the decoder unchanged.
  std::ifstream in(shot, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const Pixels pixels = pixels_of(bytes.str());
  ASSERT_GT(pixels.width, 0);
  // The list's own colour, left of the first box, against each box's middle: an empty box shows the
  // list through it, a ticked one does not.
  const auto list = page.script("return getComputedStyle(document.querySelector('nav[aria-label=\"The changed files\"]').closest('[data-view]') ?? document.body).backgroundColor;");
  // The boxes' positions are CSS pixels from the corner of the view and index the picture as they
  // are, which holds while one CSS pixel is one picture pixel. 24 to the left of the first box's
  // middle has to be bare list: for a middle at 300, the point read is 276.
  const int background_x = boxes[0]["x"].get<int>() - 24;
  const std::uint32_t background = pixels.at(background_x, boxes[0]["y"].get<int>());
  int empty = 0, ticked = 0;
  for (const auto& box : boxes) {
    // The middle is read because an empty box still has a border, which a point near its edge
    // could hit.
    const std::uint32_t middle = pixels.at(box["x"].get<int>(), box["y"].get<int>());
    // The two limits leave a gap: a ticked box must differ from the list by more than 40 and an
    // empty one by less than 24, so a difference of 30 fails either way. Partly ticked boxes are
    // neither and are left out of both counts.
    if (box["ticked"].get<bool>()) {
      ++ticked;
      EXPECT_GT(distance(middle, background), 40) << box.dump() << " against " << list.dump();
    } else if (!box["partly"].get<bool>()) {
      ++empty;
      EXPECT_LT(distance(middle, background), 24) << "an empty box looks filled: " << box.dump() << std::hex << " " << middle << " on " << background;
    }
  }
  // The loop checks only the kinds it meets, so both must have turned up: README.md gives a ticked
  // box, show.ts an empty one.
  EXPECT_GE(empty, 1);
  EXPECT_GE(ticked, 1);
}

}  // namespace
}  // namespace quorvel::testing
