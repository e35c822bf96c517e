#pragma once
// The scheduler: every 60 seconds it works out the latest of the daily local slots 08:00 and 13:00
// that has come and, unless the organisation's run list shows that slot was run (or gave up on it),
// starts the monitor run for it and waits for that run to end. The run list on the server is what
// every member's scheduler shares, so a slot one computer ran is not run again by another. Its first
// ticks also close on the server a run this computer left open when it last quit.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <date/tz.h>

#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
class Monitor;
namespace core::runs {
struct Run;
}
}  // namespace quorvel

namespace quorvel::scheduler {

// The tick's period, in one place so that tests can shorten it.
struct Timing {
  std::chrono::milliseconds tick{std::chrono::seconds(60)};
};
Timing& timing();

// The clocks a tick reads; tests set both.
struct Clock {
  std::function<std::int64_t()> now_ms;   // milliseconds since 1970; the system's when empty
  const date::time_zone* zone = nullptr;  // the zone of local time; the computer's when none
};

// A slot of the schedule: a local date at 08:00 or 13:00.
using Slot = date::local_seconds;

// The latest slot that has come at this local time: yesterday's 13:00 before 08:00, today's 08:00
// until 12:59:59, today's 13:00 from then on. Whole seconds count.
Slot latest_slot(date::local_seconds now);
// The first slot strictly after this local time: today's 08:00 before 08:00, today's 13:00 from 08:00
// until 12:59:59, tomorrow's 08:00 from 13:00 on. Whole seconds count.
Slot next_slot(date::local_seconds now);
// The slots' times of day, "08:00" then "13:00".
std::vector<std::string> slot_times();
// The zone of the clock, and the local time now on it to the whole second; none when the zone has
// no name the tz database knows or the time cannot be shown in it.
const date::time_zone* zone_of(const Clock& clock);
std::optional<date::local_seconds> local_now(const Clock& clock);
// "%Y-%m-%dT%H:%M", the form a scheduled run's `slot` carries and slots are compared by.
std::string slot_text(Slot slot);

// A slot's runs, decided on the first page of the run list (latest first) and that slot's text:
// handled by a run that did not fail, given up after three failed runs, waiting while the earliest of
// one or two failed runs started under 15 minutes ago, else due.
enum class SlotState { due, handled, given_up, waiting };
SlotState slot_state(const std::string& slot, const std::vector<quorvel::core::runs::Run>& latest, std::int64_t now_ms);

// What the task keeps between ticks.
struct Scheduler {
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<Monitor> monitor;
  Clock clock;
  bool cleared = false;  // whether a run this computer left open has been dealt with
};

// One tick: nothing while signed out or moving; the left-over run until it is dealt with; then the
// latest slot's run when it is due, awaited to its end. Never fails: whatever goes wrong ends the tick.
awaitable<void> tick(Scheduler& scheduler);

// Ticks at once and then every Timing::tick; ticks missed while a run goes on are not made up (one
// comes at once, the later ones keep to the grid). Never ends.
awaitable<void> run(std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor, Clock clock = {});
void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor);

}  // namespace quorvel::scheduler
