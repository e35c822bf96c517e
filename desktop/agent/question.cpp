/*
 * Asks the engine one question and returns its structured answer together with each line it
 * printed. The schema's size is checked first, then the system prompt goes to a file that must
 * outlive the run, and then the program is started and read. Reading runs beside a watcher whose
 * only task is to kill the program's process group if the caller drops the operation. Lines are
 * collected in the caller's vector as they come, so they are there even when the run fails.
 */
#include "agent/question.hpp"

#include <signal.h>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "agent/args.hpp"
#include "agent/conversation.hpp"
#include "agent/prompt_file.hpp"

namespace quorvel::agent::question {
namespace {

using json = nlohmann::ordered_json;

// Gives one line without indentation. Invalid UTF-8 becomes the replacement character, where the
// library's default would throw.
std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

Ran<json> unreadable(std::string reason) { return run_failure<json>(RunError::Unreadable{std::move(reason)}); }

// The program is given the schema as one argument, which the system caps; a longer one could not
// even be started, so it is refused here with its size.
std::optional<RunError> schema_too_long(const std::string& schema) {
  // The added 1 is the final NUL: with a cap of 131072, a schema of 131071 bytes passes and one of
  // 131072 is refused.
  if (schema.size() + 1 <= largest_argument) return std::nullopt;
  return RunError::Start{"the answer schema is " + std::to_string(schema.size()) + " bytes, more than the " +
                         std::to_string(largest_argument - 1) + " one argument may hold"};
}

// Waits for ever; when the run is dropped, the wait is cancelled and the program's group killed, so
// that its output ends and the reading with it.
// Its wait is cancelled too once the reading ended by itself, which `finished` tells apart.
awaitable<void> kill_when_dropped(int pid, const bool& finished) {
  // The timer's end lies at the clock's maximum, so in practice the wait ends only by
  // cancellation. The negative pid addresses the whole process group, so that children holding the
  // output open die too.
  asio::steady_timer forever(co_await asio::this_coro::executor, Clock::time_point::max());
  auto [ec] = co_await forever.async_wait(use_tuple);
  if (ec && !finished) ::kill(-pid, SIGKILL);
}

awaitable<std::optional<Ran<Exited>>> read_program(Process& program, const RunLimits& limits, RunWatch& watch,
                                                   std::function<void(std::string, std::chrono::nanoseconds)> on_line,
                                                   bool& finished) {
  auto ended = co_await conversation::read_within_limits(program, limits, watch, std::move(on_line));
  // Must be set before this coroutine completes, because its completion is what cancels the
  // watcher. If the reading throws, the flag stays false and the watcher kills the program.
  finished = true;
  co_return ended;
}

awaitable<Ran<json>> run_program(const Question& question, const std::filesystem::path& prompt_file,
                                 std::vector<json>& messages) {
  Invocation invocation{arguments(question, prompt_file), conversation::user_message(question.prompt, question.images),
                        question.folder, question.limits};
  auto started = co_await conversation::write_prompt(std::move(invocation));
  if (!started) co_return run_failure<json>(std::move(started).error());
  Process program = std::move(started).value();
  RunWatch watch;
  auto on_line = [&](std::string line, std::chrono::nanoseconds since) {
    conversation::take_line(watch, line, since);
    auto message = read_line(line);
    // The callback comes before the push, which moves the message away.
    if (question.on_message) question.on_message(message);
    messages.push_back(std::move(message));
  };
  auto ex = co_await asio::this_coro::executor;
  bool finished = false;
  auto reading = asio::co_spawn(ex, read_program(program, question.limits, watch, on_line, finished), asio::deferred);
  auto watching = asio::co_spawn(ex, kill_when_dropped(program.pid(), finished), asio::deferred);
  // The reads do not see the caller's cancellation, so the watcher turns it into the program's end.
  auto group = asio::experimental::make_parallel_group(std::move(reading), std::move(watching));
  // The first to end cancels the other, but the group completes only when both have ended. So the
  // references they hold to program, watch and finished stay valid throughout.
  auto waited = co_await std::move(group).async_wait(asio::experimental::wait_for_one(), asio::deferred);
  if (auto failed = std::get<1>(waited)) std::rethrow_exception(failed);
  auto& ended = *std::get<2>(waited);
  if (!ended) co_return run_failure<json>(std::move(ended).error());
  auto taken = answer(messages);
  if (!taken) co_return run_failure<json>(conversation::stderr_error(std::move(taken).error(), ended->errors));
  co_return std::move(taken).value();
}

}  // namespace

RunLimits& limits() {
  // One object for the whole process, so a change through the reference lasts until it is undone.
  // As tool equals total here, a wait on a tool ends as worked: the latest line's time plus 900
  // seconds is never below 900.
  static RunLimits fixed{std::chrono::seconds(300), std::chrono::seconds(900), std::chrono::seconds(900)};
  return fixed;
}

std::vector<std::string> arguments(const Question& question, const std::filesystem::path& prompt_file) {
  std::vector<std::string> out{"--print", "--input-format", "stream-json", "--output-format", "stream-json", "--verbose"};
  auto add = [&out](std::vector<std::string> more) {
    for (auto& m : more) out.push_back(std::move(m));
  };
  // The order matters to whoever compares the whole list; the schema is written by the same
  // compact() that ask() measures, so the size checked is the size passed.
  add(conversation::model_args(question.model, question.effort));
  add(conversation::tool_args(question.folders, question.tools, false));
  add({"--strict-mcp-config", "--setting-sources", "", "--no-session-persistence", "--system-prompt-file",
       path_text(prompt_file), "--json-schema", compact(question.schema)});
  return out;
}

json read_line(std::string_view line) {
  auto value = json::parse(line, nullptr, false);
  if (value.is_discarded()) return json(std::string(line));
  return value;
}

Ran<json> answer(const std::vector<json>& messages) {
  // Searched from the back, so the last result decides even when an earlier one held a good
  // answer. Lines that are not objects, such as plain text kept as a JSON string, are passed over.
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    const json& message = *it;
    if (!message.is_object()) continue;
    auto type = message.find("type");
    if (type == message.end() || *type != "result") continue;
    // The line is named beside the reason, so that a transcript shows what could not be read.
    auto is_error = message.find("is_error");
    if (is_error == message.end()) return unreadable("its result has no is_error: " + compact(message));
    if (!is_error->is_boolean()) return unreadable("its result's is_error is not true or false: " + compact(message));
    auto result = message.find("result");
    if (result != message.end() && !result->is_null() && !result->is_string())
      return unreadable("its result's result is not a text: " + compact(message));
    // Checked before the structured output, so a result marked as an error fails even if it
    // carries an answer.
    if (is_error->get<bool>()) {
      bool said = result != message.end() && result->is_string();
      return run_failure<json>(RunError::Failed{said ? result->get<std::string>() : "no reason given"});
    }
    auto output = message.find("structured_output");
    if (output == message.end() || output->is_null()) return unreadable("it answered in text, not the JSON asked for");
    return *output;
  }
  return unreadable("it ended without a result");
}

awaitable<Asked> ask(const Question& question) {
  // The error here only fills the field until one of the paths below replaces it.
  Asked asked{{}, run_failure<json>(RunError::NotInstalled{})};
  if (auto refused = schema_too_long(compact(question.schema))) {
    asked.answer = run_failure<json>(std::move(*refused));
    co_return asked;
  }
  auto written = co_await write_prompt_file(question.system);
  if (!written) {
    asked.answer = run_failure<json>(RunError::Start{written.error().message});
    co_return asked;
  }
  // Removed when it goes out of scope, however the run ends.
  const PromptFile prompt_file = std::move(written).value();
  asked.answer = co_await run_program(question, prompt_file.path(), asked.messages);
  co_return asked;
}

}  // namespace quorvel::agent::question
