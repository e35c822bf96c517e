// The run commands beside the run queries: starting a run at once and ending one on the server.

#include "state/runs.hpp"

#include "transport/cloud.hpp"
#include "core/runs.hpp"
#include "monitor/run.hpp"
#include "remote/runs.hpp"
#include "runtime/runtime.hpp"
#include "state/shared.hpp"
#include "workers/monitor.hpp"

namespace quorvel::state {

namespace {

using quorvel::core::Result;
using quorvel::core::Topic;

// What keeps a run from starting, in the order run_now checks it.
constexpr const char* busy = "a run is already in progress";
constexpr const char* no_token = "add your Apify API token in Settings first";
constexpr const char* no_leads = "add a lead to monitor first";

}  // namespace

Task<void> Runs::run_now() {
  const auto monitor = shared_.monitor;
  if (!monitor) co_return quorvel::core::fail(busy);
  // Tried and given back at once: the run takes the permit itself.
  if (!monitor->one_run.try_acquire()) co_return quorvel::core::fail(busy);
  QV_CO_TRY(auto scope, shared_.scope());
  auto loading = monitor::load_setup(scope);
  auto setup = co_await std::move(loading);
  if (auto* skip = std::get_if<monitor::Skip>(&setup)) {
    switch (skip->kind) {
      case monitor::Skip::Kind::no_token: co_return quorvel::core::fail(no_token);
      case monitor::Skip::Kind::no_leads: co_return quorvel::core::fail(no_leads);
      default: co_return quorvel::core::fail(skip->sentence);
    }
  }
  // The run's outcome is dropped: a Skip met after all (a scheduled run took the permit meanwhile,
  // the server refused to open it) shows nothing.
  runtime::spawn(
      shared_.executor,
      [monitor]() -> awaitable<void> {
        auto running = monitor::run(monitor, std::nullopt);
        (void)co_await std::move(running);
      },
      "run");
  co_return Result<void>();
}

Task<quorvel::core::runs::Run> Runs::end_run(std::string run_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto finished, co_await remote::collection::finish_run(scope, run_id));
  if (auto* conflict = std::get_if<remote::Conflict>(&finished)) co_return quorvel::core::fail(conflict->message);
  shared_.announce({Topic::runs});
  co_return std::get<quorvel::core::runs::Run>(std::move(finished));
}

}  // namespace quorvel::state
