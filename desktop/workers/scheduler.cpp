#include "workers/scheduler.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "transport/cloud.hpp"
#include "core/runs.hpp"
#include "monitor/run.hpp"
#include "remote/runs.hpp"
#include "remote/settings.hpp"
#include "runtime/runtime.hpp"
#include "schedule/local_time.hpp"
#include "workers/monitor.hpp"
#include "workers/run_marker.hpp"

namespace quorvel::scheduler {

namespace {

using namespace std::chrono_literals;

constexpr auto morning = 8h;
constexpr auto afternoon = 13h;
constexpr std::uint32_t runs_read = 20;
constexpr std::int64_t retry_after_ms = 900'000;
constexpr std::size_t tries = 3;

std::int64_t now_ms(const Clock& clock) {
  if (clock.now_ms) return clock.now_ms();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  return ms.count() < 0 ? 0 : ms.count();
}

void remove_marker(const std::filesystem::path& marker) {
  std::error_code ignored;
  std::filesystem::remove(marker, ignored);
}

// R1 to R6: a run this computer left open is finished on the server, or found gone; until then the
// marker stays and the next tick tries again.
awaitable<void> clear_left_over(Scheduler& s) {
  auto permit = s.monitor->one_run.try_acquire();
  if (!permit) {
    // A run of this application is going on: nothing of an earlier one is left over.
    s.cleared = true;
    co_return;
  }
  const auto& marker = s.monitor->run_folder;
  auto id = monitor::read_run_marker(marker);
  if (!id) {
    s.cleared = true;
    co_return;
  }
  auto scope = s.monitor->cloud->scope();
  if (!scope) co_return;
  auto finishing = remote::collection::finish_run(*scope, *id);
  auto finished = co_await std::move(finishing);
  if (finished) {
    remove_marker(marker);
    s.cleared = true;
    co_return;
  }
  auto reading = remote::collection::run(*scope, *id);
  auto read = co_await std::move(reading);
  if (read && !read.value()) {
    remove_marker(marker);
    s.cleared = true;
  }
}

}  // namespace

Timing& timing() {
  static Timing t;
  return t;
}

const date::time_zone* zone_of(const Clock& clock) { return clock.zone ? clock.zone : schedule::local_zone(); }

// The UTC time plus the zone's offset at it.
std::optional<date::local_seconds> local_now(const Clock& clock) {
  const auto* zone = zone_of(clock);
  if (!zone) return std::nullopt;
  try {
    return zone->to_local(date::floor<std::chrono::seconds>(date::sys_time<std::chrono::milliseconds>(
        std::chrono::milliseconds(now_ms(clock)))));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Slot next_slot(date::local_seconds now) {
  const auto today = date::floor<date::days>(now);
  const auto time = now - today;
  if (time < morning) return today + morning;
  if (time < afternoon) return today + afternoon;
  return today + date::days(1) + morning;
}

std::vector<std::string> slot_times() {
  return {date::format("%H:%M", std::chrono::duration_cast<std::chrono::minutes>(morning)),
          date::format("%H:%M", std::chrono::duration_cast<std::chrono::minutes>(afternoon))};
}

Slot latest_slot(date::local_seconds now) {
  const auto today = date::floor<date::days>(now);
  const auto time = now - today;
  if (time >= afternoon) return today + afternoon;
  if (time >= morning) return today + morning;
  return today - date::days(1) + afternoon;
}

std::string slot_text(Slot slot) { return date::format("%Y-%m-%dT%H:%M", date::floor<std::chrono::minutes>(slot)); }

SlotState slot_state(const std::string& slot, const std::vector<quorvel::core::runs::Run>& latest, std::int64_t now_ms) {
  const quorvel::core::runs::Run* earliest = nullptr;
  std::size_t failed = 0;
  for (const auto& run : latest) {
    if (run.slot != slot) continue;
    if (run.status != quorvel::core::runs::Status::failed) return SlotState::handled;
    ++failed;
    earliest = &run;  // latest first: the last one kept started first
  }
  if (failed >= tries) return SlotState::given_up;
  if (earliest && now_ms - earliest->started_at < retry_after_ms) return SlotState::waiting;
  return SlotState::due;
}

awaitable<void> tick(Scheduler& s) {
  if (!s.cloud->signed_in() || s.cloud->moving()) co_return;
  if (!s.cleared) co_await clear_left_over(s);

  auto now = local_now(s.clock);
  if (!now) co_return;
  const Slot slot = latest_slot(*now);
  auto scope = s.cloud->scope();
  if (!scope) co_return;
  auto slot_ms = schedule::local_to_ms(schedule::LocalTime(slot), zone_of(s.clock));
  if (!slot_ms) co_return;

  auto reading = remote::settings::org_settings(*scope);
  auto settings = co_await std::move(reading);
  if (!settings) co_return;
  // Automatic runs cover the slots from the moment they were turned on, that moment included.
  const auto since = settings.value().auto_run_since;
  if (!since || *slot_ms < *since) co_return;

  const std::string text = slot_text(slot);
  auto listing = remote::collection::runs(*scope, std::nullopt, runs_read);
  auto page = co_await std::move(listing);
  if (!page) co_return;
  if (slot_state(text, page.value().runs, now_ms(s.clock)) != SlotState::due) co_return;

  std::optional<std::string> slot_arg = text;
  auto running = monitor::run(s.monitor, std::move(slot_arg));
  (void)co_await std::move(running);
}

awaitable<void> run(std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor, Clock clock) {
  Scheduler s{std::move(cloud), std::move(monitor), std::move(clock)};
  asio::steady_timer timer(co_await asio::this_coro::executor);
  const auto period = timing().tick;
  const auto first = std::chrono::steady_clock::now();
  auto next = first;
  for (;;) {
    timer.expires_at(next);
    auto [ec] = co_await timer.async_wait(use_tuple);
    if (ec == asio::error::operation_aborted) co_return;
    // The next tick is the first point of the grid after this one fired; a tick that falls due
    // while this one goes on comes at once when it ends, and only once.
    const auto fired = std::chrono::steady_clock::now();
    next = first + period * ((fired - first) / period + 1);
    co_await tick(s);
  }
}

void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor) {
  runtime::spawn(ex, [cloud, monitor]() -> awaitable<void> { co_await run(cloud, monitor); }, "scheduler");
}

}  // namespace quorvel::scheduler
