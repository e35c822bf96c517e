// The fake API server as a program, driven as black-box tests in other languages drive it.

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "transport/client.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;

// Starts the server as a child process and talks to it only through its script file, its standard
// streams and HTTP. The first line it prints gives the origin that the client needs, so that line
// is read before any call. One route comes from the script and another is posted while the server
// runs; the request log then has to show the calls to both.
TEST(FakeApiProgram, serves_its_script_and_routes_added_later_and_reports_requests) {
  TempHome home;
  auto script = home.path() / "script.json";
  // The temporary stream closes at the end of this statement, so the script is completely on disk
  // before the child starts.
  std::ofstream(script) << json{{"routes",
                                 {{{"method", "GET"},
                                   {"path", "/v1/me"},
                                   {"replies", {{{"status", 200}, {"body", {{"id", "u1"}}}}}}}}}}
                               .dump();
  Child fake(QUORVEL_FAKE_API, {script.string()});
  std::string origin = read_line(fake.stdout_fd(), std::chrono::seconds(20));
  ASSERT_TRUE(origin.starts_with("http://127.0.0.1:")) << origin;

  runtime::Runtime rt(2);
  cloud::Client client(rt.executor(), origin, [](logs::Level, std::string_view, std::string_view, const json&) {});
  auto me = run_task(rt.executor(), client.send(cloud::Call(cloud::Method::get, "/v1/me", "t")));
  ASSERT_TRUE(me.ok());
  EXPECT_EQ(me->text, R"({"id":"u1"})");

  // The scripted 401 has to reach the caller as the signed_out error kind, not as a successful
  // reply.
  json more{{"routes", {{{"method", "POST"}, {"path", "/v1/sessions"}, {"replies", {{{"status", 401}}}}}}}};
  ASSERT_TRUE(run_task(rt.executor(), client.send(cloud::Call(cloud::Method::post, "/_fake/routes").with_body(more))).ok());
  auto refused = run_task(rt.executor(), client.send(cloud::Call(cloud::Method::post, "/v1/sessions")));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, cloud::ApiErrorKind::signed_out);

  auto log = run_task(rt.executor(), client.send(cloud::Call(cloud::Method::get, "/_fake/requests")));
  ASSERT_TRUE(log.ok());
  auto requests = json::parse(log->text);
  // Four calls have gone out by now, but the two under /_fake/ are left out of the log, so the
  // indexes below count scripted routes only.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["target"], "/v1/me");
  EXPECT_EQ(requests[0]["headers"]["authorization"], "Bearer t");
  EXPECT_EQ(requests[1]["target"], "/v1/sessions");

  // Closing its stdin is how the program is told to stop, and it should then exit by itself with
  // status 0.
  fake.close_stdin();
  auto end = fake.wait(std::chrono::seconds(20));
  EXPECT_EQ(end.status, 0);
}

}  // namespace
}  // namespace quorvel::testing
