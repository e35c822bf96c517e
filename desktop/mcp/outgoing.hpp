#pragma once
// The answers of one MCP session as the lines that carry them: an answer object's text, a tool's
// result sent where it was written, the tools' listing sent where it lies, and what each waiting line
// costs while it waits; a batch's answers joined into one array.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/held.hpp"
#include "mcp/tool.hpp"

namespace quorvel::mcp {

// A line waiting to be sent, in up to four runs: its own text, then a tool's result written as text
// (which is sent where it was written rather than copied into the line), then text the process keeps
// for as long as it runs (the listing, which is sent where it lies rather than copied into each
// answer), then its own end. Once part of it is on the socket, what is left is sent from where that
// ends.
struct Outgoing {
  std::string head;
  std::string body = {};
  std::string_view kept = {};
  std::string tail = {};
  std::size_t sent = 0;

  std::size_t size() const { return head.size() + body.size() + kept.size() + tail.size(); }
  std::size_t left() const { return size() - sent; }

  // The runs not sent yet, handed to add(data, size) in order.
  template <class Add>
  void unsent(Add add) const {
    std::size_t skip = sent;
    for (std::string_view run : {std::string_view(head), std::string_view(body), kept, std::string_view(tail)}) {
      if (skip >= run.size()) {
        skip -= run.size();
        continue;
      }
      add(run.data() + skip, run.size() - skip);
      skip = 0;
    }
  }
};

// The answer's text up to its result, with room for `more` bytes after it.
std::string result_head(const json::Value& id, std::size_t more);

// What a waiting line costs: a short answer costs several times its bytes. The kept text counts at its
// bytes, which a client that asks for it again and again makes wait all the same.
std::size_t cost_of(const Outgoing& line);

// What a waiting line costs the process: the kept text, which the process holds anyway, is counted
// once for all connections.
std::size_t memory_of(const Outgoing& line);

// The most pieces one write hands the socket (what the system takes in one call).
inline constexpr std::size_t most_buffers = 64;

// One answer object's text, without the line feed that ends a line. A result is written where it
// lies rather than copied into the message first: a page of a hundred records would be copied whole.
std::string text_of(const json::Value& id, const CallResult& outcome);

// The same with the line feed.
std::string line_of(const json::Value& id, const CallResult& outcome);

// The answer object of text_of, with a result written as text within the limit kept where it was
// written, between the answer's head and its end: a page of a hundred records is not copied into it.
Outgoing answer_of(const json::Value& id, CallResult outcome);

// The same as a line of its own.
Outgoing outgoing_of(const json::Value& id, CallResult outcome);

// The answers of one batch, sent as one array once each of its messages has reported; a batch that
// answers nothing sends nothing. Each answer counts among what its session holds from when it is made,
// as an answer still being made until the batch is whole. Answers that together pass the line limit
// are let go as they come, and the batch answers one error instead, its memory given back.
class Batch {
 public:
  Batch(std::size_t size, Holder& holder, std::function<void(std::vector<Outgoing>)> send)
      : answers_(size), left_(size), holder_(holder), send_(std::move(send)) {}
  // A batch let go unanswered (its connection closed) lets go of what it counted and took.
  ~Batch() {
    Holders::all().take_making(holder_, counted_);
    Holders::all().unreserve(held_room_);
  }

  void report(std::size_t at, std::optional<Outgoing> answer);
  // Its answers passed the line limit: what is not made yet need not be.
  bool overflowed();

  // The room among all sessions' that its answers are expected to take, each call adding its own,
  // and no more than one answer may carry: the batch takes it before its first call starts and gives
  // it back as its answers come to count instead, the rest once it ends.
  void expect(std::size_t room);
  std::size_t room();
  bool roomed();
  void took_room(std::size_t room);

  static std::string too_large_batch();

 private:
  // An answer's written result this long is sent where it lies rather than copied into the array.
  static constexpr std::size_t copied_below = std::size_t(4) << 10;

  // The array's line, in runs: short answers joined, and a long result or a kept text between them
  // sent where it lies. Under lock_.
  std::vector<Outgoing> joined();

  std::mutex lock_;
  std::vector<std::optional<Outgoing>> answers_;
  std::size_t left_;
  std::size_t bytes_ = 0;
  bool overflowed_ = false;
  std::size_t counted_ = 0;  // what the answers kept here count among the session's holding
  std::size_t room_ = 0;       // the room its answers are expected to take
  std::size_t held_room_ = 0;  // of the room it took, what it has not given back
  bool roomed_ = false;
  Holder& holder_;
  std::function<void(std::vector<Outgoing>)> send_;
};

}  // namespace quorvel::mcp
