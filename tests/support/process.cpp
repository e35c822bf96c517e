/*
 * Starts programs with their standard streams on pipes, collects their output under a time limit,
 * and reads /proc to tell what processes are doing. run_process is the one-shot path: it makes a
 * Child, whose constructor spawns the program and hands any input to a writer thread, then calls
 * wait, which drains both outputs and reaps the child. A pid can be reaped only once, so the
 * methods of Child share the reaped_ flag. The helpers for /proc/PID/stat read through a plain
 * descriptor and treat a vanished process as empty text.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <stdexcept>
#include <thread>

#include "support/temp_home.hpp"

extern char** environ;

namespace quorvel::testing {

namespace {

// Close-on-exec keeps the parent's ends out of the child. A child that inherited the write end of
// its own standard input would never see that input end. The copies that dup2 makes at 0, 1 and 2
// do stay open.
void pipe_or_throw(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

std::vector<std::string> env_lines(const std::map<std::string, std::string>& env) {
  std::vector<std::string> lines;
  for (const auto& [k, v] : env) lines.push_back(k + "=" + v);
  return lines;
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args, const ProcessOptions& options) {
  int in[2], out[2], err[2];
  pipe_or_throw(in);
  pipe_or_throw(out);
  pipe_or_throw(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  std::vector<std::string> argv_s{program};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_s, so it must be complete before they are taken and must outlive
  // the spawn. The same holds for envs and envp.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto envs = env_lines(options.env);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);

  start_ = std::chrono::steady_clock::now();
  // posix_spawn does not search PATH, so program must be a path. An empty env map means this
  // process's own environment, not an empty one.
  int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(),
                         options.env.empty() ? environ : envp.data());
  // The child's ends are closed here in the parent too: while the parent held a write end of out
  // or err, reading that pipe would never reach its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  // posix_spawn returns the error number itself, so rc is described here and not errno.
  if (rc != 0) throw std::runtime_error("spawn " + program + ": " + std::strerror(rc));
  if (options.input) {
    // Written from a thread so that a child that does not read cannot block the test.
    std::string data = *options.input;
    // The thread now owns the descriptor. With in_ at -1, neither close_stdin nor the destructor
    // closes the number again, when it might already belong to another file. The thread is
    // detached, so it works on its own copy of the input.
    int fd = std::exchange(in_, -1);
    std::thread([fd, data] {
      std::size_t done = 0;
      while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += std::size_t(n);
      }
      ::close(fd);
    }).detach();
  }
}

Child::~Child() {
  if (!reaped_) kill();
  for (int fd : {in_, out_, err_})
    if (fd >= 0) ::close(fd);
}

void Child::close_stdin() {
  if (in_ >= 0) ::close(std::exchange(in_, -1));
}

void Child::kill() {
  // The pid must be positive, because kill with -1 signals every process the user may signal.
  // SIGKILL cannot be caught, so the blocking waitpid that follows collects the child and leaves
  // no zombie.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int st;
    ::waitpid(pid_, &st, 0);
    reaped_ = true;
  }
}

// status is written only by the call that reaps the child; later calls return true and leave it as
// it was.
bool Child::ended(int* status) {
  if (pid_ <= 0) return true;
  int st = 0;
  if (!reaped_) {
    if (::waitpid(pid_, &st, WNOHANG) != pid_) return false;
    reaped_ = true;
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return true;
}

ProcessResult Child::wait(std::chrono::milliseconds limit) {
  ProcessResult r;
  auto deadline = std::chrono::steady_clock::now() + limit;
  bool out_open = out_ >= 0, err_open = err_ >= 0;
  char buf[65536];
  // Both outputs are drained together, since a child blocked on a full error pipe would never
  // finish the output being waited for. The loop ends when both pipes have closed, not when the
  // child exits, so a descendant holding one open can use up the limit.
  while (out_open || err_open) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timed_out = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    if (out_open) fds[n++] = {out_, POLLIN, 0};
    if (err_open) fds[n++] = {err_, POLLIN, 0};
    int rc = ::poll(fds, n, int(left.count()));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) continue;
    for (int i = 0; i < n; ++i) {
      // A hang-up still leads to a read, as data may remain in the pipe after its writer has gone;
      // a read of 0 then marks the end.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      // Compared by descriptor, not by index: once out has closed, err sits in slot 0.
      bool is_out = fds[i].fd == out_;
      if (got <= 0) {
        (is_out ? out_open : err_open) = false;
      } else {
        (is_out ? r.out : r.err).append(buf, std::size_t(got));
      }
    }
  }
  int st = 0;
  if (r.timed_out) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &st, 0);
  } else {
    // The pipes closed; the child is ending. Wait for it within what is left of the limit.
    while (true) {
      // waitpid takes no time limit, so it is polled every 5 ms. A child may close its outputs and
      // run on, and is then killed at the deadline.
      pid_t w = ::waitpid(pid_, &st, WNOHANG);
      if (w == pid_) break;
      if (std::chrono::steady_clock::now() > deadline) {
        r.timed_out = true;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &st, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  reaped_ = true;
  r.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  // Exit status 3 gives status 3 and signal 0. A child killed at the limit keeps status -1 and has
  // its signal set beside timed_out.
  if (WIFEXITED(st) && !r.timed_out) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  return r;
}

ProcessOptions headless_in(const TempHome& home) {
  ProcessOptions options;
  options.env = home.env();
  options.env.erase("DISPLAY");
  options.env.erase("XAUTHORITY");
  options.limit = std::chrono::seconds(60);
  return options;
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
  ProcessOptions opts = options;
  // Empty input, unlike none, makes the constructor close the pipe, so a program that reads
  // standard input sees its end instead of waiting until the limit.
  if (!opts.input) opts.input = std::string();
  Child child(program, args, opts);
  return child.wait(opts.limit);
}

std::string quorvel_executable() {
  // Another build's executable when named, so that a benchmark can measure two builds in turn.
  if (const char* named = std::getenv("QUORVEL_EXECUTABLE"); named && *named) return named;
  return QUORVEL_EXECUTABLE;
}

// The guard is the data folder's instance.sock; it shows in /proc/net/unix under the inode of one
// of the process's own descriptors.
std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buffer, std::size_t(n));
  // An interrupted read was retried above, so a negative n is a real failure, and any text
  // gathered before it is dropped.
  return n < 0 ? std::string() : text;
}

namespace {

// A /proc file's text, empty once its process has gone.
std::string proc_text(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text = read_to_end(fd);
  ::close(fd);
  return text;
}

}  // namespace

ProcessStat process_stat(int pid) {
  const std::string text = proc_text("/proc/" + std::to_string(pid) + "/stat");
  // The name in brackets may hold spaces; after it come the state, the parent, five fields more and
  // the minor faults.
  const auto open = text.find('('), close = text.rfind(')');
  ProcessStat stat;
  // The last closing bracket is sought because the name may hold brackets itself. sscanf does not
  // count the skipped fields, so at least 2 means that state and parent were both read.
  if (open == std::string::npos || close == std::string::npos || close < open ||
      std::sscanf(text.c_str() + close + 1, " %c %d %*d %*d %*d %*d %*u %lu", &stat.state, &stat.parent,
                  &stat.minor_faults) < 2)
    return {};
  stat.name = text.substr(open + 1, close - open - 1);
  return stat;
}

std::vector<int> children_of(int parent) {
  std::vector<int> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ended since the listing has parent -1 and so matches no real parent.
    if (process_stat(std::stoi(name)).parent == parent) out.push_back(std::stoi(name));
  }
  return out;
}

bool holds_instance_guard(int pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    auto target = std::filesystem::read_symlink(fd.path(), ec).string();
    // From "socket:[12345]", 14 characters long, this takes 14 - 9 = 5 characters from position 8:
    // "12345".
    if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::ifstream in("/proc/net/unix");
  std::string line;
  while (std::getline(in, line)) {
    // Bound at its path in the data folder, or under a long HOME by its name in a descriptor of it.
    if (!line.ends_with("/instance.sock")) continue;
    std::istringstream fields(line);
    std::string field;
    // Leaves field at the seventh column, the socket's inode.
    for (int i = 0; i < 7 && fields >> field; ++i) {
    }
    if (inodes.contains(field)) return true;
  }
  return false;
}

std::string stand_in_executable() { return QUORVEL_STAND_IN; }

}  // namespace quorvel::testing
