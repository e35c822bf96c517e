#include "agent/run_groups.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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
  int group = 0;
  std::uint64_t start = 0;
};

// Fields 5 (the group) and 22 (the start time), counted from 1 with the pid first.
std::optional<Stat> read_stat(int pid) {
  if (pid <= 0) return std::nullopt;
  auto text = file_system::read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!text) return std::nullopt;
  auto fields = stat_fields(*text);
  if (!fields || fields->size() < 20) return std::nullopt;
  auto group = number<int>((*fields)[2]);
  auto start = number<std::uint64_t>((*fields)[19]);
  if (!group || !start) return std::nullopt;
  return Stat{*group, *start};
}

const Noted& this_process() {
  static const Noted self{::getpid(), start_time(::getpid()).value_or(0)};
  return self;
}

std::vector<Line> read_marker(const std::filesystem::path& marker) {
  std::vector<Line> lines;
  auto text = file_system::read_file(marker);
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
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  bool written = file_system::write_all(fd, text);
  if (::close(fd) != 0 || !written || ::rename(part.c_str(), marker.c_str()) != 0) ::unlink(part.c_str());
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
    auto leader = read_stat(line.leader.pid);
    if (!leader || leader->start != line.leader.start || leader->group != line.leader.pid) continue;
    if (::kill(-line.leader.pid, SIGKILL) == 0) ++ended_groups;
  }
  std::lock_guard guard(lock);
  write_marker(marker, running);
  return ended_groups;
}

}  // namespace quorvel::agent::run_groups
