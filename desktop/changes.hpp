#pragma once
// The change listener: follows the organisation's change stream while signed in, announces the topics
// it names and hands live messages to the relay. Until the stream is part of the build the task ends
// at once.

#include <memory>

#include "runtime/asio.hpp"

namespace quorvel {
class AppState;
class Cloud;
class LiveRelay;
}  // namespace quorvel

namespace quorvel::changes {

awaitable<void> run(std::shared_ptr<Cloud> cloud, std::shared_ptr<AppState> state, std::shared_ptr<LiveRelay> live);
void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<AppState> state,
           std::shared_ptr<LiveRelay> live);

}  // namespace quorvel::changes
