// The real executable follows the org's change stream on the fake API server.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

TEST(ChangeStreamApp, a_signed_in_start_listens_to_the_orgs_changes) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  fake.websocket("/v1/orgs/org%201/changes", WsScript{{"changed:leads,tags"}});
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "org 1"});
  auto data = home.data_folder();
  ProcessOptions options;
  options.env = home.env();
  options.limit = 90s;
  Child app(quorvel_executable(), {"--hidden"}, options);

  ASSERT_TRUE(fake.wait_for_ws_frames(1, 60s)) << "the listener never spoke";
  EXPECT_EQ(fake.ws_received().front(), "ping");
  // Waits for the whole entry, not its event: a line is read as the application appends it.
  ASSERT_TRUE(eventually([&] { return slurp(data / "logs.jsonl").find(R"("event":"changed","message":"leads, tags")") != std::string::npos; }, 20s));
  auto log = slurp(data / "logs.jsonl");
  EXPECT_NE(log.find("\"changes-connected\""), std::string::npos);
  EXPECT_EQ(log.find("tok-7"), std::string::npos);
  auto all = fake.requests();
  auto upgrade = std::ranges::find_if(all, [](const Recorded& r) { return r.target == "/v1/orgs/org%201/changes"; });
  ASSERT_NE(upgrade, all.end());
  EXPECT_EQ(upgrade->header("authorization"), "Bearer tok-7");
  app.kill();
}

}  // namespace
}  // namespace quorvel::testing
