// The real executable killed with SIGKILL while the AI engine (the fake `claude`, first on its PATH)
// runs: the engine and what it started end with it; and a start after a killed run ends what that
// run left, its engine's group and its temporary files and folders, and nothing that is not its own,
// whatever the marker names.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/run_groups.hpp"
#include "storage/file_system.hpp"
#include "support/fake_api.hpp"
#include "support/diff_builds.hpp"
#include "support/fake_claude.hpp"
#include "support/groups.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

const std::string org = "/v1/orgs/o1";

// The diff the application leases as soon as it started, which starts the engine.
void lease_a_diff(FakeApi& fake) {
  const json diff{{"id", "d1"},           {"repositoryId", "r1"},  {"number", 7},        {"headSha", "h"},
                  {"baseSha", "b"},        {"status", "building"},  {"startedBy", "m1"},  {"leasedOn", "here"},
                  {"heardAt", 1},          {"leaseUntil", 2},       {"attempts", 1},
                  {"layers", json::array({{{"id", "l1"}, {"name", "Core"}, {"description", "The core."}}})},
                  {"groups", nullptr},     {"files", 1},            {"truncated", false}, {"error", nullptr},
                  {"supersededBy", nullptr}, {"createdAt", 1},      {"updatedAt", 2}};
  fake.route("POST", org + "/diffs/lease", {Reply::json(200, json{{"lease", "lease-1"}, {"until", 9}, {"diff", diff}}.dump()),
                                            Reply::no_content()});
  fake.route("GET", org + "/diffs/d1/files",
             Reply::json(200, R"({"files":[{"path":"api/lease.rs","status":"added","additions":3,"deletions":0,)"
                              R"("patch":"@@ -0,0 +1,3 @@"}],"truncated":false})"));
  serve_build_reads(fake, "o1");
  fake.route("POST", org + "/proposals/lease", Reply::no_content());
}

TEST(KilledRun, the_engine_and_the_child_it_started_end_with_the_application) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  lease_a_diff(fake);
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});
  FakeClaude claude(home.path() / "claude");
  claude.run().fork_sleeper().hang();
  ProcessOptions options;
  options.env = claude.env(home.env());
  options.limit = 120s;
  Child app(quorvel_executable(), {"--hidden"}, options);

  std::vector<FakeClaudeCall> runs;
  ASSERT_TRUE(eventually([&] {
    runs = claude.runs();
    return runs.size() == 1 && runs[0].children.size() == 1;
  }, 90s)) << "the engine never started its child";
  ASSERT_FALSE(process_gone(runs[0].pid));
  ASSERT_FALSE(process_gone(runs[0].children[0]));

  app.kill();
  EXPECT_TRUE(eventually([&] { return process_gone(runs[0].pid); }, 60s)) << "the engine outlived the application";
  EXPECT_TRUE(eventually([&] { return process_gone(runs[0].children[0]); }, 60s)) << "the engine's child lives on";
  EXPECT_TRUE(eventually([&] { return group_gone(runs[0].pgid); }, 60s)) << "its group lives on";
}

