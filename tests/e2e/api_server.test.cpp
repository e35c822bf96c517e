// The real executable against the fake API server that dev-config.json names.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "support/fake_api.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

using namespace std::chrono_literals;

TEST(ApiServer, a_development_build_sends_its_calls_to_the_address_of_dev_config) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  fake.route("PUT", "/v1/orgs/org%201/me/settings", Reply::json(200, R"({"timeZone":"Etc/UTC"})"));
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-9", .org = "org 1"});
  auto data = home.data_folder();
  ProcessOptions options;
  options.env = home.env();
  options.limit = 90s;
  Child app(quorvel_executable(), {"--hidden"}, options);

  ASSERT_TRUE(eventually([&] { return fake.count("PUT", "/v1/orgs/org%201/me/settings") > 0; }))
      << "no call reached the fake";
  // The change listener's upgrade may come first.
  auto all = fake.requests();
  auto call = *std::ranges::find_if(all, [](const Recorded& r) { return r.method == "PUT"; });
  EXPECT_EQ(call.header("authorization"), "Bearer tok-9");
  EXPECT_EQ(call.header("content-type"), "application/json");
  EXPECT_FALSE(call.has("user-agent"));
  // The call log names the call and never its token.
  // Waits for the line's message, not its event: a line is read as the application appends it.
  ASSERT_TRUE(eventually([&] { return slurp(data / "logs.jsonl").find("PUT /v1/orgs/org%201/me/settings 200") != std::string::npos; }, 20s));
  auto log = slurp(data / "logs.jsonl");
  EXPECT_NE(log.find("\"api-answered\""), std::string::npos);
  EXPECT_EQ(log.find("tok-9"), std::string::npos);
  app.kill();
}

}  // namespace
}  // namespace quorvel::testing
