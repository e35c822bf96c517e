#pragma once
// Where this desktop's reading-order build stands: the record the page and the assistant read, the
// application's current progress, the reporter one build keeps, and the reads of patch files it
// counts. Only this desktop's build is known here.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"

namespace quorvel::differ {

struct Progress {
  std::string diff;
  std::string step;  // the pass under way, in words; empty before the first
  core::json::usize read = 0;     // distinct patch files Claude has read
  core::json::usize patches = 0;  // patch files the diff has
  friend bool operator==(const Progress&, const Progress&) = default;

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

// The application's current progress, or none while no diff is built here.
struct Slot {
  std::mutex lock;
  std::optional<Progress> now;
};

namespace progress {

// A copy of the current progress.
std::optional<Progress> current(Slot& slot);

// The JSON the event and the command carry: the record, or null.
nlohmann::ordered_json written(const std::optional<Progress>& value);

// Hands each value on: the worker's sink replaces the current progress, then emits `diff-progress`.
using Sink = std::function<void(std::optional<Progress>)>;

// One build's progress; the build sets its steps and its questions add the patches read.
class Reporter {
 public:
  Reporter(std::string diff, std::uint64_t patches, Sink sink)
      : diff_(std::move(diff)), patches_(patches), sink_(std::move(sink)) {}

  // Always sends a snapshot, even for the same step.
  void set_step(std::string step);
  // Sends a snapshot only when a name is new to the build.
  void add_reads(const std::vector<std::string>& names);

 private:
  Progress snapshot_locked() const;

  const std::string diff_;
  const std::uint64_t patches_;
  const Sink sink_;
  std::mutex lock_;
  std::string step_;
  std::set<std::string> read_;
};

// The patch files the content blocks of one assistant message read: each Read call's `file_path`
// from its first "patches/" on, so that full and relative paths name the same file.
std::vector<std::string> read_patches(const nlohmann::ordered_json& content);

// The names an output line of the program reads, when it is an assistant message.
std::vector<std::string> patches_read_by(const nlohmann::ordered_json& line);

}  // namespace progress
}  // namespace quorvel::differ
