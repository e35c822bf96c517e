/*
 * Calls the account tools through the general router against a fake server, checking the answers,
 * the requests sent and the changes announced. A test starts the harness with a session, sets the
 * fake's routes, makes its calls, then reads back what was recorded. Tests that need several
 * sessions build a fresh harness for each, since a session is given at start. Answers are mostly
 * compared as dumped text, so the order of keys matters as well as their values.
 */
#include "mcp/account.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "mcp/router.hpp"
#include "storage/db.hpp"
#include "support/fake_api.hpp"
#include "support/images.hpp"
#include "support/status_server.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing::Reply;

// This text is both what the fake server replies and what the tools are expected to answer, so it
// is kept compact and in the order the records are written.
const std::string ann = R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":null})";
const std::string two_orgs =
    R"({"orgs":[{"id":"o1","name":"One","role":"admin"},{"id":"o2","name":"Two","role":"member"}]})";

// The main catalogue's tools on an application with a database of its own.
class AccountTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  AccountTools() : ToolHarness(&general_router) {}

  // By default the device is signed in and works in org o1; nullopt starts it with no session.
  void start(std::optional<std::string> session = R"({"token":"t","org":"o1"})") {
    // The parts are filled in here while the application is being put together. A failed
    // ASSERT_TRUE returns from this lambda alone, not from the test.
    ToolHarness::start(std::move(session), [this](state::Parts& parts) {
      auto opened = db::open(folder() / "quorvel.db");
      ASSERT_TRUE(opened.ok()) << opened.error().message;
      parts.database = std::move(opened).value();
      parts.app_version = "1.4.2";
    });
  }

  // Taking the targets also empties the fake's record: the members test calls this and then
  // expects exactly one request after its next call.
  std::vector<std::string> targets() { return fake().take_targets(); }

  fs::path write(const std::string& name, const std::string& bytes) {
    auto path = folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// Colours follow the position, wrapping at 256, so the image is not one flat colour. The fourth
// byte, alpha, stays as the caller set it.
void by_position(int x, int y, std::uint8_t rgba[4]) {
  rgba[0] = static_cast<std::uint8_t>(x % 256);
  rgba[1] = static_cast<std::uint8_t>(y % 256);
  rgba[2] = 90;
}

TEST_F(AccountTools, status_answers_the_dashboards_record_with_the_latest_twenty_runs) {
  start();
  testing::route_status(fake(), "o1");
  // The window's command and the tool must give the same text, so the command's answer serves as
  // the expected value.
  auto command = call("status");
  ASSERT_TRUE(command.ok) << command.sentence();
  // Without this the command's own requests would still be in the list, and the search for the
  // runs request below would prove nothing about the tool.
  fake().forget_requests();
  auto tool = answer("get_status", Json::object());
  EXPECT_EQ(tool.dump(), command.value.dump());
  // The comparison above would still pass if a field were lost from both answers, so the number of
  // fields is checked too.
  EXPECT_EQ(tool.size(), 32u);
  auto asked = targets();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "GET /v1/orgs/o1/runs?limit=20"), asked.end());
  EXPECT_TRUE(announced().empty());

  // Nothing partly answered: one failed fetch fails the whole.
  fake().route("GET", "/v1/orgs/o1/settings", Reply::refusal(500, "The server failed."));
  EXPECT_EQ(failure("get_status", Json::object()), "The server failed.");
}

TEST_F(AccountTools, status_tells_the_session_refusals) {
  // Neither having no session nor having a token without an org gets as far as a request: the
  // refusal comes from this device.
  for (const auto& [session, sentence] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {std::nullopt, "You're signed out. Sign in again."}, {R"({"token":"t"})", "Choose the org you work in first."}}) {
    testing::ToolHarness tools(&general_router);
    tools.start(session);
    EXPECT_EQ(tools.failure("get_status", Json::object()), sentence);
    EXPECT_TRUE(tools.fake().requests().empty());
  }
}

