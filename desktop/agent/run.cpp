/*
 * Starts the engine's program, feeds it its input and reads its output under three time limits,
 * turning each way it can go wrong into an error with a sentence for the user. Before each wait a
 * new deadline is worked out from the time of the latest line and the tool calls in flight, both
 * kept in the caller's watch. The line callback must therefore update that watch, or the quiet
 * limit would run from an old line. Once the output ends, the program's exit is awaited within the
 * total limit.
 */
#include "agent/run.hpp"

#include <boost/asio/write.hpp>

#include "agent/claude.hpp"
#include "core/texts.hpp"
#include "text/utf8.hpp"

namespace quorvel::agent {
namespace {

// Joins several lambdas into one visitor by bringing their call operators into one overload set. A
// variant's alternative that no lambda accepts is a compile error, so a new one cannot be
// forgotten.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Rounds down: 300 seconds give 5, 90 give 1, and a limit under a minute gives 0.
long long whole_minutes(std::chrono::nanoseconds limit) {
  return std::chrono::duration_cast<std::chrono::seconds>(limit).count() / 60;
}

}  // namespace

std::string StopReason::text() const {
  auto minutes = std::to_string(whole_minutes(limit));
  switch (kind) {
    case Kind::quiet:
      return "The AI engine went quiet for " + minutes + " minutes, so it was stopped";
    case Kind::tool:
      return "A tool the AI engine called ran " + minutes + " minutes without answering, so it was stopped";
    case Kind::worked:
      return "The AI engine worked " + minutes + " minutes, the most one answer may take, so it was stopped";
  }
  // Reached only by a value outside the three kinds.
  return {};
}

std::string RunError::text() const {
  return std::visit(Overloaded{
                        [](const NotInstalled&) -> std::string { return "The AI engine is not installed: see Settings"; },
                        [](const Start& e) { return "The AI engine could not start: " + e.error; },
                        [](const Stopped& e) { return e.reason.text(); },
                        [](const Failed& e) { return "The AI engine failed: " + e.text; },
                        [](const Unreadable& e) { return "The AI engine's answer was unreadable: " + e.text; },
                    },
                    value);
}

// Works in time since the start. With limits of 300, 900 and 900 seconds and no tool pending, a
// line at 100 gives a quiet deadline at 400; a line at 700 would give 1000, so the total wins and
// the deadline is 900 with the reason worked. A tie goes to the total as well.
Deadline next_deadline(const RunWatch& watch, const RunLimits& limits, Clock::time_point start) {
  bool waiting_on_tool = !watch.pending.empty();
  auto step = waiting_on_tool ? limits.tool : limits.quiet;
  auto until = watch.last + step;
  if (until >= limits.total) return {start + limits.total, {StopReason::Kind::worked, limits.total}};
  auto kind = waiting_on_tool ? StopReason::Kind::tool : StopReason::Kind::quiet;
  return {start + until, {kind, step}};
}

namespace conversation {

awaitable<Ran<Process>> start_program(std::filesystem::path program, Invocation invocation) {
  auto ex = co_await asio::this_coro::executor;
  auto started = Process::start(program, invocation.args, invocation.folder, ex);
  if (!started) co_return run_failure<Process>(RunError::Start{started.error().message});
  Process process = std::move(started).value();
  auto* input = process.input();
  if (!input) co_return run_failure<Process>(RunError::Start{"no stdin to write the prompt to"});
  // The buffer only points into invocation.input, which the coroutine owns by value so that it
  // lasts through the write.
  auto bytes = asio::buffer(invocation.input);
  auto [ec, written] = co_await asio::async_write(*input, bytes, use_tuple);
  (void)written;
  if (ec) co_return run_failure<Process>(RunError::Start{ec.message()});
  // Closing gives the program the end of its input. The clock is set after that, so time spent
  // writing does not count against the limits.
  process.close_input();
  process.set_started(Clock::now());
  co_return std::move(process);
}

awaitable<Ran<Process>> write_prompt(Invocation invocation) {
  auto program = find_claude();
  if (!program) co_return run_failure<Process>(RunError::NotInstalled{});
  co_return co_await start_program(std::move(*program), std::move(invocation));
}

awaitable<NextLine> next_line(LineReader& output, Clock::time_point deadline) {
  auto next = co_await output.next(deadline);
  co_return std::visit(Overloaded{
                           [](LineReader::Line& l) -> NextLine {
                             // Checked here so that on_line is only ever handed valid UTF-8.
                             if (!utf8::is_valid(l.text)) return ReadFailed{"a line of its output is not UTF-8"};
                             return std::move(l.text);
                           },
                           [](LineReader::End&) -> NextLine { return OutputEnded{}; },
                           [](LineReader::Error& e) -> NextLine { return ReadFailed{std::move(e.text)}; },
                           [](LineReader::Late&) -> NextLine { return DeadlinePassed{}; },
                       },
                       next);
}

awaitable<Ran<Exited>> read_within_limits(Process& program, const RunLimits& limits, RunWatch& watch,
                                          std::function<void(std::string line, std::chrono::nanoseconds since)> on_line) {
  auto start = program.started();
  for (;;) {
    auto deadline = next_deadline(watch, limits, start);
    // A line starts the loop again with a fresh deadline; the other three outcomes leave it. The
    // reason comes from the deadline computed for this very wait, so it names the limit that ran
    // out.
    auto next = co_await next_line(program.output(), deadline.at);
    if (auto* line = std::get_if<std::string>(&next)) {
      auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
      on_line(std::move(*line), since);
      continue;
    }
    if (std::holds_alternative<OutputEnded>(next)) break;
    if (auto* failed = std::get_if<ReadFailed>(&next)) co_return run_failure<Exited>(RunError::Start{failed->error});
    co_return run_failure<Exited>(RunError::Stopped{deadline.reason});
  }
  // What is left of the whole run bounds the wait for its end too.
  auto end = start + limits.total;
  // A program may close its output and keep running, so this wait needs a bound too; reaching it
  // is reported as the total limit.
  auto ended = co_await program.wait(end);
  if (ended) co_return std::move(ended).value();
  if (ended.error().deadline)
    co_return run_failure<Exited>(RunError::Stopped{StopReason{StopReason::Kind::worked, limits.total}});
  co_return run_failure<Exited>(RunError::Start{ended.error().error});
}

RunError stderr_error(RunError error, std::string_view errors) {
  // Only an unreadable answer is replaced; a failure the program reported itself keeps its own
  // words. The error stream may hold any bytes, hence the lossy conversion.
  if (!error.is<RunError::Unreadable>() || errors.empty()) return error;
  auto text = utf8::lossy(errors);
  return RunError::Failed{std::string(core::trim(text))};
}

}  // namespace conversation
}  // namespace quorvel::agent
