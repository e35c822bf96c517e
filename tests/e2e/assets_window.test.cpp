// The real executable's window, driven by WebDriver: a page script uploads a file with the page's
// tracked upload and hears its progress, then reads an image through the "quorvel" scheme by byte
// range. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

constexpr const char* asset = R"({"id":"a1","kind":"image","name":"team.png","mime":"image/png","bytes":700000,)"
                              R"("purpose":"content","source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";

TEST(AssetsWindow, a_page_script_uploads_with_progress_and_reads_an_image_by_range_through_the_scheme) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  fake.route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset));
  std::string image = "\x89PNG\r\n\x1a\n";
  image.resize(3 * 1024 * 1024 / 2, 'i');
  fake.file("/v1/orgs/o1/assets/a1/file", image, {"image/png", true});
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-5", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "assets-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);

  // The page's own hook hears the events; the script listens beside it until the last report.
  auto uploaded = page.script(R"(return (async () => {
    const seen = [];
    const before = window.__quorvel_event;
    window.__quorvel_event = (name, payload) => {
      if (name === 'upload-progress') seen.push(payload);
      return before && before(name, payload);
    };
    const body = new Uint8Array(700000).fill(7);
    const answer = await fetch('/ipc/upload_asset_bytes', {
      method: 'POST', body,
      headers: {'content-type': 'application/octet-stream', 'x-upload': 'up-1', 'x-name': 'team.png', 'x-purpose': 'content'},
    });
    const text = await answer.text();
    for (let i = 0; i < 200 && !seen.some((p) => p.sent === p.total); ++i) await new Promise((r) => setTimeout(r, 25));
    return {ok: answer.ok, body: text, seen};
  })();)");
  ASSERT_EQ(uploaded["ok"], true) << uploaded.dump();
  EXPECT_EQ(json::parse(uploaded["body"].get<std::string>())["outcome"], "added");
  const auto& seen = uploaded["seen"];
  ASSERT_GE(seen.size(), 2u) << uploaded.dump();
  EXPECT_EQ(seen[0], (json{{"upload", "up-1"}, {"sent", 262144}, {"total", 700000}}));
  EXPECT_EQ(seen.back()["sent"], 700000);
  auto posted = fake.requests();
  auto post = std::ranges::find_if(
      posted, [](const Recorded& r) { return r.method == "POST" && r.target.starts_with("/v1/orgs/o1/assets?"); });
  ASSERT_NE(post, posted.end());
  EXPECT_EQ(post->body_size, 700000u);

  auto read = page.script(R"(return (async () => {
    const answer = await fetch('quorvel://localhost/a1', {headers: {Range: 'bytes=0-7'}});
    const bytes = new Uint8Array(await answer.arrayBuffer());
    return {status: answer.status, bytes: Array.from(bytes)};
  })();)");
  EXPECT_EQ(read["status"], 206) << read.dump();
  EXPECT_EQ(read["bytes"], (json{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  // The page sees the status and the bytes (the scheme's other headers stay behind its origin); the
  // range came from the first block of the file, fetched once with the block's own range.
  auto files = fake.requests();
  auto block = std::ranges::find_if(files, [](const Recorded& r) { return r.target == "/v1/orgs/o1/assets/a1/file"; });
  ASSERT_NE(block, files.end());
  EXPECT_EQ(block->header("range"), "bytes=0-1048575");
  EXPECT_EQ(block->header("authorization"), "Bearer tok-5");

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "assets-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
