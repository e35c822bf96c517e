/*
 * Checks the log and update tools as the assistant calls them, through the general router. The log
 * tests write entries into the run's own log and read them back by count and level. The update
 * tests put a checker of their own into the app state, pointed at a local host that publishes
 * signed releases and can hold a download back, which lets them stop between `downloading` and
 * `ready`.
 */
#include "mcp/logs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "mcp/router.hpp"
#include "state/shared.hpp"
#include "storage/log_file.hpp"
#include "support/temp_home.hpp"
#include "support/tool_calls.hpp"
#include "support/update_host.hpp"
#include "support/wait.hpp"
#include "updates/updater.hpp"

namespace quorvel::mcp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using event_log::entries_asked;
using logs::Level;

TEST(LatestEntries, count_30_when_not_given_and_between_1_and_100_otherwise) {
  struct Case {
    std::optional<json::usize> limit;
    std::size_t count;
  };
  // The last row is the largest 64-bit number, which has to be clamped before any narrowing.
  for (const auto& c : std::vector<Case>{{std::nullopt, 30}, {0, 1}, {1, 1}, {100, 100}, {1000, 100},
                                         {18446744073709551615ull, 100}}) {
    SCOPED_TRACE(c.limit ? std::to_string(*c.limit) : "none");
    EXPECT_EQ(entries_asked(c.limit), c.count);
  }
}

class LogTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  LogTools() : ToolHarness(&general_router) {}
};

TEST_F(LogTools, get_logs_reads_this_runs_log_the_newest_first) {
  // No session is given: the log can be read while signed out.
  start(std::nullopt);
  // Every eighth line is a warning: 7, 15, 23, 31 and 39.
  for (int i = 0; i < 40; ++i) logs::record(i % 8 == 7 ? Level::warn : Level::info, "tested", "line " + std::to_string(i));
  auto newest = answer("get_logs", Json::object())["entries"];
  ASSERT_EQ(newest.size(), 30u);
  EXPECT_EQ(newest[0]["message"], "line 39");
  EXPECT_EQ(newest[29]["message"], "line 10");
  EXPECT_EQ(newest[0]["context"], Json::object());
  // The five fields are `at`, `level`, `event`, `message` and `context`; the last is an empty
  // object, not null, when nothing was recorded with the entry.
  EXPECT_EQ(newest[0].size(), 5u);

  // A null limit reads as one not given.
  auto warned = answer("get_logs", {{"level", "warn"}, {"limit", nullptr}})["entries"];
  // At least five, as the log may hold warnings from the start of the app; the newest five are
  // this test's.
  ASSERT_GE(warned.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(warned[k]["message"], "line " + std::to_string(39 - 8 * k));
  EXPECT_EQ(answer("get_logs", {{"limit", 0}})["entries"].size(), 1u);

  // A limit of 0 is raised to 1, but one that is negative or fractional does not read as a count
  // at all and is refused, as are an unknown level and an unknown field.
  for (const Json& wrong : {Json{{"limit", -1}}, Json{{"limit", 2.5}}, Json{{"level", "debug"}}, Json{{"since", 1}}}) {
    SCOPED_TRACE(wrong.dump());
    auto result = ask("get_logs", wrong);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, -32602);
  }
  auto debug = ask("get_logs", {{"level", "debug"}});
  ASSERT_FALSE(debug);
  EXPECT_NE(debug.error().message.find("unknown variant `debug`, expected one of `info`, `warn`, `error`"),
            std::string::npos)
      << debug.error().message;
}

TEST_F(LogTools, get_logs_says_why_a_log_it_cannot_read_failed) {
  start(std::nullopt);
  // Makes sure there is a file to move aside.
  logs::record(Level::info, "tested", "the file exists from the first entry on");
  const fs::path path = logs::installed()->path;
  const fs::path aside = path.string() + ".aside";
  fs::rename(path, aside);
  // A directory under the log's name makes the read fail while the path still exists.
  fs::create_directory(path);
  // Kept for later: the log is put back before anything is checked.
  const auto sentence = failure("get_logs", Json::object());
  fs::remove(path);
  fs::rename(aside, path);
  EXPECT_TRUE(sentence.starts_with("could not read the log: ")) << sentence;
  EXPECT_GT(sentence.size(), std::string("could not read the log: ").size());
}

