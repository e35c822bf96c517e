#include "mcp/outgoing.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "mcp/session.hpp"

namespace quorvel::mcp {

namespace {

using Json = json::Value;

Json error_body(int code, std::string message) { return Json{{"code", code}, {"message", std::move(message)}}; }

// The same bytes as text_of(id, result) for a result already written as text, and room for the
// line feed that ends its line.
std::string text_with_result(const Json& id, std::string_view result) {
  std::string text = result_head(id, result.size() + 2);
  text += result;
  text += '}';
  return text;
}

// What a string's text costs on the heap beside its bytes: the allocator's header and rounding.
std::size_t heap_cost(const std::string& text) {
  if (text.capacity() < sizeof(std::string)) return 0;  // held in the string itself
  return std::max<std::size_t>(32, (text.capacity() + 1 + 8 + 15) / 16 * 16);
}

std::string text_within_limit(const Json& id, std::string_view result) {
  if (result.size() <= longest_message) return text_with_result(id, result);
  return text_with_result(id, *json::written_error(too_large_answer()).text());
}

}  // namespace

// The head is written by hand: an object built and dumped for two members cost a small call as much
// as its own answer.
std::string result_head(const Json& id, std::size_t more) {
  constexpr std::string_view head = "{\"jsonrpc\":\"2.0\",\"id\":";
  constexpr std::string_view between = ",\"result\":";
  json::TextWriter id_text(json::Style::compact);
  id_text.value(id);  // a number, or a string that read as UTF-8
  const std::string written_id = id_text.take();
  std::string text;
  text.reserve(head.size() + written_id.size() + between.size() + more);
  text += head;
  text += written_id;
  text += between;
  return text;
}

std::size_t cost_of(const Outgoing& line) {
  return sizeof(Outgoing) + heap_cost(line.head) + heap_cost(line.body) + line.kept.size() + heap_cost(line.tail);
}

std::size_t memory_of(const Outgoing& line) { return cost_of(line) - line.kept.size(); }

std::string text_of(const Json& id, const CallResult& outcome) {
  std::optional<std::string> why;
  if (outcome) {
    if (const std::string* written = outcome->text()) return text_within_limit(id, *written);
    // The writer copies each run of plain characters at once, where the library escapes byte by
    // byte; a string that is not UTF-8 is left to the library, which refuses it.
    json::TextWriter writer(json::Style::compact);
    writer.value(*outcome->tree());
    if (!writer.lossy()) return text_within_limit(id, writer.take());
    auto result = json::dump(*outcome->tree());
    if (result) return text_within_limit(id, *result);
    why = "Failed to serialize the answer: " + result.error().message;
  }
  Json message = Json::object();
  message["jsonrpc"] = "2.0";
  message["id"] = id;
  message["error"] = why ? error_body(-32603, std::move(*why)) : error_body(outcome.error().code, outcome.error().message);
  auto text = json::dump(message);
  if (!text) {
    message["error"] = error_body(-32603, "Failed to serialize the answer: " + text.error().message);
    text = json::dump(message);
  }
  return std::move(*text);
}

std::string line_of(const Json& id, const CallResult& outcome) { return text_of(id, outcome) + "\n"; }

Outgoing answer_of(const Json& id, CallResult outcome) {
  if (outcome) {
    if (std::string* written = outcome->text(); written && written->size() <= longest_message)
      return Outgoing{.head = result_head(id, 0), .body = std::move(*written), .tail = "}"};
  }
  return Outgoing{text_of(id, outcome)};
}

Outgoing outgoing_of(const Json& id, CallResult outcome) {
  Outgoing line = answer_of(id, std::move(outcome));
  line.tail += '\n';
  return line;
}

void Batch::report(std::size_t at, std::optional<Outgoing> answer) {
  std::vector<Outgoing> lines;
  {
    std::lock_guard guard(lock_);
    if (answer && !overflowed_) {
      bytes_ += answer->size() + 1;
      overflowed_ = bytes_ > longest_message;
      if (overflowed_) {
        // Memory begins to go back before the answers are let go.
        give_back_memory();
        Holders::all().take_making(holder_, counted_);
        counted_ = 0;
        Holders::all().unreserve(std::exchange(held_room_, 0));
        answers_ = std::vector<std::optional<Outgoing>>(answers_.size());
      }
    }
    if (answer && !overflowed_) {
      Holders::all().count_kept(answer->kept);
      const std::size_t cost = memory_of(*answer);
      Holders::all().add_making(holder_, cost);
      counted_ += cost;
      answers_[at] = std::move(answer);
      // What it took for the answer now counts as the answer.
      const std::size_t given = std::min(cost, held_room_);
      held_room_ -= given;
      Holders::all().unreserve(given);
    }
    if (--left_ > 0) return;
    if (!overflowed_) lines = joined();
  }
  // Once every message has reported, nothing else touches the batch.
  if (overflowed_) {
    send_({Outgoing{line_of(nullptr, quorvel::core::fail(CallError{-32603, too_large_batch()}))}});
    // What its calls made went the moment each was refused; the allocator is told to give it back.
    give_back_memory();
  } else if (!lines.empty()) {
    send_(std::move(lines));
  }
  Holders::all().take_making(holder_, counted_);
  counted_ = 0;
  Holders::all().unreserve(std::exchange(held_room_, 0));
}

bool Batch::overflowed() {
  std::lock_guard guard(lock_);
  return overflowed_;
}

void Batch::expect(std::size_t room) {
  std::lock_guard guard(lock_);
  room_ = std::min(room_ + room, longest_message);
}

std::size_t Batch::room() {
  std::lock_guard guard(lock_);
  return room_;
}

bool Batch::roomed() {
  std::lock_guard guard(lock_);
  return roomed_;
}

void Batch::took_room(std::size_t room) {
  std::lock_guard guard(lock_);
  roomed_ = true;
  held_room_ = room;
}

std::string Batch::too_large_batch() {
  return "the batch's answers passed " + std::to_string(longest_message >> 20) +
         " MiB, more than Quorvel sends in one answer: send its requests in smaller batches";
}

std::vector<Outgoing> Batch::joined() {
  std::vector<Outgoing> lines;
  Outgoing run;
  for (auto& answer : answers_) {
    if (!answer) continue;
    run.head += lines.empty() && run.head.empty() ? "[" : ",";
    run.head += answer->head;
    if (answer->kept.empty() && answer->body.size() < copied_below) {
      run.head += answer->body;
      run.head += answer->tail;
    } else {
      run.body = std::move(answer->body);
      run.kept = answer->kept;
      run.tail = std::move(answer->tail);
      lines.push_back(std::move(run));
      run = Outgoing{};
    }
    answer.reset();
  }
  if (lines.empty() && run.head.empty()) return lines;
  if (run.head.empty()) {
    lines.back().tail += "]\n";
  } else {
    run.head += "]\n";
    lines.push_back(std::move(run));
  }
  return lines;
}

}  // namespace quorvel::mcp
