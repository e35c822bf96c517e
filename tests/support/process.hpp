#pragma once
// Runs a program as a black box: arguments, environment, standard input, with a time limit.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::testing {

struct ProcessResult {
  int status = -1;          // exit status, or -1 when ended by a signal or the time limit
  int signal = 0;           // the signal that ended it, if any
  bool timed_out = false;
  std::string out;
  std::string err;
  std::chrono::milliseconds elapsed{0};
};

struct ProcessOptions {
  std::map<std::string, std::string> env;  // the whole environment of the child
  std::optional<std::string> input;        // written to standard input, which is then closed
  std::chrono::milliseconds limit{std::chrono::seconds(30)};
  std::string cwd;
};

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

// A started child whose pipes the test drives itself.
class Child {
 public:
  Child(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  int pid() const { return pid_; }
  int stdin_fd() const { return in_; }
  int stdout_fd() const { return out_; }
  int stderr_fd() const { return err_; }
  void close_stdin();
  // Waits up to limit for the child to end; reads what is left of its output. Kills it on time-out.
  ProcessResult wait(std::chrono::milliseconds limit);
  void kill();
  // Whether the child has ended, reaping it if so; `status` as in ProcessResult, -1 after a signal.
  bool ended(int* status = nullptr);

 private:
  int pid_ = -1;
  int in_ = -1, out_ = -1, err_ = -1;
  std::chrono::steady_clock::time_point start_;
  bool reaped_ = false;
};

class TempHome;

// Options for a start in home away from the test display, so that no window application can start
// there, with a minute's limit.
ProcessOptions headless_in(const TempHome& home);

// What is left to read at fd, empty when a read fails. A file of /proc read through a stream fails
// with ESRCH once its process has gone between its opening and its reading, which the stream's buffer
// throws for: a scan of every process would fail at any other process's end.
std::string read_to_end(int fd);

// A process as /proc/PID/stat tells it; empty for one gone.
struct ProcessStat {
  std::string name;
  char state = 0;
  int parent = -1;
  // The page faults it took that read no file (a fresh page, a page moved), all its threads.
  unsigned long minor_faults = 0;
  // Neither gone nor only waiting to be reaped.
  bool running() const { return state != 0 && state != 'Z'; }
};
ProcessStat process_stat(int pid);

// The processes whose parent is `parent`.
std::vector<int> children_of(int parent);

// Whether the process holds the window application's single-instance socket.
bool holds_instance_guard(int pid);

// The executable under test, from the build, or the one QUORVEL_EXECUTABLE names.
std::string quorvel_executable();

// A stand-in for the window application (tests/stand_in): it notes its start in HOME/stand-in.log.
std::string stand_in_executable();

}  // namespace quorvel::testing