// The update tools over a checker of this test's own: none (a development copy), or one that asks
// the test's update host.
class UpdateTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  UpdateTools() : ToolHarness(&general_router) {}

  // Without an updater the state still holds an `Updates`, which is how a development copy looks.
  // With one, the copy runs 2.17.0 and trusts this test's key; plain HTTP is allowed for the sake
  // of the test host.
  void start_with(bool updater) {
    testing::make_install(install(), "2.17.0");
    start(R"({"token":"t","org":"o"})", [&](state::Parts& parts) {
      std::optional<updates::Updater> made;
      if (updater) {
        updates::UpdaterSettings s;
        s.endpoint = host.url("/latest.json");
        s.public_key = key.public_key();
        s.running_version = "2.17.0";
        s.platform = testing::this_platform();
        s.install_folder = install();
        s.allow_plain_http = true;
        made.emplace(std::move(s));
      }
      // The last argument receives log lines and drops them.
      parts.updates = std::make_shared<updates::Updates>(app().executor(), std::move(made), nullptr, nullptr,
                                                          std::vector<std::string>{},
                                                          [](logs::Level, std::string_view, std::string_view, const Json&) {});
    });
  }
  fs::path install() { return folder() / "opt" / "quorvel"; }
  // The package is published before the description that links to it, and the signature is made
  // over the same package and version, so the updater can verify what it downloads.
  void offer(const std::string& version) {
    host.publish("/q-" + version + ".zip", testing::package_of(version));
    host.publish("/latest.json", testing::release_description(version, host.url("/q-" + version + ".zip"),
                                                              key.sign_release(testing::package_of(version), version)));
  }

  testing::UpdateHost host;
  testing::ReleaseKey key;
};

TEST_F(UpdateTools, a_development_copy_is_off_and_does_not_update_itself) {
  start_with(false);
  EXPECT_EQ(answer("check_for_update", Json::object()), Json::parse(R"({"update":{"state":"off"}})"));
  EXPECT_EQ(failure("install_update", Json::object()), "this development copy does not update itself");
}

TEST_F(UpdateTools, with_nothing_newer_the_copy_is_current_and_up_to_date) {
  start_with(true);
  // The release on offer is the version already running, so it is not newer.
  offer("2.17.0");
  EXPECT_EQ(answer("check_for_update", Json::object()), Json::parse(R"({"update":{"state":"current"}})"));
  EXPECT_EQ(failure("install_update", Json::object()), "Quorvel is up to date");
}

TEST_F(UpdateTools, a_release_still_downloading_is_answered_at_once_then_installs_once_ready) {
  start_with(true);
  offer("2.18.0");
  // Holds the package back, so the first check stays in its download until `let_go`.
  host.hold("/q-2.18.0.zip");
  // On a thread of its own, because a check that finds a newer release answers only once the
  // download is done.
  auto first = std::async(std::launch::async, [this] { return answer("check_for_update", Json::object()); });
  // Waits until the package has been asked for; an earlier second check could find no download
  // under way.
  ASSERT_TRUE(testing::eventually([&] { return host.requests("/q-2.18.0.zip") == 1; }, 20s, 5ms));
  EXPECT_EQ(answer("check_for_update", Json::object()),
            Json::parse(R"({"update":{"state":"downloading","version":"2.18.0"}})"));
  // Refused at once, as waiting would block until the package is let go further down.
  EXPECT_EQ(failure("install_update", Json::object()), "Quorvel is still downloading the update: try again in a minute");
  host.let_go("/q-2.18.0.zip");
  EXPECT_EQ(first.get(), Json::parse(R"({"update":{"state":"ready","version":"2.18.0"}})"));
  EXPECT_EQ(host.requests("/q-2.18.0.zip"), 1) << "the second check started no second download";

  EXPECT_EQ(answer("install_update", Json::object()),
            (Json{{"message", "Installed; Quorvel is restarting into the new version."}}));
  // `installing` still has a version, so the check answers from the state without asking the host.
  EXPECT_EQ(answer("check_for_update", Json::object()),
            Json::parse(R"({"update":{"state":"installing","version":"2.18.0"}})"));
  EXPECT_EQ(failure("install_update", Json::object()), "the update is being installed already");
}

TEST_F(UpdateTools, a_failed_check_says_so_and_leaves_the_state_unknown) {
  start_with(true);
  // The request itself succeeds; it is the cut-off JSON that makes the check fail.
  host.publish("/latest.json", "{", 200);
  const auto sentence = failure("check_for_update", Json::object());
  EXPECT_TRUE(sentence.starts_with("could not update Quorvel: ")) << sentence;
  // `unknown` has no version, so the next check asks the host again instead of repeating this
  // state.
  EXPECT_EQ(updates::pending_version(*state()->updates).state(), updates::Update::State::unknown);
}

}  // namespace
}  // namespace quorvel::mcp
