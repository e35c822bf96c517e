#pragma once
// The proposal writer's task; its shared object is in writer/state.hpp. The task leases proposals from the server one at a
// time and has Claude Code write each; with nothing to lease, or leasing not possible, it waits for a
// wake or five minutes.

#include <chrono>
#include <memory>
#include <span>
#include <string>

#include "runtime/asio.hpp"
#include "writer/state.hpp"

namespace quorvel::writer {

// How long the loop waits when it has nothing to write; in one place so that tests can shorten it.
std::chrono::milliseconds& idle_wait();

// Something new may wait on the server: the next wait ends at once (one wake however many came).
void wake(Writer& writer);
// Stops the write in progress when its proposal is among the ids; otherwise nothing.
void stop_cancelled(Writer& writer, std::span<const std::string> ids);

// The loop: leases, writes, announces `proposals` after each write, waits when there is nothing to
// do. Never returns.
awaitable<void> lease_loop(std::shared_ptr<Writer> writer);
awaitable<void> run(std::shared_ptr<Writer> writer);

// Starts the task on the shared runtime and lets it run for the whole run.
void start(const asio::any_io_executor& ex, std::shared_ptr<Writer> writer);

}  // namespace quorvel::writer
