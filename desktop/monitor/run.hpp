#pragma once
// One monitor run from start to end: it takes the monitor's permit, reads what it needs at once,
// plans, opens the run on the server, checks leads eight at a time within the run budget while a
// heartbeat keeps the run open, and closes it.

#include <chrono>
#include <cstdint>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "transport/cloud.hpp"
#include "core/leads.hpp"
#include "core/scrapes.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class Monitor;
namespace core::runs {
struct Run;
}
}  // namespace quorvel

namespace quorvel::monitor {

// Why a run did not start; no run exists on the server then. The order is the order of the checks.
struct Skip {
  enum class Kind { no_token, no_leads, busy, refused, failed };
  Kind kind;
  std::string sentence;  // the server's or the session's sentence for refused and failed; else empty
};

// The run record as the server last gave it, or why no run started.
using Outcome = std::variant<quorvel::core::runs::Run, Skip>;

// What a run needs before it plans.
struct RunSetup {
  std::string token;                             // the organisation's Apify token
  std::vector<core::leads::Lead> leads;          // every lead, as the server lists them
  std::vector<core::scrapes::Source> sources;    // posts, then comments when the organisation collects them
  std::uint32_t posts_per_lead = 0;
  double budget_usd = 0;
};

// The Apify token, every lead and the organisation's settings, read at once; the first failure ends
// the lot. A missing token is tested before an empty lead list.
awaitable<std::variant<RunSetup, Skip>> load_setup(cloud::Scope scope);

// The slot is the scheduler's local "%Y-%m-%dT%H:%M", none for a run started by hand. Never fails:
// a failure before the run opened is a Skip, one after it is the run's business.
awaitable<Outcome> run(std::shared_ptr<Monitor> monitor, std::optional<std::string> slot);

// The monitor's long waits, in one place so that tests can shorten them.
struct Timing {
  std::chrono::milliseconds lease{std::chrono::seconds(60)};   // the heartbeat's period
  std::chrono::milliseconds notice{std::chrono::seconds(5)};   // the least time between change notices
  std::chrono::milliseconds finish[3]{std::chrono::seconds(0), std::chrono::seconds(2),
                                      std::chrono::seconds(10)};  // the pause before each close
  std::chrono::milliseconds exit_wait{std::chrono::seconds(3)};   // how long quitting waits for a close
};
Timing& timing();

}  // namespace quorvel::monitor
