/*
 * Gives live events their page names and JSON, and runs the hub's queue and presence list. say
 * appends under queue_lock_ and then notifies; a receiver woken from wait_queued drains with
 * take_all or try_take and asks closed whether to go on. The presence list has a lock of its own,
 * and neither lock is held while the emitter runs.
 */
#include "transport/live.hpp"

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"

namespace quorvel {

namespace live {

namespace {
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
// Spelt out for clang 14, which does not deduce an aggregate's arguments.
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

std::string_view event_name(const LiveEvent& event) {
  return std::visit(Overload{[](const PresenceEvent&) { return std::string_view("monitor-presence"); },
                             [](const ToldEvent&) { return std::string_view("monitor-live"); },
                             [](const ResetEvent&) { return std::string_view("monitor-live-reset"); }},
                    event);
}

nlohmann::ordered_json event_payload(const LiveEvent& event) {
  return std::visit(Overload{[](const PresenceEvent& e) {
                               // Starts as an array, since a default ordered_json would write an
                               // empty list as null instead of [].
                               auto out = nlohmann::ordered_json::array();
                               for (const auto& p : e.members) out.push_back(quorvel::core::json::write(p));
                               return out;
                             },
                             [](const ToldEvent& e) { return quorvel::core::json::write(e.told); },
                             [](const ResetEvent&) { return nlohmann::ordered_json(); }},
                    event);
}

}  // namespace live

LiveHub::LiveHub(const asio::any_io_executor& ex, live::Emitter emitter)
    : emitter_(std::move(emitter)), queued_(ex), receiver_lock_(ex) {}

quorvel::core::Result<void> LiveHub::say(std::string text) {
  {
    // The closed check and the push share one lock, so no text can join the queue once close has
    // set the flag.
    std::lock_guard guard(queue_lock_);
    if (closed_) return quorvel::core::fail(std::string(live::queue_closed));
    queue_.push_back(std::move(text));
  }
  queued_.notify();
  return {};
}

quorvel::core::Result<void> LiveHub::say(const quorvel::core::live::Said& said) {
  return say(quorvel::core::live::said_frame(said));
}

void LiveHub::set_presence(std::vector<quorvel::core::live::Presence> members) {
  {
    std::lock_guard guard(presence_lock_);
    // Copied, because the list itself moves into the event below. The lock ends before the emit,
    // so an emitter may call presences() without deadlocking.
    presences_ = members;
  }
  emit(live::PresenceEvent{std::move(members)});
}

std::vector<quorvel::core::live::Presence> LiveHub::presences() const {
  std::lock_guard guard(presence_lock_);
  return presences_;
}

void LiveHub::emit(const live::LiveEvent& event) const {
  // An empty emitter drops the event; calling an empty std::function would throw.
  if (emitter_) emitter_(event);
}

std::vector<std::string> LiveHub::take_all() {
  std::lock_guard guard(queue_lock_);
  std::vector<std::string> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  // Moving the texts out leaves emptied strings in the deque, so they still have to be cleared.
  queue_.clear();
  return out;
}

std::optional<std::string> LiveHub::try_take() {
  std::lock_guard guard(queue_lock_);
  if (queue_.empty()) return std::nullopt;
  auto text = std::move(queue_.front());
  queue_.pop_front();
  return text;
}

bool LiveHub::closed() const {
  std::lock_guard guard(queue_lock_);
  return closed_;
}

// Texts queued earlier stay and can still be taken. The notify wakes a receiver waiting on an
// empty queue, which would otherwise not see the flag.
void LiveHub::close() {
  {
    std::lock_guard guard(queue_lock_);
    closed_ = true;
  }
  queued_.notify();
}

}  // namespace quorvel
