#pragma once
// The process groups of the engine runs in progress, kept in a marker file of the data folder, so
// that a start after a crash ends what the crashed run left behind. A line of the marker names the
// group's leader and the process that started it, each by its pid and its start time (from
// /proc/<pid>/stat), so that a pid the system gave to another process since is never signalled.
//
// The marker is only a hint: anything may have written it. A group is ended only when its leader is
// plainly a guard of this program that lost its starter (see end_left_over).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvel::agent::run_groups {

// The marker's name in the data folder.
inline constexpr const char* marker_name = "engine-runs";

// A marker larger than this is no marker of ours, and is not read: one process never has nearly
// that many runs at once.
inline constexpr std::size_t marker_most = 64 * 1024;

// What a group's guard writes over its command line, which tells it from every other process.
inline constexpr std::string_view guard_mark = "quorvel engine-run guard";

// A process's start time in clock ticks since boot, none when there is no such process.
std::optional<std::uint64_t> start_time(int pid);

// Where this process's command line lies in its memory: the arguments, then the environment, which
// the kernel reads on into once the arguments' last byte is no longer a NUL.
struct CommandLine {
  char* begin = nullptr;
  char* arguments_end = nullptr;
  char* end = nullptr;
};

// Read once from /proc; called before the fork whose child marks itself.
const CommandLine& command_line();

// Writes guard_mark over the command line, the remaining arguments emptied; nothing when there is
// no room. Only writes memory, so that a child forked from threads may call it; the environment's
// text is overwritten too, so nothing may read it afterwards.
void wear_guard_mark(const CommandLine& line) noexcept;

// From here on each started or ended group rewrites this marker; before, they are only counted.
// Called once at start, before any engine runs; an empty path stops the writing.
void keep_in(const std::filesystem::path& marker);

// A group of ours that started or whose leader was reaped. Any thread.
void started(int leader);
void ended(int leader);

// Ends the groups that the marker names for a process that is gone, whose leaders still run with the
// start time noted and are guards of this program left without their starter: each runs this
// executable, wears the guard's mark and has a parent that runs another program. Never pid 1 or
// below, nor this process's own group. The marker is read only when it is a regular file of at most
// marker_most bytes, never through a link nor by waiting on a pipe. Answers how many groups it ended;
// the marker is then rewritten with this process's groups.
int end_left_over(const std::filesystem::path& marker);

// How a group is signalled: kill(2) unless a test put a stand-in that only records.
using Signal = int (*)(int pid, int signal);
void signal_with(Signal signal);  // nullptr puts kill(2) back

}  // namespace quorvel::agent::run_groups