TEST(KilledRun, the_next_start_ends_what_the_killed_run_left_and_nothing_else) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  FakeApi fake;
  fake.route("POST", org + "/diffs/lease", Reply::no_content());
  fake.route("POST", org + "/proposals/lease", Reply::no_content());
  TempHome home;
  signed_in_home(home, fake, {.token = "tok-7", .org = "o1"});

  // The engine runs' marker of a run that is gone. Its guard stands in as this executable wearing
  // the guard's mark (relaying for an MCP client to a listener of another home), adopted by the
  // system; the others are not this program's guards: a fork of this test, an unrelated `setsid
  // sleep`, and a pid that is another process's now (its start time differs).
  TempHome elsewhere;
  SocketListener listener(elsewhere.data_folder() / "mcp.sock");
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  std::vector<std::string> env;
  for (const auto& [name, value] : elsewhere.env()) env.push_back(name + "=" + value);
  AdoptedGroup left({.path = quorvel_executable(),
                     .args = {std::string(agent::run_groups::guard_mark), "--mcp"},
                     .env = env,
                     .input = input[0]});
  ::close(input[0]);
  // Held, since the stand-in ends with its connection.
  const auto relayed = listener.accept(60s);
  ASSERT_TRUE(relayed) << "the stand-in for the guard never connected";
  AdoptedGroup unrelated({.path = "/bin/sleep", .args = {"sleep", "100000"}});
  SleepingGroup forked, reused;
  ASSERT_GT(left.member(), 0);
  ASSERT_GT(unrelated.member(), 0);
  const auto dead = gone_pid();
  const auto line = [&](int leader, std::uint64_t shift) {
    return std::to_string(dead) + " 1 " + std::to_string(leader) + ' ' +
           std::to_string(agent::run_groups::start_time(leader).value() + shift) + '\n';
  };
  std::ofstream(home.data_folder() / agent::run_groups::marker_name)
      << line(left.leader(), 0) << line(unrelated.leader(), 0) << line(forked.leader(), 0) << line(reused.leader(), 1);

  // Its temporary files and folders beside this test's own and a name of another shape.
  const auto files = home.data_folder() / "knowledge" / "files";
  fs::create_directories(files);
  const auto self = std::to_string(::getpid());
  const auto part = files / (".quorvel-" + std::to_string(dead) + "-0.part");
  const auto live_part = files / (".quorvel-" + self + "-0.part");
  const auto tray = home.path() / ("quorvel-tray-" + std::to_string(dead) + "-aB3xYz");
  const auto live_tray = home.path() / ("quorvel-tray-" + self + "-aB3xYz");
  const auto old_tray = home.path() / "quorvel-tray-aB3xYz";
  // A temporary under a pid a live process took since the run that wrote it was killed.
  const auto taken_pid = ".quorvel-" + std::to_string(unrelated.leader()) + "-0.part";
  const auto reused_part = files / taken_pid;
  for (const auto& p : {part, reused_part}) std::ofstream(p) << "part of a body";
  // This test's own temporaries are being written: their writer holds their lock while it writes.
  std::vector<file_system::Descriptor> writing;
  writing.push_back(file_system::open_locked_temporary(live_part, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  for (const auto& p : {tray, live_tray, old_tray}) {
    fs::create_directories(p);
    std::ofstream(p / "quorvel-tray.png") << "png";
  }
  // The desktop entries' temporaries, beside launch at login as it stands (so that nothing rewrites
  // it over the one name earlier versions gave every temporary), and the launcher's.
  const auto autostart = home.path() / ".config" / "autostart", applications = home.path() / ".local" / "share" / "applications";
  fs::create_directories(autostart);
  fs::create_directories(applications);
  std::ofstream(autostart / "net.veskand.quorvel.desktop")
      << "[Desktop Entry]\nType=Application\nName=Quorvel\nExec=\"" << quorvel_executable() << "\" --hidden\n";
  const auto icons = home.path() / ".local" / "share" / "icons" / "hicolor";
  fs::create_directories(icons / "48x48" / "apps");
  const std::vector<fs::path> entry_parts{autostart / "net.veskand.quorvel.desktop.partial", autostart / part.filename(),
                                          applications / part.filename(),
                                          icons / "48x48" / "apps" / "net.veskand.quorvel.png.partial",
                                          autostart / taken_pid, applications / taken_pid};
  const auto live_entry_part = autostart / live_part.filename();
  for (const auto& p : entry_parts) std::ofstream(p) << "[Desktop Entry]\n";
  writing.push_back(file_system::open_locked_temporary(live_entry_part, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  for (const auto& writer : writing) ASSERT_TRUE(writer.is_open());

  ProcessOptions options;
  options.env = home.env();
  options.limit = 120s;
  Child app(quorvel_executable(), {"--hidden"}, options);
  EXPECT_TRUE(eventually([&] { return has_ended(left.leader()) && has_ended(left.member()); }, 90s))
      << "the killed run's engine still runs";
  EXPECT_TRUE(eventually([&] { return !fs::exists(part); }, 90s)) << "the killed run's part file is left";
  EXPECT_TRUE(eventually([&] { return !fs::exists(reused_part); }, 90s)) << "a part file under a pid taken since is left";
  EXPECT_TRUE(eventually([&] { return !fs::exists(tray); }, 90s)) << "the killed run's tray folder is left";
  // The start removed what it removes before its tray icon: this start's own folder is there.
  EXPECT_TRUE(eventually([&] {
    for (const auto& entry : fs::directory_iterator(home.path()))
      if (entry.path().filename().string().starts_with("quorvel-tray-" + std::to_string(app.pid()) + "-")) return true;
    return false;
  }, 90s)) << "the application never made its tray folder";
  for (const auto& p : entry_parts) EXPECT_TRUE(eventually([&] { return !fs::exists(p); }, 90s)) << p << " is left";
  EXPECT_TRUE(reused.running()) << "a reused pid was signalled";
  EXPECT_TRUE(forked.running()) << "a group of another program was signalled";
  EXPECT_FALSE(has_ended(unrelated.leader()) || has_ended(unrelated.member())) << "an unrelated group was signalled";
  ::close(input[1]);
  for (const auto& p : {live_part, live_tray, old_tray, live_entry_part}) EXPECT_TRUE(fs::exists(p)) << p;
  app.kill();
}

}  // namespace
}  // namespace quorvel::testing
