#pragma once
// The application in process, for the tests of a domain's commands: a temporary home, a connection
// to the fake API server, the application state with its services, and the page's commands
// dispatched by name over the registry, each awaited to its one answer.
//
//   class LeadsTest : public ::testing::Test, protected testing::AppHarness {};
//
//   TEST_F(LeadsTest, lists_the_leads_of_the_org) {
//     start(R"({"token":"t","org":"o1"})");
//     fake().route("GET", "/v1/orgs/o1/leads", testing::Reply::json(200, R"({"leads":[]})"));
//     auto answer = call("list_leads", {{"query", json::object()}});
//     EXPECT_EQ(announced(), std::vector<std::string>{});
//   }

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/call.hpp"

namespace quorvel {
class AppState;
class Cloud;
class HeadlessApp;
namespace state {
struct Parts;
}
}  // namespace quorvel

namespace quorvel::commands {
class Dispatch;
class Registry;
}

namespace quorvel::testing {

class FakeApi;

// One call through the dispatch, waited for: its answer, or the shell's "not found" when no
// command has that name. A second answer to one call fails the test.
commands::Answer answer_of(commands::Dispatch& dispatch, std::string name, commands::Payload payload);

class AppHarness {
 public:
  AppHarness();
  ~AppHarness();
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // Builds the connection, the state and the dispatch over every domain's commands, once. The
  // session file is written first when a text is given; more adds to what the state is given.
  void start(std::optional<std::string> session_text, const std::function<void(state::Parts&)>& more = {});

  commands::Answer call(std::string name, nlohmann::ordered_json payload = nlohmann::ordered_json::object());
  // A file command: the bytes as the call's body, with its headers.
  commands::Answer call_raw(std::string name, commands::RawBody body);

  HeadlessApp& app();
  FakeApi& fake();
  // The test's own folder, which holds the session file.
  const std::filesystem::path& folder() const;
  std::filesystem::path session_path() const;
  // After start.
  Cloud& cloud();
  const std::shared_ptr<AppState>& state();

  // The topics announced to the page, one compact JSON list for each announcement.
  std::vector<std::string> announced();
  // Those announced since the last call of announced_since.
  std::vector<std::string> announced_since();
  // How many times the proposal writer and the differ were woken.
  int writer_wakes() const;
  int differ_wakes() const;
  // The event log's entries of this event written since start; the log is the harness's own, in a
  // folder of its own.
  std::vector<nlohmann::ordered_json> log_entries(std::string_view event) const;
  // The event log's whole text written since start, every event's line.
  std::string log_text() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace quorvel::testing
