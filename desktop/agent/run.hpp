#pragma once
// One run of the AI engine at the level of the process, shared by the chat, the proposal writer and
// the reading order: its time limits and the reasons for stopping it, its errors with their sentences,
// the start of the program with its input, and the reading of its output a line at a time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "agent/process.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::agent {

// A run's three time limits.
struct RunLimits {
  std::chrono::nanoseconds quiet;  // no line while no tool call is in flight
  std::chrono::nanoseconds tool;   // no line while a tool call is in flight
  std::chrono::nanoseconds total;  // the whole run, from the program's start
  friend bool operator==(const RunLimits&, const RunLimits&) = default;
};

// The chat run's limits: 5, 15 and 60 minutes. Tests shorten them here.
inline RunLimits& chat_limits() {
  static RunLimits limits{std::chrono::minutes(5), std::chrono::minutes(15), std::chrono::minutes(60)};
  return limits;
}

// Why a run stopped the program, with the limit it reached.
struct StopReason {
  enum class Kind { quiet, tool, worked };
  Kind kind = Kind::quiet;
  std::chrono::nanoseconds limit{};

  std::string text() const;
  friend bool operator==(const StopReason&, const StopReason&) = default;
};

// The error of a run, with its sentence for the user.
struct RunError {
  struct NotInstalled {
    friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
  };
  struct Start {
    std::string error;  // the system's own text
    friend bool operator==(const Start&, const Start&) = default;
  };
  struct Stopped {
    StopReason reason;
    friend bool operator==(const Stopped&, const Stopped&) = default;
  };
  struct Failed {
    std::string text;  // the program's own words
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  struct Unreadable {
    std::string text;
    friend bool operator==(const Unreadable&, const Unreadable&) = default;
  };
  using Variant = std::variant<NotInstalled, Start, Stopped, Failed, Unreadable>;

  Variant value;

  RunError() = default;
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, RunError> && std::is_constructible_v<Variant, T &&>)
  RunError(T&& v) : value(std::forward<T>(v)) {}

  template <class T>
  bool is() const { return std::holds_alternative<T>(value); }
  template <class T>
  const T* get_if() const { return std::get_if<T>(&value); }

  std::string text() const;
  friend bool operator==(const RunError&, const RunError&) = default;
};

// A run's answer: a value or its RunError.
template <class T>
using Ran = core::Result<T, RunError>;

// A run's failure for `co_return run_failure<T>(…)`: made outside the coroutine, since GCC 12 takes
// the variant built inside its return_value for a use of uninitialised bytes and warns.
template <class T>
[[gnu::noinline]] Ran<T> run_failure(RunError error) {
  return core::fail(std::move(error));
}

// One start of the program.
struct Invocation {
  std::vector<std::string> args;  // after the program's own path, in order
  std::string input;              // all of the program's standard input
  std::filesystem::path folder;   // its working folder
  RunLimits limits;
};

// What the time limits look at, kept by the caller for the whole run and updated for every line.
struct RunWatch {
  std::set<std::string> pending;   // ids of the tool calls in flight
  std::chrono::nanoseconds last{};  // when the latest line came, counted from the start
};

// When the next wait for a line ends, and why the run stops if it does.
struct Deadline {
  Clock::time_point at;
  StopReason reason;
};

// The deadline of the next wait: quiet (or tool, with a call in flight) after the latest line,
// but never past start + total.
Deadline next_deadline(const RunWatch& watch, const RunLimits& limits, Clock::time_point start);

// What one wait for a line gives.
struct OutputEnded {
  friend bool operator==(const OutputEnded&, const OutputEnded&) = default;
};
struct ReadFailed {
  std::string error;
  friend bool operator==(const ReadFailed&, const ReadFailed&) = default;
};
struct DeadlinePassed {
  friend bool operator==(const DeadlinePassed&, const DeadlinePassed&) = default;
};
using NextLine = std::variant<std::string, OutputEnded, ReadFailed, DeadlinePassed>;

namespace conversation {

// Finds the program, starts it and writes the input, closing its standard input after. The started
// program's clock starts once it has taken its input. Not installed: NotInstalled.
awaitable<Ran<Process>> write_prompt(Invocation invocation);

// The same with the program's path given (write_prompt once it found the program).
awaitable<Ran<Process>> start_program(std::filesystem::path program, Invocation invocation);

// The next line of output: up to "\n" (and a "\r" before it) or the end; a line that is not UTF-8 is
// a read error. Answers DeadlinePassed, keeping what was read, when the deadline comes first.
awaitable<NextLine> next_line(LineReader& output, Clock::time_point deadline);

// Reads the output a line at a time within the limits until it ends, handing each line and the time
// since the start to on_line (which is to update watch, as take_line does); then waits for the
// program's end within what is left of total. A read error or a failed wait is the Start error, a
// deadline the Stopped one; either way the caller drops the program, which kills it.
awaitable<Ran<Exited>> read_within_limits(Process& program, const RunLimits& limits, RunWatch& watch,
                                          std::function<void(std::string line, std::chrono::nanoseconds since)> on_line);

// An unreadable answer takes the error stream's words as its reason when the program wrote any.
RunError stderr_error(RunError error, std::string_view errors);

}  // namespace conversation

}  // namespace quorvel::agent
