#include "agent/process.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/strand.hpp>

#include "agent/run_groups.hpp"
#include "storage/descriptor.hpp"

extern char** environ;

namespace quorvel::agent {
namespace {

using asio::posix::stream_descriptor;

std::string system_text(int error) { return std::generic_category().message(error); }

using file_system::Descriptor;

core::Result<std::pair<Descriptor, Descriptor>> make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return core::fail(system_text(errno));
  return std::pair<Descriptor, Descriptor>{Descriptor(ends[0]), Descriptor(ends[1])};
}

// The waiting status as one number: the exit status, or 128 + the signal.
void read_status(int raw, Exited& out) {
  if (WIFSIGNALED(raw)) {
    out.signalled = true;
    out.status = 128 + WTERMSIG(raw);
  } else {
    out.status = WEXITSTATUS(raw);
  }
}

// A group's completion without the awaiting task's cancellation slot. Asio 1.81 leaves a finished
// group's cancellation handler in that slot, and the next group emplacing its own there destroys
// the old one while the old group is still completing, when the task resumes inline; reading a line
// at a time does exactly that. Nothing cancels these waits from outside: the deadline does.
auto unslotted() { return asio::bind_cancellation_slot(asio::cancellation_slot(), use_awaitable); }

// Waits for a share of something with a deadline, keeping both results (a parallel group finishes
// every operation, so nothing that completed is lost to the cancellation).
template <class Op>
awaitable<std::pair<bool, error_code>> before(Op op, Clock::time_point deadline) {
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex, deadline);
  auto ring = timer.async_wait(asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(op), std::move(ring));
  auto waited = std::move(group).async_wait(asio::experimental::wait_for_one(), unslotted());
  auto [order, ec, timer_ec] = co_await std::move(waited);
  (void)timer_ec;
  co_return std::pair<bool, error_code>{order[0] == 0, ec};
}

// What the program's start needs, all made before the fork.
struct Launch {
  const char* path;
  char* const* argv;
  const char* folder;
  int in, out, err;  // the program's ends of its three pipes
  int report;        // where the start's error number goes when it fails
  const run_groups::CommandLine* command_line;  // the guard's own, which it marks
};

[[noreturn]] void fail_start(int report) {
  int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

// The program itself, in the guard's group, dying with the guard.
[[noreturn]] void launch(pid_t guard, const Launch& l) {
  if (::dup2(l.in, STDIN_FILENO) < 0 || ::dup2(l.out, STDOUT_FILENO) < 0 || ::dup2(l.err, STDERR_FILENO) < 0)
    fail_start(l.report);
  // The report's end is the fourth descriptor, closed by the program's start, and nothing else of ours
  // reaches the program, whatever forgot O_CLOEXEC.
  if (l.report != 3 && ::dup2(l.report, 3) < 0) fail_start(l.report);
  ::fcntl(3, F_SETFD, FD_CLOEXEC);
  ::close_range(4, ~0U, 0);
  if (::chdir(l.folder) != 0) fail_start(3);
  // SIGPIPE back to its default, since this process ignores it and an ignored signal survives exec.
  ::signal(SIGPIPE, SIG_DFL);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != guard) ::_exit(127);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(l.path, l.argv, environ);
  fail_start(3);
}

// Ends the way the program ended: with its status, or by its signal.
[[noreturn]] void end_as(int raw) {
  if (WIFEXITED(raw)) ::_exit(WEXITSTATUS(raw));
  int number = WTERMSIG(raw);
  // The program dumped its core already, if it was to.
  struct rlimit no_core {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::kill(::getpid(), number);
  ::_exit(128 + number);
}

// The leader of the program's group, a copy of this process that never runs anything but this: a
// signal on the death of the thread that started it reaches the leader alone, so the leader passes
// it on to the whole group. Otherwise it waits for the program and ends as it ended. The death
// signal follows the starting thread, which lives as long as this process: the runtime's threads do.
[[noreturn]] void guard(pid_t parent, const Launch& l) {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, nullptr);
  // Waited for below, so neither may be ignored.
  ::signal(SIGCHLD, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have died before the signal was asked for.
  if (::getppid() != parent) ::_exit(127);
  const pid_t self = ::getpid();
  pid_t program = ::_Fork();
  if (program < 0) fail_start(l.report);
  if (program == 0) launch(self, l);
  // Marked once the program has its own copy of the command line and environment, so that a start
  // after a crash knows this group for ours.
  run_groups::wear_guard_mark(*l.command_line);
  // The guard holds nothing of ours: the program's pipes end with it alone.
  ::close_range(0, ~0U, 0);
  sigset_t waited;
  sigemptyset(&waited);
  sigaddset(&waited, SIGCHLD);
  sigaddset(&waited, SIGTERM);
  for (;;) {
    int got = ::sigwaitinfo(&waited, nullptr);
    if (got == SIGTERM) {
      ::kill(0, SIGKILL);
      ::_exit(128 + SIGKILL);
    }
    int raw = 0;
    if (got == SIGCHLD && ::waitpid(program, &raw, WNOHANG) == program) end_as(raw);
  }
}

}  // namespace

