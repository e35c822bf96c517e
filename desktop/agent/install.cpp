/*
 * Asks the installed engine program about itself by running it briefly and reading what it prints.
 * claude_code finds the program, then awaits run_quietly twice in turn, and each answer fills its
 * own field, so one failed run does not spoil the other.
 */
#include "agent/install.hpp"

#include "agent/claude.hpp"
#include "agent/run.hpp"
#include "base/paths.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::agent::install {

namespace {

constexpr std::string_view docs_site = "https://code.claude.com";

}  // namespace

// Both parameters are taken by value because the coroutine outlives its first suspension and must
// own what it uses.
awaitable<std::optional<std::string>> run_quietly(std::filesystem::path program, std::vector<std::string> args) {
  auto limit = quiet_run_limit();
  // All three limits get the same duration.
  Invocation invocation{std::move(args), {}, paths::temp_folder(), RunLimits{limit, limit, limit}};
  auto started = co_await conversation::start_program(std::move(program), invocation);
  if (!started) co_return std::nullopt;
  std::string output;
  RunWatch watch;
  // Captures output by reference, which holds because output lives in this coroutine's frame until
  // the reading has ended.
  std::function<void(std::string, std::chrono::nanoseconds)> take = [&output](std::string line,
                                                                               std::chrono::nanoseconds) {
    output += line;
    output += '\n';
  };
  auto ended = co_await conversation::read_within_limits(*started, invocation.limits, watch, take);
  // A bad ending discards even output already collected.
  if (!ended || ended->signalled || ended->status != 0) co_return std::nullopt;
  co_return output;
}

awaitable<quorvel::core::agent::ClaudeCode> claude_code() {
  quorvel::core::agent::ClaudeCode answer;
  auto program = find_claude();
  if (!program) co_return answer;

  std::vector<std::string> version_args{"--version"};
  auto version = co_await run_quietly(*program, version_args);
  if (version) {
    auto trimmed = quorvel::core::trim(*version);
    if (!trimmed.empty()) answer.version = std::string(trimmed);
  }

  std::vector<std::string> status_args{"auth", "status", "--json"};
  auto status = co_await run_quietly(*program, status_args);
  if (status) {
    auto read = quorvel::core::json::read<quorvel::core::agent::AuthStatus>(*status);
    // Output that cannot be read counts as not signed in.
    answer.signed_in = read.ok() && read->logged_in;
  }
  co_return answer;
}

std::string guide_address(quorvel::core::agent::Guide guide) {
  using quorvel::core::agent::Guide;
  return std::string(docs_site) + (guide == Guide::install ? "/docs/en/setup" : "/docs/en/terminal-guide");
}

}  // namespace quorvel::agent::install
