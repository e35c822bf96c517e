// The real executable's window, driven by WebDriver: Settings › Skills opens a skill, whose text is
// shared in the skill's room over the org's change stream. The fake API server's stream answers the
// page's "open" naming it keeper; the page fills the room with the skill's text, and a typed letter
// goes out as a recorded update. Only the API server is a fake.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/live.hpp"
#include "support/process.hpp"
#include "support/skill_server.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "support/webdriver.hpp"
#include "support/x11_probe.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;



std::string from_base64(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    auto at = alphabet.find(c);
    if (at == std::string::npos) break;  // the padding
    buffer = (buffer << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
    }
  }
  return bytes;
}

TEST(SharedSkillWindow, the_keeper_fills_the_skills_room_and_a_typed_letter_goes_out_as_an_update) {
  if (!webdriver_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver";
  FakeApi fake;
  fake.route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ada@a.io","name":"Ada","pictureAt":null})"));
  fake.route("GET", "/v1/orgs", Reply::json(200, R"({"orgs":[{"id":"o1","name":"Northwind","role":"admin"}]})"));
  fake.route("GET", "/v1/orgs/o1/members",
             Reply::json(200, R"({"members":[{"userId":"u1","email":"ada@a.io","name":"Ada","role":"admin","createdAt":1}]})"));
  SkillServer skills(fake, "o1");
  const auto writing = skill_record("writing", "v1");
  skills.list({writing});
  skills.archive(writing, skill_archive("writing"));
  fake.websocket("/v1/orgs/o1/changes", WsScript{});
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});

  const auto shots = screenshot_folder();
  std::filesystem::create_directories(shots);
  WebDriver page(quorvel_executable(), {}, home.env(), shots / "shared-skill-window.driver.log");
  page.wait_for("//nav[@aria-label='Sidebar']", 60s);
  ASSERT_TRUE(eventually([&] { return fake.ws_open() == 1; }, 20s));

  page.click(page.wait_for("//nav[@aria-label='Screens']//button[normalize-space()='Settings']"));
  page.click(page.wait_for("//nav[@aria-label='Screens']//button[normalize-space()='Skills']"));
  page.click(page.wait_for("//button[normalize-space()='writing']"));
  const auto area = page.wait_for("//textarea[@aria-label='SKILL.md']");

  const json item = {{"kind", "skill"}, {"id", "id-writing"}};
  ASSERT_TRUE(eventually([&] { return !said(fake, "open").empty(); }, 20s)) << page.page_text();
  EXPECT_EQ(said(fake, "open").front(), (json{{"type", "open"}, {"item", item}}));
  fake.ws_send(opened_as_keeper(item));

  // The keeper writes the loaded text into the empty room, and that goes out as the first update.
  const auto value = [&] { return page.script("return document.querySelector(\"textarea[aria-label='SKILL.md']\").value;"); };
  ASSERT_TRUE(eventually([&] { return value() == skill_md("writing"); }, 20s)) << value().dump();
  ASSERT_TRUE(eventually([&] { return said(fake, "update").size() == 1; }, 20s));
  EXPECT_FALSE(said(fake, "awareness").empty());

  page.type(area, "Q");
  ASSERT_TRUE(eventually([&] { return said(fake, "update").size() == 2; }, 20s));
  auto typed = said(fake, "update").back();
  // An update of one inserted letter holds it as a string of length one.
  EXPECT_NE(from_base64(typed["data"].get<std::string>()).find(std::string("\x01Q", 2)), std::string::npos) << typed.dump();
  EXPECT_NE(value().get<std::string>().find('Q'), std::string::npos);

  ASSERT_TRUE(eventually([&] { return shown_window(page.program_pid()).has_value(); }, 10s));
  EXPECT_TRUE(page.screenshot(shots / "shared-skill-window.png"));
}

}  // namespace
}  // namespace quorvel::testing
