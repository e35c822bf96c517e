#include "workers/scheduler.hpp"

#include <optional>
#include <utility>

#include "core/runs.hpp"
#include "runtime/runtime.hpp"

namespace quorvel::scheduler {

namespace {

using namespace std::chrono_literals;

constexpr auto morning = 8h;
constexpr auto afternoon = 13h;
constexpr std::int64_t retry_after_ms = 900'000;
constexpr std::size_t tries = 3;

}  // namespace

Timing& timing() {
  static Timing t;
  return t;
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

awaitable<void> run(std::shared_ptr<Cloud>, std::shared_ptr<Monitor>, Clock) { co_return; }

void start(const asio::any_io_executor& ex, std::shared_ptr<Cloud> cloud, std::shared_ptr<Monitor> monitor) {
  runtime::spawn(ex, [cloud, monitor]() -> awaitable<void> { co_await run(cloud, monitor); }, "scheduler");
}

}  // namespace quorvel::scheduler
