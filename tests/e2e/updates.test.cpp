// The real executable, a development build pointed at a local update host, checking for updates as
// it starts. The release is signed with a key made by the test.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/process.hpp"
#include "support/temp_home.hpp"
#include "support/update_host.hpp"
#include "support/wait.hpp"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Started {
  TempHome home;
  UpdateHost host;
  ReleaseKey key;

  void offer(const std::string& version, const ReleaseKey& signer) {
    auto bytes = package_of(version);
    host.publish("/q.zip", bytes);
    host.publish("/latest.json", release_description(version, host.url("/q.zip"), signer.sign_release(bytes, version)));
  }

  std::unique_ptr<Child> start(const fs::path& program = quorvel_executable()) {
    write_dev_config(home, {.api = "http://127.0.0.1:9", .updates = host.url("/latest.json"), .updates_key = key.public_key()});
    ProcessOptions options;
    options.env = home.env();
    return std::make_unique<Child>(program.string(), std::vector<std::string>{"--hidden"}, options);
  }

  // The update entries of the event log so far: "update: ready", "update-failed: the download: …".
  std::vector<std::string> entries() {
    std::ifstream in(home.data_folder() / "logs.jsonl");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      auto entry = nlohmann::json::parse(line, nullptr, false);
      if (entry.is_discarded()) continue;
      auto event = entry.value("event", "");
      if (event == "update" || event == "update-failed") out.push_back(event + ": " + entry.value("message", ""));
    }
    return out;
  }

  std::vector<std::string> wait_for(const std::string& last) {
    std::vector<std::string> e;
    eventually([&] {
      e = entries();
      return !e.empty() && e.back() == last;
    });
    return e;
  }
};

// The application opens its window, hidden, as it starts.
class Updates : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(Updates, a_newer_signed_release_is_downloaded_and_kept_ready) {
  Started s;
  s.offer("2.18.0", s.key);
  auto app = s.start();
  EXPECT_EQ(s.wait_for("update: ready"), (std::vector<std::string>{"update: downloading", "update: ready"}));
  EXPECT_EQ(s.host.requests("/q.zip"), 1);
}

TEST_F(Updates, a_release_signed_with_another_key_is_refused) {
  Started s;
  ReleaseKey stranger;
  s.offer("2.18.0", stranger);
  auto app = s.start();
  EXPECT_EQ(s.wait_for("update: unknown"),
            (std::vector<std::string>{
                "update: downloading",
                "update-failed: the download: the release's signature is not valid: the release was signed with another key",
                "update: unknown"}));
}

TEST_F(Updates, the_same_version_is_not_offered) {
  Started s;
  s.offer("2.17.0", s.key);
  auto app = s.start();
  EXPECT_EQ(s.wait_for("update: current"), std::vector<std::string>{"update: current"});
  EXPECT_EQ(s.host.requests("/q.zip"), 0);
}

TEST_F(Updates, a_quiet_hidden_application_installs_the_release_and_restarts_into_it) {
  // A self-contained install of this build; the release replaces it with a package whose "quorvel"
  // only leaves its version and arguments in "started" beside the install folder. The first install
  // attempt comes a minute after the start.
  Started s;
  fs::path folder = s.home.path() / "opt" / "quorvel";
  fs::create_directories(folder);
  fs::copy_file(quorvel_executable(), folder / "quorvel");
  fs::copy_file(fs::path(quorvel_executable()).parent_path() / "libquorvel_window.so", folder / "libquorvel_window.so");
  std::ofstream(folder / "install.json") << R"({"version": "2.17.0"})";
  s.offer("2.18.0", s.key);
  auto app = s.start(folder / "quorvel");

  auto ended = app->wait(180s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  auto log = s.entries();
  EXPECT_EQ(log, (std::vector<std::string>{"update: downloading", "update: ready", "update: installing"}));
  EXPECT_EQ(slurp(folder / "install.json"), "{\"version\": \"2.18.0\"}\n");
  auto started = s.home.path() / "opt" / "started";
  eventually([&] { return fs::exists(started); }, 30s);
  std::ifstream in(started);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "2.18.0 --hidden");
}

}  // namespace
}  // namespace quorvel::testing
