#pragma once
// The pull-request reading-order worker's shared object, its progress slot and its task. Until the
// reading order is part of the build the task ends at once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "state/announce.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel {
class AppHandle;
class Cloud;
}  // namespace quorvel

namespace quorvel::differ {

struct Progress {
  std::string diff;
  std::string step;
  core::json::usize read = 0;
  core::json::usize patches = 0;

  static constexpr auto describe() {
    namespace json = core::json;
    return json::record<Progress>(
        "Where a build stands: the diff, the step under way, and how many of its patches Claude read.",
        json::field<&Progress::diff>("diff"),
        json::field<&Progress::step>(
            "step", R"(The pass under way, in words: "Ordering the files", "Placing files 2 of 3", "Ordering UI".)"),
        json::field<&Progress::read>("read", "How many of the diff's patches Claude has read, and how many it has."),
        json::field<&Progress::patches>("patches"));
  }
};
QV_JSON(Progress);

// What the worker is doing now, or nothing.
struct Slot {
  std::mutex lock;
  std::optional<Progress> now;
};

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
};

awaitable<void> run(std::shared_ptr<Differ> differ);
void start(const asio::any_io_executor& ex, std::shared_ptr<Differ> differ);

}  // namespace quorvel::differ