TEST_F(AccountTools, account_answers_where_the_device_stands_never_a_failure) {
  struct Case {
    const char* name;
    std::optional<std::string> session;
    Reply me, orgs;
    std::string account;
  };
  // In "an org left" the stored o9 is not among the user's orgs, so the answer falls back to o1,
  // the first listed. With no orgs at all it is null. A 503 from /v1/me still gives an answer,
  // with the server's sentence as the reason.
  const Case cases[] = {
      {"no session", std::nullopt, Reply::json(200, ann), Reply::json(200, two_orgs), R"({"state":"signed-out"})"},
      {"an org left", R"({"token":"t","org":"o9"})", Reply::json(200, ann), Reply::json(200, two_orgs),
       R"({"state":"signed-in","user":)" + ann + R"(,"orgs":[{"id":"o1","name":"One","role":"admin"},)" +
           R"({"id":"o2","name":"Two","role":"member"}],"org":"o1"})"},
      {"no org at all", R"({"token":"t"})", Reply::json(200, ann), Reply::json(200, R"({"orgs":[]})"),
       R"({"state":"signed-in","user":)" + ann + R"(,"orgs":[],"org":null})"},
      {"server down", R"({"token":"t","org":"o1"})", Reply::refusal(503, "The server is down."),
       Reply::json(200, two_orgs), R"({"state":"unreachable","reason":"The server is down."})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ToolHarness tools(&general_router);
    tools.start(c.session);
    tools.fake().route("GET", "/v1/me", c.me);
    tools.fake().route("GET", "/v1/orgs", c.orgs);
    EXPECT_EQ(tools.answer("get_account", Json::object()).dump(), R"({"account":)" + c.account + "}");
    // The routes are set in this case too, so an empty record shows that the server was not asked,
    // rather than that it had no reply.
    if (!c.session) {
      EXPECT_TRUE(tools.fake().requests().empty());
    }
  }
}

TEST_F(AccountTools, members_of_any_org_and_a_name_change_reach_the_account) {
  start();
  fake().route("GET", "/v1/orgs/o%202/members",
               Reply::json(200, R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann","pictureAt":null,)"
                                R"("role":"admin","createdAt":5}]})"));
  EXPECT_EQ(answer("list_org_members", {{"orgId", "o 2"}}).dump(),
            R"({"members":[{"userId":"u1","email":"ann@example.com","name":"Ann","pictureAt":null,"role":"admin",)"
            R"("createdAt":5}]})");
  // The id is percent-encoded into the path, and this one request is the only one: the org is not
  // first looked up in the user's list.
  EXPECT_EQ(targets(), std::vector<std::string>{"GET /v1/orgs/o%202/members"});

  fake().route("PUT", "/v1/me", Reply::json(200, ann));
  // A null name counts as left out, so the first two changes both send "{}".
  for (const Json& change : {Json::object(), Json{{"name", nullptr}}, Json{{"name", "  Ann  "}}}) {
    SCOPED_TRACE(change.dump());
    EXPECT_EQ(answer("update_account", change).dump(), ann);
    auto sent = fake().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method + " " + sent[0].target, "PUT /v1/me");
    // The name goes as given: its rules are the server's.
    EXPECT_EQ(sent[0].body, change.value("name", Json()).is_null() ? "{}" : R"({"name":"  Ann  "})");
    fake().forget_requests();
    // A change that names nothing is still announced once it succeeds, and so is the members list,
    // which shows the same name.
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["settings","members"])"});
  }
  fake().route("PUT", "/v1/me", Reply::refusal(422, "A name is 1 to 100 characters."));
  EXPECT_EQ(failure("update_account", {{"name", ""}}), "A name is 1 to 100 characters.");
  EXPECT_TRUE(announced_since().empty());

  // A missing argument fails as a protocol error, -32602 being JSON-RPC's code for invalid params,
  // and not as a tool's failure sentence.
  auto missing = ask("list_org_members", Json::object());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, -32602);
  EXPECT_EQ(missing.error().message, "failed to deserialize parameters: missing field `orgId`");
}

