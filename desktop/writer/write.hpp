#pragma once
// The writing of one leased proposal: the gathering, the system prompt, the question and the
// answer's schema, at most two runs of the engine with each answer checked, and the answer or the
// failure reported to the server with the transcript of what Claude was given and did.

#include <chrono>
#include <string>

#include "agent/run.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "writer/state.hpp"

namespace quorvel {
namespace cloud {
struct Scope;
}
}  // namespace quorvel

namespace quorvel::writer {

// Why a write ended without an accepted answer. The first three are reported to the server with
// their sentence; a message is only the lease loop's to see.
struct WriteError {
  enum class Kind {
    engine,     // the engine's run failed; its own sentence
    refused,    // both answers were refused; the second reason
    knowledge,  // the member's knowledge could not be read
    message,    // the gathering or the report failed: nothing was reported
  };
  Kind kind = Kind::message;
  std::string sentence;

  static WriteError engine(std::string run_error) { return {Kind::engine, std::move(run_error)}; }
  static WriteError refused(const std::string& reason) { return {Kind::refused, "The suggestions were refused: " + reason}; }
  static WriteError knowledge(const std::string& error) {
    return {Kind::knowledge, "What you keep about yourself: " + error};
  }
  static WriteError message(std::string text) { return {Kind::message, std::move(text)}; }
};

// The most pictures that go with a question.
inline constexpr std::size_t most_pictures = 6;

// A run's limits: 5 minutes quiet, 15 with a tool call open, 15 in all. Tests shorten them here.
agent::RunLimits& question_limits();

// Ends well when the server took the answer or the failure report, or answered it with a conflict.
// Abandoning it at any wait sends nothing more.
awaitable<core::Result<void, WriteError>> write_proposal(cloud::Scope scope, knowledge::Store& knowledge,
                                                         skills::Store& skills, Leased leased);

}  // namespace quorvel::writer
