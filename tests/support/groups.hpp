#pragma once
// Processes a test makes to stand for another run's: a pid that is gone, and a child of the test
// that leads a process group of its own with a second member, as an engine's run would.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace quorvel::testing
