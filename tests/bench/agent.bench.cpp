/*
 * Times three ways of reading one recorded conversation: the run watch followed by the event
 * parser, the event parser alone, and the JSON library alone. The lines are built once, on first
 * use, and shared by all three, so their figures are for the same bytes. Each benchmark takes the
 * lines before its loop, which keeps their construction out of the timing, and reports throughput
 * from their total size.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "agent/conversation.hpp"

namespace {

namespace conversation = quorvel::agent::conversation;

// 100,000 lines as a long answer writes them: mostly partial-message deltas, with assistant lines
// calling tools, user lines carrying their results, and one result at the end.
const std::vector<std::string>& recorded_lines() {
  // A function-local static is built on the first call and lives until the process ends, so the
  // reference handed out stays valid.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    out.reserve(100'000);
    // A full round adds 18 lines: 16 deltas, a call and its result. After 5,555 rounds there are
    // 99,990 lines; the next adds 9 deltas and still its whole pair, so no call goes unanswered,
    // and the closing result makes 100,002.
    for (int i = 0; out.size() < 99'999; ++i) {
      // The tool_use and the tool_result of a round share this id, and no other round has it. The
      // check for calls left pending depends on that pairing.
      const std::string id = "toolu_01" + std::to_string(i);
      for (int d = 0; d < 16 && out.size() < 99'999; ++d)
        out.push_back(
            R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta",)"
            R"("text":"The draft leans on the hiring post and keeps its tone "}},"session_id":"7d0f5c2e-1b1a-4c1e-9a3f-2f1e8d6c5b4a","parent_tool_use_id":null,"uuid":"e1"})");
      out.push_back(R"({"type":"assistant","message":{"id":"msg_01","type":"message","role":"assistant",)"
                    R"("model":"claude-sonnet-5-5","content":[{"type":"text","text":"Let me look at the ideas."},)"
                    R"({"type":"tool_use","id":")" +
                    id +
                    R"(","name":"mcp__quorvel__list_ideas","input":{"search":"hiring","limit":20}}],)"
                    R"("stop_reason":null,"usage":{"input_tokens":3,"output_tokens":120}},"session_id":"s"})");
      out.push_back(R"({"type":"user","message":{"role":"user","content":[{"tool_use_id":")" + id +
                    R"(","type":"tool_result","content":[{"type":"text","text":"{\"ideas\":[{\"id\":\"i1\",)"
                    R"(\"body\":\"Why we hire slowly\",\"tags\":[]},{\"id\":\"i2\",\"body\":\"Onboarding in a week\",)"
                    R"(\"tags\":[]}],\"next\":null}"}]}]},"session_id":"s"})");
    }
    out.push_back(R"({"type":"result","subtype":"success","is_error":false,"duration_ms":81234,"num_turns":12,)"
                  R"("result":"Here is the draft.","session_id":"s","total_cost_usd":0.41})");
    return out;
  }();
  return lines;
}

std::size_t total_bytes() {
  std::size_t bytes = 0;
  for (const auto& line : recorded_lines()) bytes += line.size();
  return bytes;
}

// What a run does with every line: take_line for the limits, then parse_line for its events.
void take_and_parse_recorded_lines(benchmark::State& state) {
  const auto& lines = recorded_lines();
  for (auto _ : state) {
    // A new watch for each pass, so nothing pending or counted carries over from the one before.
    quorvel::agent::RunWatch watch;
    std::size_t events = 0;
    // Time is simulated at one microsecond a line, about 0.1 s for the whole recording, so no
    // clock is read inside the loop.
    auto at = std::chrono::nanoseconds(0);
    for (const auto& line : lines) {
      at += std::chrono::microseconds(1);
      conversation::take_line(watch, line, at);
      auto parsed = conversation::parse_line(line);
      if (parsed) events += parsed->size();
    }
    // Using the sum keeps the compiler from dropping the parsing as work without effect.
    benchmark::DoNotOptimize(events);
    if (!watch.pending.empty()) state.SkipWithError("a tool call was left in flight");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(take_and_parse_recorded_lines)->Unit(benchmark::kMillisecond);

// What the chat run itself does with every line: one parse_line, whose events also update the watch.
void parse_recorded_lines_once(benchmark::State& state) {
  const auto& lines = recorded_lines();
  for (auto _ : state) {
    std::size_t events = 0;
    for (const auto& line : lines) {
      auto parsed = conversation::parse_line(line);
      if (parsed) events += parsed->size();
    }
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(parse_recorded_lines_once)->Unit(benchmark::kMillisecond);

// The baseline: the library's parser alone, once per line.
void json_parse_recorded_lines_baseline(benchmark::State& state) {
  const auto& lines = recorded_lines();
  for (auto _ : state) {
    std::size_t objects = 0;
    // With exceptions turned off, text that fails to parse gives a discarded value; is_object() is
    // then false and adds 0.
    for (const auto& line : lines) objects += nlohmann::json::parse(line, nullptr, false).is_object();
    benchmark::DoNotOptimize(objects);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total_bytes()));
}
BENCHMARK(json_parse_recorded_lines_baseline)->Unit(benchmark::kMillisecond);

}  // namespace
