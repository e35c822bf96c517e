#pragma once
// The change listener: keeps one websocket open to the organisation's change stream while a member is
// signed in with an organisation chosen, announces the topics the server names, and carries the live
// hub's messages both ways. Started once at setup; it never ends on its own.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/live.hpp"
#include "core/topics.hpp"
#include "storage/logs.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
class LiveHub;
}  // namespace quorvel

namespace quorvel::cloud::changes {

// The listener's waits, in one place so that tests can shorten them.
struct Timing {
  // Retry waits are 1, 2, 4 … of these, at most longest_retry_s; the log counts them as seconds.
  std::chrono::milliseconds retry_second{std::chrono::seconds(1)};
  long longest_retry_s = 60;
  std::chrono::milliseconds no_session{std::chrono::seconds(5)};  // looking again for a session
  std::chrono::milliseconds session_check{std::chrono::seconds(5)};
  std::chrono::milliseconds ping{std::chrono::seconds(30)};
  std::chrono::milliseconds silence{std::chrono::seconds(75)};  // longer than this without a frame ends it
  std::chrono::milliseconds handshake{std::chrono::seconds(20)};
  // A peer that stopped reading must not keep a session change waiting on its close frame.
  std::chrono::milliseconds close{std::chrono::seconds(3)};
};
Timing& timing();

// Called with the topics the server named; never waits on the network.
using Notify = std::function<void(std::span<const quorvel::core::Topic>)>;
using LogSink = std::function<void(logs::Level, std::string_view event, std::string_view message,
                                   const nlohmann::ordered_json& context)>;

// What a text frame from the server means.
struct Changed {
  std::vector<quorvel::core::Topic> topics;
};
struct Live {
  quorvel::core::live::Told told;
};
struct Ignored {};
using Frame = std::variant<Changed, Live, Ignored>;
Frame read_frame(std::string_view text);

// The listener's loop. log defaults to the event log.
awaitable<void> listen(std::shared_ptr<Cloud> cloud, std::shared_ptr<LiveHub> hub, Notify notify, LogSink log = {});

// Starts listen as one task of its own.
void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<LiveHub> hub, Notify notify);

}  // namespace quorvel::cloud::changes
