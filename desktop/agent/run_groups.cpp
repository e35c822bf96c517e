#include "agent/run_groups.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/descriptor.hpp"
#include "storage/file_system.hpp"

namespace quorvel::agent::run_groups {
namespace {

struct Noted {
  int pid = 0;
  std::uint64_t start = 0;
};

struct Line {
  Noted owner, leader;
};

std::mutex lock;
std::optional<std::filesystem::path> kept_in;  // under lock
std::vector<Noted> running;                    // under lock

std::atomic<Signal> signaller = nullptr;

// The fields of /proc/<pid>/stat after the program's name, which may itself hold spaces and ")".
std::optional<std::vector<std::string_view>> stat_fields(std::string_view text) {
  auto close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::vector<std::string_view> fields;
  auto rest = text.substr(close + 1);
  while (!rest.empty()) {
    auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    auto end = std::min(rest.find(' '), rest.size());
    fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return fields;
}

template <class N>
std::optional<N> number(std::string_view text) {
  N value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Stat {
  int parent = 0;
  int group = 0;
  std::uint64_t start = 0;
};

// Fields 4 (the parent), 5 (the group) and 22 (the start time), counted from 1 with the pid first.
std::optional<Stat> read_stat(int pid) {
  if (pid <= 0) return std::nullopt;
  auto text = file_system::read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!text) return std::nullopt;
  auto fields = stat_fields(*text);
  if (!fields || fields->size() < 20) return std::nullopt;
  auto parent = number<int>((*fields)[1]);
  auto group = number<int>((*fields)[2]);
  auto start = number<std::uint64_t>((*fields)[19]);
  if (!parent || !group || !start) return std::nullopt;
  return Stat{*parent, *group, *start};
}

// The file a process runs, by device and inode, which a path could only name.
struct Program {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Program&) const = default;
};

std::optional<Program> program_of(const std::string& process) {
  struct stat st {};
  if (::stat(("/proc/" + process + "/exe").c_str(), &st) != 0) return std::nullopt;
  return Program{st.st_dev, st.st_ino};
}

std::optional<Program> program_of(int pid) {
  if (pid <= 0) return std::nullopt;
  return program_of(std::to_string(pid));
}

// Whether the process's command line begins with the guard's mark as its first argument.
bool wears_guard_mark(int pid) {
  const auto cmdline = "/proc/" + std::to_string(pid) + "/cmdline";
  const file_system::Descriptor fd(::open(cmdline.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) return false;
  std::string head(guard_mark.size() + 1, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    auto n = ::read(fd.get(), head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got == head.size() && std::string_view(head).substr(0, guard_mark.size()) == guard_mark && head.back() == '\0';
}

// Whether the leader noted is a guard of this program whose starter is gone: it runs this
// executable, wears the mark, leads its group since the start time noted, and its parent, which an
// orphan gets from the system, runs another program. The leader's starter is known gone already.
bool left_over_guard(const Noted& leader) {
  if (leader.pid <= 1 || leader.pid == ::getpgrp()) return false;
  auto stat = read_stat(leader.pid);
  if (!stat || stat->start != leader.start || stat->group != leader.pid) return false;
  const auto ours = program_of("self");
  if (!ours || program_of(leader.pid) != ours || !wears_guard_mark(leader.pid)) return false;
  return program_of(stat->parent) != ours;
}

int signal_group(int leader) {
  auto stand_in = signaller.load();
  return stand_in ? stand_in(-leader, SIGKILL) : ::kill(-leader, SIGKILL);
}

const Noted& this_process() {
  static const Noted self{::getpid(), start_time(::getpid()).value_or(0)};
  return self;
}

std::vector<Line> read_marker(const std::filesystem::path& marker) {
  std::vector<Line> lines;
  auto text = file_system::read_small_file(marker, marker_most);
  if (!text) return lines;
  std::istringstream in(*text);
  Line line;
  while (in >> line.owner.pid >> line.owner.start >> line.leader.pid >> line.leader.start) lines.push_back(line);
  return lines;
}

// Written beside and renamed over the marker, unflushed: a crash of this process keeps what it
// wrote, and after a crash of the system no group of the marker runs anyway.
void write_marker(const std::filesystem::path& marker, const std::vector<Noted>& groups) {
  std::string text;
  const auto& self = this_process();
  for (const auto& g : groups) {
    text += std::to_string(self.pid) + ' ' + std::to_string(self.start) + ' ' + std::to_string(g.pid) + ' ' +
            std::to_string(g.start) + '\n';
  }
  auto part = marker;
  part += ".part";
  // Not blocking, so that a FIFO planted under this name is not waited on.
  file_system::Descriptor fd(
      ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (!fd.is_open()) return;
  bool written = file_system::write_all(fd.get(), text);
  if (fd.close() != 0 || !written || ::rename(part.c_str(), marker.c_str()) != 0) ::unlink(part.c_str());
}

void write_locked() {
  if (kept_in) write_marker(*kept_in, running);
}

}  // namespace

std::optional<std::uint64_t> start_time(int pid) {
  auto stat = read_stat(pid);
  if (!stat) return std::nullopt;
  return stat->start;
}

const CommandLine& command_line() {
  // Fields 48 to 51: where the arguments and the environment begin and end.
  static const CommandLine line = [] {
    CommandLine found;
    auto text = file_system::read_file("/proc/self/stat");
    if (!text) return found;
    auto fields = stat_fields(*text);
    if (!fields || fields->size() < 49) return found;
    std::uintptr_t at[4];
    for (std::size_t i = 0; i < 4; ++i) {
      auto n = number<std::uintptr_t>((*fields)[45 + i]);
      if (!n) return found;
      at[i] = *n;
    }
    // The environment follows the arguments directly; anything else is not written over.
    if (at[0] == 0 || at[1] < at[0] || at[2] != at[1] || at[3] < at[2]) return found;
    found.begin = reinterpret_cast<char*>(at[0]);
    found.arguments_end = reinterpret_cast<char*>(at[1]);
    found.end = reinterpret_cast<char*>(at[3]);
    return found;
  }();
  return line;
}

void wear_guard_mark(const CommandLine& line) noexcept {
  if (!line.begin || static_cast<std::size_t>(line.end - line.begin) < guard_mark.size() + 1) return;
  char* at = line.begin;
  for (char c : guard_mark) *at++ = c;
  *at++ = '\0';
  while (at < line.arguments_end) *at++ = '\0';
}

void signal_with(Signal signal) { signaller.store(signal); }

void keep_in(const std::filesystem::path& marker) {
  std::lock_guard guard(lock);
  if (marker.empty()) {
    kept_in.reset();
    return;
  }
  kept_in = marker;
  write_locked();
}

void started(int leader) {
  auto start = start_time(leader);
  std::lock_guard guard(lock);
  running.push_back({leader, start.value_or(0)});
  write_locked();
}

void ended(int leader) {
  std::lock_guard guard(lock);
  auto before = running.size();
  std::erase_if(running, [&](const Noted& g) { return g.pid == leader; });
  if (running.size() != before) write_locked();
}

int end_left_over(const std::filesystem::path& marker) {
  int ended_groups = 0;
  for (const auto& line : read_marker(marker)) {
    // A process that still runs keeps its groups, even one of the same data folder.
    if (start_time(line.owner.pid) == line.owner.start) continue;
    if (!left_over_guard(line.leader)) continue;
    if (signal_group(line.leader.pid) == 0) ++ended_groups;
  }
  std::lock_guard guard(lock);
  write_marker(marker, running);
  return ended_groups;
}

}  // namespace quorvel::agent::run_groups