TEST_F(AccountTools, a_picture_is_uploaded_as_its_centre_square_of_at_most_512) {
  start();
  fake().route("PUT", "/v1/me/picture",
               Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":1766300000000})"));
  struct Case {
    int width, height, side;
  };
  // The side is the smallest of width, height and 512: 3000 by 2000 is cropped to 2000 and shrunk
  // to 512, while 300 by 400 is cropped to 300 and not enlarged.
  for (auto c : {Case{3000, 2000, 512}, Case{300, 400, 300}}) {
    SCOPED_TRACE(c.width);
    auto path = write("photo.png", testing::png(c.width, c.height, by_position));
    EXPECT_EQ(answer("set_picture", {{"path", path.string()}})["pictureAt"], 1766300000000);
    auto sent = fake().requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("content-type"), "image/jpeg");
    auto jpeg = testing::read_jpeg(sent[0].body);
    ASSERT_TRUE(jpeg.ok);
    EXPECT_EQ(jpeg.width, c.side);
    EXPECT_EQ(jpeg.height, c.side);
    fake().forget_requests();
  }
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["settings","members"])"));
}

TEST_F(AccountTools, a_picture_too_large_in_bytes_or_pixels_is_refused_before_decoding) {
  start(std::nullopt);  // whatever passes the picture's own checks meets the sign-in
  // The zeros go after the end of the PNG, so the file grows in bytes while the picture stays 40
  // by 30 and can still be read.
  auto padded = [](std::size_t size) {
    std::string bytes = testing::png(40, 30, by_position);
    bytes.resize(size, '\0');
    return bytes;
  };
  struct Case {
    fs::path path;
    std::string sentence;
  };
  const std::string signed_out = "You're signed out. Sign in again.";
  // These two are written ahead of the table because their expected sentences contain their paths.
  const auto huge = write("huge.png", testing::png_declaring(60000, 60000));
  // This is one pixel over the bound with a height of 1, which shows that the limit is on width
  // times height and not on a side.
  const auto wide = write("wide.png", testing::png_declaring(100'000'001, 1));
  // 26,214,400 is 25 * 1024 * 1024, so 25 MB itself passes and one byte more is refused. A picture
  // that passes is answered with the sign-in sentence, which shows that its own checks run before
  // the session's.
  const Case cases[] = {
      {write("exact.png", padded(26'214'400)), signed_out},
      {write("over.png", padded(26'214'401)), "A picture is at most 25 MB."},
      {huge, huge.string() + " is too large a picture: at most 100 million pixels"},
      {wide, wide.string() + " is too large a picture: at most 100 million pixels"},
      // Exactly 100 million pixels passes the bound and goes on to decoding, which finds no image data.
      // The tool says which step failed before the making's own sentence.
      {write("bound.png", testing::png_declaring(10000, 10000)),
       "The picture couldn't be made: That isn't a PNG, JPEG, GIF or WebP image."},
      {write("notes.png", "just some text"), "The picture couldn't be made: That isn't a PNG, JPEG, GIF or WebP image."},
      {folder() / "gone.png", (folder() / "gone.png").string() + " can't be read: No such file or directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure("set_picture", {{"path", c.path.string()}}), c.sentence) << c.path;
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(AccountTools, launch_at_login_switches_the_login_item_and_stores_the_row) {
  start(std::nullopt);  // this computer's setting: no session needed
  // The second false changes nothing but is still saved and announced, hence three announcements
  // below.
  for (bool enabled : {true, false, false}) {
    EXPECT_EQ(answer("set_launch_at_login", {{"enabled", enabled}}), (Json{{"message", "Saved."}}));
    EXPECT_EQ(app().login_item(), enabled);
    EXPECT_EQ(db::read_setting(*state()->database, db::SettingKey::launch_at_login).value(), enabled ? "true" : "false");
  }
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["settings"])"));
  app().fail_login_item("unreadable", "");
  EXPECT_EQ(failure("set_launch_at_login", {{"enabled", true}}), "could not read the login item: unreadable");
  EXPECT_TRUE(fake().requests().empty());
}

}  // namespace
}  // namespace quorvel::mcp
