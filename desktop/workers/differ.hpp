#pragma once
// The pull-request reading-order worker: the one background task that leases the diffs waiting on
// the server, builds each one's reading order in a working folder while a keeper renews the lease,
// hands in the order or the failure, and goes on to the next until none waits; then it waits for a
// wake or five minutes. What it does reaches the page as the topic `diffs` and `diff-progress`.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/announce.hpp"
#include "differ/progress.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel {
class AppHandle;
class Cloud;
}  // namespace quorvel

namespace quorvel::differ {

// Lines on standard error, one per call: failures the member needs not see.
using Notes = std::function<void(std::string_view line)>;
void to_standard_error(std::string_view line);

struct Differ {
  Differ(const asio::any_io_executor& ex, std::filesystem::path folder, std::shared_ptr<Cloud> cloud, Announcer announce,
         AppHandle& app, std::shared_ptr<Slot> slot)
      : folder(std::move(folder)), cloud(std::move(cloud)), announce(announce), app(&app), slot(std::move(slot)), wake(ex) {}

  std::filesystem::path folder;  // the data folder's "diffs"
  std::shared_ptr<Cloud> cloud;  // with its signed-in and move-pending flags
  Announcer announce;
  AppHandle* app;
  std::shared_ptr<Slot> slot;
  runtime::WakeSignal wake;
  Notes notes = &to_standard_error;
};

// The worker's waits, in one place so that tests can shorten them.
struct Waits {
  std::chrono::milliseconds idle{std::chrono::minutes(5)};  // after a pass, unless woken
  std::chrono::milliseconds keep{std::chrono::seconds(30)};  // between two keeps of a lease
  std::chrono::milliseconds retry{std::chrono::seconds(30)};  // before handing an order in again
};
Waits& waits();

// How often an order is handed in while the server can't be reached or fails.
inline constexpr int answer_tries = 3;

// Whether a leased diff's id can be the working folder's name: one plain path component.
bool names_a_folder(std::string_view id);

// Makes the value the current progress, then emits `diff-progress` with it.
progress::Sink progress_sink(std::shared_ptr<Differ> differ);

// Leases and builds diffs until none waits or leasing is not possible; reports nothing.
awaitable<void> work_pass(std::shared_ptr<Differ> differ);
// For ever: a pass, then the idle wait.
awaitable<void> run(std::shared_ptr<Differ> differ);
void start(const asio::any_io_executor& ex, std::shared_ptr<Differ> differ);

// Ends the next idle wait at once; from any task, never blocking.
void wake(Differ& differ);

}  // namespace quorvel::differ
