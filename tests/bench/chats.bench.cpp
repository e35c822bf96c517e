/*
 * Compares two ways of turning one large chat answer into output text: a typed read followed by a
 * typed write, and a plain JSON parse followed by a dump. Both benchmarks take the same input from
 * shown_text(), which builds it on first use and keeps it for the rest of the process. They also
 * report throughput over that same input size, so their rates can be set side by side to see what
 * the typed path costs.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/chats.hpp"
#include "core/json/codec.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::chats;
using quorvel::core::messages::IdeaSnapshot;
using quorvel::core::messages::PublicationSnapshot;
using quorvel::core::messages::Snapshot;

// A chat of 2,000 messages as the server answers it: the member's messages with images, files and
// attachments of every shape, the agent's answers, and tool calls with their input and output.
const std::string& shown_text() {
  // Both benchmarks call this before their timed loops, so building the messages is never part of
  // a measurement.
  static const std::string text = [] {
    Shown shown;
    shown.chat = {"chat-1", "Which leads should I follow up this week?", 1791000000000, 1792000000000};
    shown.session = Session{"5b1c7e0e-session", "device-1"};
    shown.messages.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
      Message m;
      m.id = "msg-" + std::to_string(i);
      m.chat_id = shown.chat.id;
      m.created_at = 1791000000000 + i * 1000;
      // The remainder picks the shape, giving 500 messages of each: message 5 has remainder 1 and
      // becomes a tool call, message 7 has remainder 3 and becomes a compaction.
      switch (i % 4) {
        case 0:
          m.role = Role::user;
          m.text = "Here is what I'd like you to look at, with the deck and the draft attached: number " +
                   std::to_string(i);
          m.images = {{"img-" + std::to_string(i), "image/png"}};
          m.files = {{"file-" + std::to_string(i), "Q3 deck.pdf", "application/pdf", 482113}};
          m.attachments.emplace_back(IdeaSnapshot{"idea-" + std::to_string(i), "# Why we hire slowly\nEvery hire changes the team.",
                                                  {"Hiring", "Culture"}, m.created_at});
          m.attachments.emplace_back(PublicationSnapshot{"pub-" + std::to_string(i), quorvel::core::publications::Status::draft,
                                                         "Hiring is a team sport.", {"linkedin-1"}, std::nullopt,
                                                         std::nullopt, {"team.png"}, {"Hiring"}, m.created_at});
          m.attachments.push_back(Attachment::of(
              AttachmentKind::strategy,
              Snapshot{"voice.tone", "Voice › Tone", json::Value{{"tone", {"warm", "plain"}}, {"avoid", "jargon"}},
                       m.created_at}));
          break;
        case 1:
          m.role = Role::tool;
          m.text = "list_proposals";
          // The nested braces make an array, so this is {"status":["written"],"limit":20}.
          m.tool_input = json::Value{{"status", {"written"}}, {"limit", 20}};
          m.tool_status = ToolStatus::done;
          m.tool_output = R"({"proposals":[{"id":"p1","status":"written"},{"id":"p2","status":"written"}]})";
          m.proposal_id = "p1";
          break;
        case 2:
          m.role = Role::claude;
          // A long ASCII run followed by a multi-byte dash, so the strings are not ASCII alone.
          m.text = std::string(400, 'x') + " — three leads stand out this week, each with a recent post.";
          break;
        default:
          m.role = Role::compaction;
          m.text = "Summary of the chat so far.";
          m.compacted = Compacted{26666, 6760};
      }
      shown.messages.push_back(std::move(m));
    }
    return json::write_text(shown);
  }();
  return text;
}

// Reads the server's answer strictly and writes the page's view of it.
void shown_to_chat_view(benchmark::State& state) {
  const auto& text = shown_text();
  for (auto _ : state) {
    // Read anew on every pass, because the next line moves the chat and messages out of it.
    auto shown = json::read<Shown>(text).value();
    // The session is left behind here, so the text written is not the text read.
    ChatView view{std::move(shown.chat), std::move(shown.messages), false};
    auto out = json::write_text(view);
    benchmark::DoNotOptimize(out);
  }
  // Counts input bytes only, not the bytes written; the baseline does the same.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(shown_to_chat_view)->Unit(benchmark::kMillisecond);

// The baseline: parsing the same text into an ordered_json value and dumping it, with no checks.
void shown_parse_and_dump_baseline(benchmark::State& state) {
  const auto& text = shown_text();
  for (auto _ : state) {
    // Builds the whole tree without the typed structs, so the session stays in the dumped text.
    auto value = json::Value::parse(text);
    auto out = value.dump();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(shown_parse_and_dump_baseline)->Unit(benchmark::kMillisecond);

}  // namespace
