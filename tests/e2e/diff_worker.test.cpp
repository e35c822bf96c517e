// The real executable, started hidden with a saved session and the fake Claude Code first on its
// PATH, leases one diff from the fake API server, builds its reading order and posts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "support/diff_builds.hpp"
#include "support/fake_api.hpp"
#include "support/fake_claude.hpp"
#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Everything the worker will ask for is scripted before the process starts, and the test then
// judges the run from outside. Work passes from the lease to the diff's files, then to one Claude
// Code run, whose structured output comes back as the posted answer. Request counts on the fake
// API tell the test when that chain has finished. Only after the process is killed are the
// recorded requests and runs examined.
TEST(DiffWorkerApp, builds_a_leased_diff_and_posts_its_reading_order) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  const std::string org = "/v1/orgs/o1";
  // The same object is handed out with the lease and returned for the answer. Its only layer, l1,
  // is the one the scripted result has to name.
  const json diff{{"id", "d1"},           {"repositoryId", "r1"},  {"number", 7},        {"headSha", "h"},
                  {"baseSha", "b"},        {"status", "building"},  {"startedBy", "m1"},  {"leasedOn", "here"},
                  {"heardAt", 1},          {"leaseUntil", 2},       {"attempts", 1},
                  {"layers", json::array({{{"id", "l1"}, {"name", "Core"}, {"description", "The core."}}})},
                  {"groups", nullptr},     {"files", 2},            {"truncated", false}, {"error", nullptr},
                  {"supersededBy", nullptr}, {"createdAt", 1},      {"updatedAt", 2}};
  // Replies go out in order: the first lease gets d1, the second gets no content, so only one diff
  // is ever worked on.
  fake.route("POST", org + "/diffs/lease",
             {Reply::json(200, json{{"lease", "lease-1"}, {"until", 9}, {"diff", diff}}.dump()), Reply::no_content()});
  // Two files are served, but the scripted result places only api/lease.rs, and the answer
  // expected below lists that one alone.
  fake.route("GET", org + "/diffs/d1/files",
             Reply::json(200, R"({"files":[{"path":"api/lease.rs","status":"added","additions":3,"deletions":0,)"
                              R"("patch":"@@ -0,0 +1,3 @@"},{"path":"api/lease.test.ts","status":"added",)"
                              R"("additions":1,"deletions":0,"patch":"@@ -0,0 +1 @@"}],"truncated":false})"));
  serve_build_reads(fake, "o1", "claude-haiku-5-5", "low");
  fake.route("POST", org + "/proposals/lease", Reply::no_content());
  fake.route("POST", org + "/diffs/d1/answer", Reply::json(200, diff.dump()));

  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});
  FakeClaude claude(home.path() / "claude");
  // The result is keyed by path while the answer is grouped by layer: api/lease.rs with layer l1
  // becomes a group l1 holding that path and its why, and the order number is not sent.
  claude.run()
      .line(R"({"type":"assistant","message":{"content":[{"type":"tool_use","id":"t1","name":"Read",)"
            R"("input":{"file_path":"patches/0000.diff"}}]}})")
      .line(R"({"type":"result","is_error":false,"structured_output":{"files":{"api/lease.rs":)"
            R"({"layer":"l1","order":1,"why":"Leases a diff to one desktop."}}}})");
  ProcessOptions options;
  options.env = claude.env(home.env());
  // Longer than both waits below together, 60 s + 20 s = 80 s.
  options.limit = 90s;
  Child app(quorvel_executable(), {"--hidden"}, options);

  ASSERT_TRUE(eventually([&] { return fake.count("POST", org + "/diffs/d1/answer") == 1; }, 60s));
  ASSERT_TRUE(eventually([&] { return fake.count("POST", org + "/diffs/lease") == 2; }, 20s))
      << "the next lease follows at once";
  app.kill();

  auto requests = fake.requests();
  // The iterator points into the local list of requests, which must therefore live until the last
  // check on it.
  auto sent = std::ranges::find_if(requests, [&](const Recorded& r) { return r.target == org + "/diffs/d1/answer"; });
  ASSERT_NE(sent, requests.end());
  EXPECT_EQ(sent->header("authorization"), "Bearer tok-7");
  // With ordered_json, equality also depends on key order, so lease has to come before groups and
  // path before why.
  EXPECT_EQ(json::parse(sent->body),
            json::parse(R"({"lease":"lease-1","groups":[{"layer":"l1","files":[)"
                        R"({"path":"api/lease.rs","why":"Leases a diff to one desktop."}]}]})"));
  auto runs = claude.runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].cwd.ends_with("/diffs/d1")) << runs[0].cwd;
  EXPECT_NE(std::ranges::find(runs[0].argv, "claude-haiku-5-5"), runs[0].argv.end());
  // Only stdin, stdout and stderr may be open in the run; a descriptor inherited from the
  // application would show up here as a further number.
  EXPECT_EQ(runs[0].fds, (std::vector<int>{0, 1, 2}));
  // The session token belongs in the API requests alone, so it must appear in neither the
  // arguments nor the environment of the run.
  for (const auto& arg : runs[0].argv) EXPECT_EQ(arg.find("tok-7"), std::string::npos);
  for (const auto& [name, value] : runs[0].env) EXPECT_EQ(value.find("tok-7"), std::string::npos) << name;
  ASSERT_TRUE(runs[0].prompt);
  // Octal 0600: the owner may read and write the prompt file, and nobody else may open it.
  EXPECT_EQ(runs[0].prompt->mode, 0600u);
  EXPECT_FALSE(std::filesystem::exists(runs[0].prompt->path)) << "the prompt file is removed after the run";
}

}  // namespace
}  // namespace quorvel::testing