// The error stream's drain: its own strand, so that the handle's drop can close the pipe safely
// while a read is pending.
struct Drain {
  explicit Drain(const asio::any_io_executor& ex, int fd)
      : strand(asio::make_strand(ex)), err(strand, fd), done(ex, 1) {}

  asio::strand<asio::any_io_executor> strand;
  stream_descriptor err;
  asio::experimental::concurrent_channel<void(error_code)> done;

  mutable std::mutex lock;
  std::string kept;  // under lock
};

struct Process::State {
  asio::any_io_executor ex;
  int pid = -1;
  std::optional<stream_descriptor> in;
  LineReader out;
  stream_descriptor pidfd;
  bool reaped = false;
  bool drained = false;  // the drain's end was received
  Exited exited;
  Clock::time_point started = Clock::now();
  std::shared_ptr<Drain> drain;

  State(const asio::any_io_executor& e, int p, int in_fd, int out_fd, int pid_fd)
      : ex(e), pid(p), in(std::in_place, e, in_fd), out(stream_descriptor(e, out_fd)), pidfd(e, pid_fd) {}
};

namespace {

awaitable<void> drain(std::shared_ptr<Drain> d) {
  std::array<char, 65536> chunk;
  for (;;) {
    auto [ec, n] = co_await d->err.async_read_some(asio::buffer(chunk), use_tuple);
    if (n > 0) {
      std::lock_guard guard(d->lock);
      auto room = Process::kept_errors - std::min(Process::kept_errors, d->kept.size());
      d->kept.append(chunk.data(), std::min(room, n));
    }
    if (ec) break;
  }
  (void)d->done.try_send(error_code{});
}

// Reaps a killed program once it is gone, without holding a thread.
awaitable<void> reap(stream_descriptor pidfd, int pid) {
  for (;;) {
    auto [ec] = co_await pidfd.async_wait(stream_descriptor::wait_read, use_tuple);
    int raw = 0;
    pid_t got = ::waitpid(pid, &raw, WNOHANG);
    if (got == pid) run_groups::ended(pid);
    if (got == pid || (got < 0 && errno != EINTR) || ec) break;
  }
}

}  // namespace

core::Result<Process> Process::start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args,
                                                  const std::filesystem::path& folder,
                                                  const asio::any_io_executor& ex) {
  QV_TRY(auto in, make_pipe());
  QV_TRY(auto out, make_pipe());
  QV_TRY(auto err, make_pipe());

  // The child changes folder before it starts the program, so a relative path is made whole first.
  std::error_code path_error;
  auto whole = std::filesystem::absolute(program, path_error);
  if (path_error) return core::fail(path_error.message());
  std::string path = whole.string();

  std::vector<char*> argv;
  argv.push_back(path.data());
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Everything the children use is made before the fork: after it, only calls that are safe in the
  // copy of a process with other threads are made.
  std::string where = folder.string();
  QV_TRY(auto report, make_pipe());
  const auto& command_line = run_groups::command_line();
  const pid_t parent = ::getpid();
  pid_t pid = ::_Fork();
  if (pid < 0) return core::fail(system_text(errno));
  if (pid == 0) {
    guard(parent, Launch{path.c_str(), argv.data(), where.c_str(), in.first.get(), out.second.get(),
                         err.second.get(), report.second.get(), &command_line});
  }
  (void)report.second.close();
  // The program's start answers nothing when it started and its error number when it could not.
  int start_error = 0;
  std::size_t got = 0;
  while (got < sizeof start_error) {
    auto n = ::read(report.first.get(), reinterpret_cast<char*>(&start_error) + got, sizeof start_error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == sizeof start_error) {
    ::kill(-pid, SIGKILL);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return core::fail(system_text(start_error));
  }

  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    int error = errno;
    ::kill(-pid, SIGKILL);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    return core::fail(system_text(error));
  }
  ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);

  run_groups::started(pid);
  auto state = std::make_shared<State>(ex, pid, in.second.release(), out.first.release(), pidfd);
  state->drain = std::make_shared<Drain>(ex, err.first.release());
  asio::co_spawn(state->drain->strand, drain(state->drain), asio::detached);
  return Process(std::move(state));
}

