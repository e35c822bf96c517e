#pragma once
// The process groups of the engine runs in progress, kept in a marker file of the data folder, so
// that a start after a crash ends what the crashed run left behind. A line of the marker names the
// group's leader and the process that started it, each by its pid and its start time (from
// /proc/<pid>/stat), so that a pid the system gave to another process since is never signalled.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvel::agent::run_groups {

// The marker's name in the data folder.
inline constexpr const char* marker_name = "engine-runs";

// A process's start time in clock ticks since boot, none when there is no such process.
std::optional<std::uint64_t> start_time(int pid);

// From here on each started or ended group rewrites this marker; before, they are only counted.
// Called once at start, before any engine runs; an empty path stops the writing.
void keep_in(const std::filesystem::path& marker);

// A group of ours that started or whose leader was reaped. Any thread.
void started(int leader);
void ended(int leader);

// Ends the groups that the marker names for a process that is gone, whose leaders still run with the
// start time noted; answers how many. A group whose leader is gone is left alone: its number may
// have been given to another process since. The marker is then rewritten with this process's groups.
int end_left_over(const std::filesystem::path& marker);

}  // namespace quorvel::agent::run_groups
