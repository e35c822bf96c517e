// The real executable's window, driven by WebDriver: Content › Ideas shows the board's cards, long ones
// clamped, and one is moved with the keyboard alone; Content › Assets previews a picture and a text
// file read through the "quorvel" scheme, and offers a PDF for download. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/images.hpp"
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

// WebDriver's key codes for the keys a keyboard drag uses.
constexpr const char* space = " ";
constexpr const char* arrow_right = "\xEE\x80\x94";  // U+E014

// The empty lists are written as json::array() so that they are sent as [] and not as null.
// Position counts from 0 within the group.
json idea(const std::string& id, const std::string& group, int position, const std::string& body) {
  return {{"id", id},          {"groupId", group},         {"position", position},         {"body", body},
          {"createdBy", "u1"}, {"tags", json::array()},    {"refIds", json::array()},     {"issues", json::array()},
          {"createdAt", 1792000000000}, {"updatedAt", 1792000000000}};
}

// The byte count is passed in, so that the listing agrees with the length of the file served for
// the same id.
json asset(const std::string& id, const std::string& kind, const std::string& name, const std::string& mime, std::size_t bytes) {
  return {{"id", id},     {"kind", kind},           {"name", name},     {"mime", mime},
          {"bytes", bytes}, {"purpose", "content"}, {"source", "upload"}, {"tags", json::array()},
          {"createdBy", "u1"}, {"createdAt", 1792000000000}, {"updatedAt", 1792000000000}};
}

