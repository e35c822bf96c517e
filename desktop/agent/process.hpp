#pragma once
// A child program of our own with its three pipes: started from an argument vector (never through a
// shell), in a process group of its own, with no descriptor of ours above 2 open in it. Dropping the
// handle before the program exited kills its whole group; the program is always reaped, also then.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/posix/stream_descriptor.hpp>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::agent {

// The clock of every run limit: monotonic, and on Linux it stands still while the computer sleeps.
using Clock = std::chrono::steady_clock;

// The program's standard output read a line at a time.
class LineReader {
 public:
  // Longest line taken; the engine's lines carry whole tool results, so the cap is generous.
  static constexpr std::size_t max_line = std::size_t{64} << 20;

  // What one wait gives: a line (without "\n", nor a "\r" before it), the end, a read error's text,
  // or that the deadline came first (what was read is kept for the next wait).
  struct Line { std::string text; };
  struct End {};
  struct Error { std::string text; };
  struct Late {};
  using Next = std::variant<Line, End, Error, Late>;

  explicit LineReader(asio::posix::stream_descriptor stream) : stream_(std::move(stream)) {}

  awaitable<Next> next(std::chrono::steady_clock::time_point deadline);
  // Everything left until the end as one Line, bytes untouched (for a program's whole answer).
  awaitable<Next> rest(std::chrono::steady_clock::time_point deadline);

 private:
  std::optional<std::string> take_complete();
  // Reads once more into the buffer: nothing when something was read or the output ended.
  awaitable<std::optional<Next>> fill(std::chrono::steady_clock::time_point deadline);

  asio::posix::stream_descriptor stream_;
  std::string buffer_;
  std::size_t from_ = 0;     // buffer_ before this was handed out already
  std::size_t scanned_ = 0;  // buffer_ before this holds no "\n" past from_
  bool ended_ = false;
};

// How the program ended, with what it wrote on its error stream.
struct Exited {
  int status = 0;       // the exit status, or 128 + the signal that ended it
  bool signalled = false;
  std::string errors;   // the error stream's first bytes (at most Process::kept_errors)
};

// Why waiting for the end gave no Exited.
struct EndFailed {
  bool deadline = false;  // the deadline passed first
  std::string error;      // otherwise the system's error text
};

class Process {
 public:
  // The error stream is drained from the start, so a full pipe never blocks the program; this much of
  // it is kept, the rest read and dropped.
  static constexpr std::size_t kept_errors = std::size_t{1} << 20;

  // Starts program with args after it, in folder, with this process's environment unchanged. The pipes
  // belong to ex. Fails with the system's error text.
  static core::Result<Process> start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args,
                                                  const std::filesystem::path& folder,
                                                  const asio::any_io_executor& ex);

  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Before the program exited: SIGKILL to its group, and it is reaped once it is gone.
  ~Process();

  int pid() const;

  // Standard input until close_input(); null after.
  asio::posix::stream_descriptor* input();
  void close_input();

  LineReader& output();

  // Waits, until the deadline, for the program to exit and its error stream to end.
  awaitable<core::Result<Exited, EndFailed>> wait(Clock::time_point deadline);

  // The error stream as drained so far.
  std::string errors_so_far() const;

  // When the program had taken its input, which the run limits count from.
  Clock::time_point started() const;
  void set_started(Clock::time_point at);

 private:
  struct State;
  explicit Process(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::agent
