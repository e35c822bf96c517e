/*
 * Runs the application's commands inside the test process against a fake API server and gathers
 * what they leave behind. The constructor builds what needs no connection; start then makes the
 * connection, the state that holds it and the dispatch, so calls come after it. Both kinds of call
 * go through answer_of, which turns an answer callback into a blocking wait. Announcements, wake
 * counts and log lines are read back from the shared parts, with marks that tell new ones from
 * old.
 */
#include "support/app_harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>

#include "app_state.hpp"
#include "commands/all.hpp"
#include "commands/dispatch.hpp"
#include "commands/registry.hpp"
#include "headless_app.hpp"
#include "storage/log_file.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"
#include "transport/cloud.hpp"

namespace quorvel::testing {

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The log's finished lines: one the application is still appending is left for the next read.
std::vector<std::string> log_lines(const std::filesystem::path& folder) {
  std::string text = slurp(folder / "logs.jsonl");
  // The cut falls just after the last newline: for "a\nb" rfind gives 1, two characters stay and
  // the unfinished b is dropped. A text with no newline becomes empty.
  const auto end = text.rfind('\n');
  text.resize(end == std::string::npos ? 0 : end + 1);
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

commands::Answer answer_of(commands::Dispatch& dispatch, std::string name, commands::Payload payload) {
  // The callback shares ownership of both, so an answer that comes after this function has
  // returned still finds them alive. The counter lets only the first answer reach the promise,
  // whose second set_value would throw.
  auto promise = std::make_shared<std::promise<commands::Answer>>();
  auto answered = std::make_shared<std::atomic<int>>(0);
  commands::Call call{std::move(name), std::move(payload), "main", [promise, answered](commands::Answer a) {
                        if (answered->fetch_add(1) == 0) {
                          promise->set_value(std::move(a));
                        } else {
                          ADD_FAILURE() << "a call was answered twice";
                        }
                      }};
  auto future = promise->get_future();
  if (!dispatch.invoke_handler(call)) return commands::Answer::failure(commands::not_found(call.name));
  EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
  return future.get();
}

// The order of the members matters: they are destroyed from the last to the first, so the harness
// lets go of its dispatch, state and connection before the home folder, fake server and
// application they were built from.
struct AppHarness::Parts {
  // The event log is the harness's own, in a folder of its own, installed before the application
  // starts and put back after it has stopped.
  TempHome log_home;
  logs::Scope log{log_home.path()};
  HeadlessApp app;
  FakeApi fake;
  TempHome home;
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<AppState> state;
  std::unique_ptr<commands::Dispatch> dispatch;
  std::shared_ptr<std::atomic<int>> writer_wakes = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> differ_wakes = std::make_shared<std::atomic<int>>(0);
  std::size_t log_mark = 0;
  std::size_t announcements_seen = 0;
};

AppHarness::AppHarness() : parts_(std::make_unique<Parts>()) {}

AppHarness::~AppHarness() = default;

void AppHarness::start(std::optional<std::string> session_text, const std::function<void(state::Parts&)>& more) {
  auto& p = *parts_;
  // Counted before the connection is made, so lines logged while connecting belong to this start.
  p.log_mark = log_lines(p.log_home.path()).size();
  // The API client's calls reach the event log, as in the application.
  p.cloud = connect(p.app.executor(), p.fake.origin(), p.home.path(), session_text, CallLog::event_log);
  AppState::Parts given;
  given.app = &p.app;
  given.announce = Announcer(p.app);
  given.wake_writer = [w = p.writer_wakes] { ++*w; };
  given.wake_differ = [d = p.differ_wakes] { ++*d; };
  given.cloud = p.cloud;
  // Called after the defaults are set, so it can replace them as well as add to them.
  if (more) more(given);
  p.state = std::make_shared<AppState>(p.app.executor(), std::move(given));
  p.app.manage(p.state);
  p.dispatch = std::make_unique<commands::Dispatch>(p.app, commands::all_commands());
}

commands::Answer AppHarness::call(std::string name, json payload) {
  return answer_of(*parts_->dispatch, std::move(name), std::move(payload));
}

commands::Answer AppHarness::call_raw(std::string name, commands::RawBody body) {
  return answer_of(*parts_->dispatch, std::move(name), std::move(body));
}

HeadlessApp& AppHarness::app() { return parts_->app; }
FakeApi& AppHarness::fake() { return parts_->fake; }
const std::filesystem::path& AppHarness::folder() const { return parts_->home.path(); }
std::filesystem::path AppHarness::session_path() const { return folder() / "session.json"; }
Cloud& AppHarness::cloud() { return *parts_->cloud; }
const std::shared_ptr<AppState>& AppHarness::state() { return parts_->state; }

std::vector<std::string> AppHarness::announced() {
  std::vector<std::string> out;
  for (const auto& e : parts_->app.events())
    if (e.name == "monitor-changed") out.push_back(e.payload);
  return out;
}

// The mark counts announcements, not events of every name: with 3 seen and 5 announced, this
// returns the last 2 and moves the mark to 5.
std::vector<std::string> AppHarness::announced_since() {
  auto all = announced();
  std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(parts_->announcements_seen), all.end());
  parts_->announcements_seen = all.size();
  return fresh;
}

int AppHarness::writer_wakes() const { return parts_->writer_wakes->load(); }
int AppHarness::differ_wakes() const { return parts_->differ_wakes->load(); }

std::vector<json> AppHarness::log_entries(std::string_view event) const {
  std::vector<json> out;
  auto lines = log_lines(parts_->log_home.path());
  for (std::size_t i = parts_->log_mark; i < lines.size(); ++i) {
    auto entry = json::parse(lines[i]);
    // An entry without an event key reads as null here and is left out; a line that is not JSON
    // has already made parse throw.
    if (entry["event"] == event) out.push_back(entry);
  }
  return out;
}

std::string AppHarness::log_text() const {
  std::string out;
  auto lines = log_lines(parts_->log_home.path());
  for (std::size_t i = parts_->log_mark; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

}  // namespace quorvel::testing