Process::Process(std::shared_ptr<State> state) : state_(std::move(state)) {}
Process::Process(Process&&) noexcept = default;

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    Process dropped(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Process::~Process() {
  if (!state_) return;
  auto& s = *state_;
  if (!s.reaped) {
    ::kill(-s.pid, SIGKILL);
    int raw = 0;
    if (::waitpid(s.pid, &raw, WNOHANG) == s.pid)
      run_groups::ended(s.pid);
    else
      asio::co_spawn(s.ex, reap(std::move(s.pidfd), s.pid), asio::detached);
  }
  // A descendant that left the group may still hold the error pipe; the drain stops reading now.
  asio::post(s.drain->strand, [d = s.drain] {
    error_code ignored;
    d->err.close(ignored);
  });
}

int Process::pid() const { return state_->pid; }

asio::posix::stream_descriptor* Process::input() { return state_->in ? &*state_->in : nullptr; }

void Process::close_input() { state_->in.reset(); }

LineReader& Process::output() { return state_->out; }

std::string Process::errors_so_far() const {
  std::lock_guard guard(state_->drain->lock);
  return state_->drain->kept;
}

Clock::time_point Process::started() const { return state_->started; }
void Process::set_started(Clock::time_point at) { state_->started = at; }

awaitable<core::Result<Exited, EndFailed>> Process::wait(Clock::time_point deadline) {
  auto& s = *state_;
  while (!s.reaped) {
    int raw = 0;
    pid_t got = ::waitpid(s.pid, &raw, WNOHANG);
    if (got == s.pid) {
      s.reaped = true;
      run_groups::ended(s.pid);
      read_status(raw, s.exited);
      break;
    }
    if (got < 0 && errno != EINTR) co_return core::fail(EndFailed{false, system_text(errno)});
    auto op = s.pidfd.async_wait(stream_descriptor::wait_read, asio::deferred);
    auto [first, ec] = co_await before(std::move(op), deadline);
    if (!first) co_return core::fail(EndFailed{true, {}});
    if (ec) co_return core::fail(EndFailed{false, ec.message()});
  }
  if (!s.drained) {
    auto op = s.drain->done.async_receive(asio::deferred);
    auto [first, ec] = co_await before(std::move(op), deadline);
    if (!first) co_return core::fail(EndFailed{true, {}});
    (void)ec;
    s.drained = true;
  }
  Exited out = s.exited;
  out.errors = errors_so_far();
  co_return out;
}

std::optional<std::string> LineReader::take_complete() {
  auto at = buffer_.find('\n', std::max(from_, scanned_));
  if (at == std::string::npos) {
    scanned_ = buffer_.size();
    return std::nullopt;
  }
  auto end = at;
  if (end > from_ && buffer_[end - 1] == '\r') --end;
  std::string line = buffer_.substr(from_, end - from_);
  from_ = at + 1;
  return line;
}

awaitable<std::optional<LineReader::Next>> LineReader::fill(Clock::time_point deadline) {
  constexpr std::size_t chunk = 65536;
  if (Clock::now() >= deadline) co_return Late{};
  auto had = buffer_.size();
  buffer_.resize(had + chunk);
  auto op = stream_.async_read_some(asio::buffer(buffer_.data() + had, chunk), asio::deferred);
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex, deadline);
  auto ring = timer.async_wait(asio::deferred);
  auto group = asio::experimental::make_parallel_group(std::move(op), std::move(ring));
  auto waited = std::move(group).async_wait(asio::experimental::wait_for_one(), unslotted());
  auto [order, ec, n, timer_ec] = co_await std::move(waited);
  (void)timer_ec;
  buffer_.resize(had + n);
  if (ec == asio::error::eof) {
    ended_ = true;
  } else if (ec && ec != asio::error::operation_aborted) {
    co_return Error{ec.message()};
  } else if (order[0] == 1 && n == 0) {
    co_return Late{};
  }
  co_return std::nullopt;
}

awaitable<LineReader::Next> LineReader::next(Clock::time_point deadline) {
  for (;;) {
    if (auto line = take_complete()) co_return Line{std::move(*line)};
    // Only the partial line stays.
    if (from_ > 0) {
      buffer_.erase(0, from_);
      scanned_ -= std::min(scanned_, from_);
      from_ = 0;
    }
    if (buffer_.size() > max_line) co_return Error{"a line of its output is over 64 MB"};
    if (ended_) {
      if (buffer_.empty()) co_return End{};
      Line last{std::move(buffer_)};
      buffer_.clear();
      scanned_ = 0;
      co_return last;
    }
    auto stop = co_await fill(deadline);
    if (stop) co_return std::move(*stop);
  }
}

awaitable<LineReader::Next> LineReader::rest(Clock::time_point deadline) {
  while (!ended_) {
    if (buffer_.size() - from_ > max_line) co_return Error{"its output is over 64 MB"};
    auto stop = co_await fill(deadline);
    if (stop) co_return std::move(*stop);
  }
  Line all{buffer_.substr(from_)};
  buffer_.clear();
  from_ = scanned_ = 0;
  co_return all;
}

}  // namespace quorvel::agent
