#pragma once
// The live hub: carries the live collaboration of members who have the same item open. The page's
// messages wait in an outgoing queue for the change listener to send; the server's come back through
// the listener and reach the page as the events `monitor-live`, `monitor-presence` and
// `monitor-live-reset`. The hub keeps the list of who has what open, as the server last sent it.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/live.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel {

namespace live {

struct PresenceEvent {
  std::vector<quorvel::core::live::Presence> members;
};
struct ToldEvent {
  quorvel::core::live::Told told;  // never of type presence
};
struct ResetEvent {};
using LiveEvent = std::variant<PresenceEvent, ToldEvent, ResetEvent>;

// Hands one event to the page; reports nothing back.
using Emitter = std::function<void(const LiveEvent&)>;

// The window event and its payload for one live event.
std::string_view event_name(const LiveEvent& event);
nlohmann::ordered_json event_payload(const LiveEvent& event);

inline constexpr std::string_view queue_closed = "The app's connection to the org has stopped.";

}  // namespace live

class LiveHub {
 public:
  LiveHub(const asio::any_io_executor& ex, live::Emitter emitter);

  // Queues one text for the server; fails only when the queue is closed. Never waits.
  quorvel::core::Result<void> say(std::string text);
  // The page's message as the listener sends it.
  quorvel::core::Result<void> say(const quorvel::core::live::Said& said);

  // Replaces the presence list, then emits it.
  void set_presence(std::vector<quorvel::core::live::Presence> members);
  std::vector<quorvel::core::live::Presence> presences() const;
  void emit(const live::LiveEvent& event) const;

  // The receiving end, for the change listener: held for the life of one connection.
  awaitable<runtime::AsyncMutex::Guard> lock_outgoing() { return receiver_lock_.lock(); }
  // Every text queued now, without waiting.
  std::vector<std::string> take_all();
  // The next queued text, or none when nothing is queued.
  std::optional<std::string> try_take();
  bool closed() const;
  // Waits until something may have been queued, or the queue closed.
  awaitable<void> wait_queued() { return queued_.wait(); }

  // Nothing can be queued after this; the listener ends its connection.
  void close();

 private:
  live::Emitter emitter_;
  mutable std::mutex queue_lock_;
  std::deque<std::string> queue_;
  bool closed_ = false;
  runtime::WakeSignal queued_;
  runtime::AsyncMutex receiver_lock_;
  mutable std::mutex presence_lock_;
  std::vector<quorvel::core::live::Presence> presences_;
};

}  // namespace quorvel
