#pragma once
// Processes a test makes to stand for another run's: a pid that is gone, and a child of the test
// that leads a process group of its own with a second member, as an engine's run would; or such a
// group whose starter is gone, adopted by the system as an ended run's would be.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::testing {

// A pid that no process holds now.
inline int gone_pid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int raw = 0;
  ::waitpid(child, &raw, 0);
  return child;
}

// Forked before anything else of the test's runs in it, the leader and its member only pause until
// killed; the group is killed and its leader reaped when this goes, unless it was reaped before.
class SleepingGroup {
 public:
  SleepingGroup() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    leader_ = ::fork();
    if (leader_ == 0) {
      ::setpgid(0, 0);
      pid_t member = ::fork();
      if (member == 0) {
        for (;;) ::pause();
      }
      (void)!::write(ready[1], &member, sizeof member);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    if (leader_ < 0 || ::read(ready[0], &member_, sizeof member_) != sizeof member_) member_ = -1;
    ::close(ready[0]);
  }
  ~SleepingGroup() {
    if (leader_ <= 0 || reaped_) return;
    ::kill(-leader_, SIGKILL);
    int raw = 0;
    ::waitpid(leader_, &raw, 0);
  }
  SleepingGroup(const SleepingGroup&) = delete;
  SleepingGroup& operator=(const SleepingGroup&) = delete;

  // The leader's pid, which is the group's id; the member's.
  int leader() const { return leader_; }
  int member() const { return member_; }

  // Whether the leader still runs; once it ended, it is reaped here.
  bool running() const {
    int raw = 0;
    auto got = ::waitpid(leader_, &raw, WNOHANG);
    if (got == leader_) reaped_ = true;
    return got == 0;
  }

 private:
  pid_t leader_ = -1;
  pid_t member_ = -1;
  mutable bool reaped_ = false;
};

// Whether the process ended: it is gone, or a zombie nobody reaps (an adopted one may stay so).
inline bool has_ended(int pid) {
  if (::kill(pid, 0) != 0) return true;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  std::FILE* stat = std::fopen(path, "r");
  if (!stat) return true;
  char state = '?';
  const bool read = std::fscanf(stat, "%*d (%*[^)]) %c", &state) == 1;
  std::fclose(stat);
  return read && (state == 'Z' || state == 'X');
}

// A group like SleepingGroup whose leader was started by a child of the test that ended at once, so
// that the system adopted it. The leader may first do something to itself (dress), and then run
// another program (path and its arguments, the first its name, with env as its environment when
// given, input as its standard input) instead of pausing; it is made once that program runs. The
// group is killed when this goes; the system reaps it, or not.
class AdoptedGroup {
 public:
  struct Options {
    void (*dress)() = nullptr;
    std::string path;
    std::vector<std::string> args;
    std::vector<std::string> env;  // "NAME=value"
    int input = -1;
  };

  explicit AdoptedGroup(const Options& options) {
    std::vector<char*> argv, envp;
    for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    const auto lead = [&] {
      ::setpgid(0, 0);
      pid_t member = ::fork();
      if (member == 0) {
        ::close(ready[1]);
        for (;;) ::pause();
      }
      if (options.dress) options.dress();
      pid_t pids[2] = {::getpid(), member};
      (void)!::write(ready[1], pids, sizeof pids);
      if (options.input >= 0) ::dup2(options.input, STDIN_FILENO);
      if (!options.path.empty()) ::execve(options.path.c_str(), argv.data(), options.env.empty() ? environ : envp.data());
      ::close(ready[1]);
      for (;;) ::pause();
    };
    pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      if (::fork() == 0) lead();
      ::_exit(0);
    }
    ::close(ready[1]);
    pid_t pids[2] = {-1, -1};
    if (child < 0 || ::read(ready[0], pids, sizeof pids) != sizeof pids) pids[0] = pids[1] = -1;
    // The end of the pipe closes once the leader runs its program, or pauses.
    char rest;
    while (::read(ready[0], &rest, 1) > 0) {
    }
    ::close(ready[0]);
    if (child > 0) {
      int raw = 0;
      ::waitpid(child, &raw, 0);
    }
    leader_ = pids[0];
    member_ = pids[1];
  }
  ~AdoptedGroup() {
    if (leader_ > 0) ::kill(-leader_, SIGKILL);
  }
  AdoptedGroup(const AdoptedGroup&) = delete;
  AdoptedGroup& operator=(const AdoptedGroup&) = delete;

  int leader() const { return leader_; }
  int member() const { return member_; }

 private:
  pid_t leader_ = -1;
  pid_t member_ = -1;
};

}  // namespace quorvel::testing
