#pragma once
// The AI engine's installation check: the program's version and whether it is signed in, each from
// one quiet run of it; and the addresses of its documentation's guides.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/agent.hpp"
#include "runtime/asio.hpp"

namespace quorvel::agent::install {

// How long one quiet run may take before it is stopped and counts as nothing; tests shorten it.
inline std::chrono::nanoseconds& quiet_run_limit() {
  static std::chrono::nanoseconds limit{std::chrono::seconds(20)};
  return limit;
}

// Runs the program with the arguments in the temporary folder and answers its standard output, read
// line by line (each line ended by "\n", a "\r" before it dropped); nothing when it could not start,
// ended otherwise than with status 0, printed what is not UTF-8 or outlasted the limit. Its error
// output is dropped.
awaitable<std::optional<std::string>> run_quietly(std::filesystem::path program, std::vector<std::string> args);

// The program's version and sign-in: its "--version", then its "auth status --json", one after the
// other; never fails.
awaitable<quorvel::core::agent::ClaudeCode> claude_code();

// The documentation page of a guide.
std::string guide_address(quorvel::core::agent::Guide guide);

}  // namespace quorvel::agent::install