// A one-page PDF that draws a filled black square.
std::string square_pdf() {
  // Sets the fill colour to black and fills a 200 by 200 square with its corner at 50, 50, inside
  // the 300 by 300 page.
  const std::string stream = "0 0 0 rg 50 50 200 200 re f";
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  // Notes where the object starts before appending it. The count after the push is the object's
  // number, so the first call writes "1 0 obj", and the calls below must keep the order that their
  // "2 0 R" style references rely on.
  const auto object = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R >>");
  object("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
  // Taken before the table is appended, since startxref has to give the offset at which the table
  // begins.
  const std::size_t xref = pdf.size();
  // Five entries, numbered from 0: the free entry that heads the table, then the four objects.
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (auto at : offsets) {
    char line[32];
    // A table entry is exactly 20 bytes, which the blank before the line feed completes. The first
    // object follows the 9-byte header line, so its entry starts with 0000000009.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    pdf += line;
  }
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Compares the whole target, so only reads of this asset's file count, not the listing or another
// asset.
std::size_t file_reads(const FakeApi& fake, const std::string& id) {
  const auto requests = fake.requests();
  return static_cast<std::size_t>(std::ranges::count_if(
      requests, [&](const Recorded& r) { return r.method == "GET" && r.target == "/v1/orgs/o1/assets/" + id + "/file"; }));
}

TEST(ContentViewsWindow, the_board_moves_a_card_by_keyboard_and_the_library_previews_through_the_scheme) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  route_status(fake, "o1");
  fake.route("GET", "/v1/orgs/o1/content-tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", "/v1/orgs/o1/idea-groups",
             Reply::json(200, json{{"groups",
                                    {{{"id", "g1"}, {"name", "New"}, {"position", 0}, {"ideas", 4}, {"createdAt", 1}},
                                     {{"id", "g2"}, {"name", "Drafting"}, {"position", 1}, {"ideas", 1}, {"createdAt", 1}}}}}
                                  .dump()));
  // A long one-line idea and one long word, each kept inside its card.
  std::string long_line;
  // Sixty points joined by commas without a line break, so the card can only grow tall through
  // wrapping.
  for (int i = 0; i < 60; ++i) long_line += (i > 0 ? ", point " : "Point ") + std::to_string(i) + " of why we hire this quarter";
  // Three hundred letters without a place to break, which would widen the card unless the word
  // itself is split.
  const std::string long_word = "https://example.com/" + std::string(300, 'a');
  const json new_ideas = {idea("i1", "g1", 0, "Hiring plan"), idea("i2", "g1", 1, "Launch recap"), idea("i-long", "g1", 2, long_line),
                          idea("i-word", "g1", 3, long_word)};
  const json drafting = {idea("i3", "g2", 0, "Pricing page")};
  // This one handler gets the list requests, which name their group in the query, as well as the
  // PUT that places a card below the same path.
  fake.handle("/v1/orgs/o1/ideas", [&](const Recorded& r) {
    if (r.method == "PUT" && r.target == "/v1/orgs/o1/ideas/i1/place") {
      const auto place = json::parse(r.body);
      // Echoes the group and index the page asked for, so the board is told that the card lies
      // where it was dropped.
      return Reply::json(200, idea("i1", place["groupId"], place["index"], "Hiring plan").dump());
    }
    const bool second = r.target.find("group=g2") != std::string::npos;
    return Reply::json(200, json{{"ideas", second ? drafting : new_ideas}, {"next", nullptr}}.dump());
  });

  // Two colours side by side, 64 pixels wide; that width is what the preview is later checked for.
  const std::string picture = png(64, 48, [](int x, int, std::uint8_t rgba[4]) {
    rgba[0] = x < 32 ? 200 : 20, rgba[1] = 90, rgba[2] = 40, rgba[3] = 255;
  });
  const std::string log = "first line of the log\nsecond line\n";
  const std::string pdf = square_pdf();
  fake.route("GET", "/v1/orgs/o1/assets",
             Reply::json(200, json{{"assets",
                                    {asset("a-pic", "image", "cover.png", "image/png", picture.size()),
                                     asset("a-log", "file", "server.log", "text/plain", log.size()),
                                     asset("a-pdf", "file", "deck.pdf", "application/pdf", pdf.size())}},
                                   {"next", nullptr}}
                                  .dump()));
  fake.file("/v1/orgs/o1/assets/a-pic/file", picture, {"image/png", true});
  fake.file("/v1/orgs/o1/assets/a-log/file", log, {"text/plain", true});
  fake.file("/v1/orgs/o1/assets/a-pdf/file", pdf, {"application/pdf", true});
  TempHome home;
  // The home is signed in before the executable starts, so that the window opens on the sidebar.
  signed_in_home(home, fake, {.token = "tok-c", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "content-views-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Ideas')]", 30s));
  // The card is moved from the keyboard by its title, its handle.
  const auto card = page.wait_for("//*[@data-card='i1']//button[@aria-roledescription='idea']", 30s);
  // Each column's ideas come from a request of their own, so the second column is awaited as well
  // before the page's text is read.
  page.wait_for("//*[@data-card='i3']", 30s);
  const auto text = page.page_text();
  for (const char* shown : {"Hiring plan", "Launch recap", "Pricing page"}) EXPECT_NE(text.find(shown), std::string::npos) << text;
  page.wait_for("//*[@data-card='i-word']", 30s);
  page.painted();
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "content-views-ideas-window.png"));
  // Clamped to a few lines, the long word broken inside the card's width.
  const auto card_box = [&](const std::string& id) {
    // An element whose content overflows sideways has a scrollWidth above its clientWidth, so
    // "inside" holds only when neither the title nor the card overflows.
    return page.script("const card = document.querySelector(\"[data-card='" + id + "']\"); const title = card.querySelector('bdi');"
                       " return {height: Math.round(card.getBoundingClientRect().height), inside: title.scrollWidth <= title.clientWidth && card.scrollWidth <= card.clientWidth};");
  };
  const auto long_box = card_box("i-long");
  // Unclamped, sixty points would wrap over many lines and pass 200 pixels.
  EXPECT_LT(long_box["height"].get<int>(), 200) << long_box.dump();
  const auto word_box = card_box("i-word");
  EXPECT_EQ(word_box["inside"], true) << word_box.dump();
  EXPECT_LT(word_box["height"].get<int>(), 200) << word_box.dump();

  // Picked up, carried over the next column's card and dropped there, each step a key of its own.
  page.type(card, space);
  // Each key waits for the announcement of the step before it; an arrow sent before the card is
  // picked up would not carry it.
  page.wait_for("//*[contains(normalize-space(), 'Picked up')]", 10s);
  page.type(card, arrow_right);
  page.wait_for("//*[contains(normalize-space(), 'is over')]", 10s);
  // The same key that picked the card up now drops it.
  page.type(card, space);
  // The arrow alone must not save anything: exactly one placement is sent for the whole drag.
  ASSERT_TRUE(eventually([&] { return fake.count("PUT", "/v1/orgs/o1/ideas/i1/place") == 1; }, 10s));
  const auto requests = fake.requests();
  const auto moved = std::ranges::find_if(requests, [](const Recorded& r) { return r.target == "/v1/orgs/o1/ideas/i1/place"; });
  ASSERT_NE(moved, requests.end());
  // Only the target group is pinned; the index within it is left open.
  EXPECT_EQ(json::parse(moved->body)["groupId"], "g2");
  EXPECT_EQ(moved->header("authorization"), "Bearer tok-c");

  page.click(page.wait_for("//nav[@aria-label='Sidebar']//button[starts-with(normalize-space(), 'Assets')]", 30s));
  const auto open = [&](const std::string& id) { page.click(page.wait_for("//li[@data-asset='" + id + "']", 30s)); };
  const auto close = [&] { page.click(page.wait_for("//*[@role='dialog']//button[@aria-label='Close']", 10s)); };

  open("a-pic");
  page.wait_for("//*[@role='dialog']//img[@alt='cover.png']", 10s);
  // The element exists before its bytes arrive, and "complete" is also true for a picture that
  // failed to load, whose naturalWidth is 0. A width of 64 shows that the served file was decoded.
  ASSERT_TRUE(eventually([&] {
    return page.script("const img = document.querySelector(\"[role=dialog] img\"); return !!img && img.complete && img.naturalWidth;") == 64;
  }, 10s));
  // At least one read, since the page may fetch the file more than once.
  EXPECT_GE(file_reads(fake, "a-pic"), 1u);
  close();

  open("a-log");
  page.wait_for("//*[@data-text-preview and contains(., 'second line')]", 10s);
  EXPECT_GE(file_reads(fake, "a-log"), 1u);
  close();

  // WebKitGTK's PDF viewer is script, which a frame that withholds every permission cannot run, so a
  // PDF is offered for download instead of framed.
  open("a-pdf");
  page.wait_for("//*[@role='dialog']//*[normalize-space()='No preview available']", 10s);
  page.wait_for("//*[@role='dialog']//button[normalize-space()='Download']", 10s);
  // find() gives an empty string when nothing matches, so this asserts that the dialog holds no
  // frame.
  EXPECT_EQ(page.find("//*[@role='dialog']//iframe"), "");
  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "content-views-pdf.png"));
  close();
  // Showing the dialog must not fetch the file. This has to be checked before the script below,
  // which reads the PDF on purpose.
  EXPECT_EQ(file_reads(fake, "a-pdf"), 0u);

  // Its bytes are still the scheme's to serve, as a download or a page script reads them.
  const auto served = page.script(R"(return (async () => {
    const answer = await fetch('quorvel://localhost/a-pdf');
    return {status: answer.status, start: (await answer.text()).slice(0, 8)};
  })();)");
  EXPECT_EQ(served["status"], 200) << served.dump();
  // The first eight characters are the header square_pdf() wrote, so the body is the file itself
  // and not an error page.
  EXPECT_EQ(served["start"], "%PDF-1.4") << served.dump();

  // Collected after all the moves and previews, so a failure shown by one of them is caught here
  // if its toast is still up.
  EXPECT_EQ(failure_toasts(page), std::vector<std::string>{});
  // Opened again only to have a preview on the screen for the last picture.
  open("a-pic");
  page.wait_for("//*[@role='dialog']//img[@alt='cover.png']", 10s);
  EXPECT_TRUE(page.screenshot(shots / "content-views-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
