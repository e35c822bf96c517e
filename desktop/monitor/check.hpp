#pragma once
// One lead's check within a monitor run: for each source of its plan, a scrape opened on the server,
// the actor run on Apify for that one profile, its items read, and the scrape closed with what was
// found or why it failed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "transport/cloud.hpp"
#include "core/leads.hpp"
#include "core/priority.hpp"
#include "monitor/plan.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::apify {
class Apify;
}

namespace quorvel::monitor {

// What the run hands one check; the copies let a check outlive the run's own locals.
struct CheckOrder {
  cloud::Scope scope;
  std::shared_ptr<const apify::Apify> apify;
  std::string run_id;
  core::leads::Lead lead;
  std::vector<PlannedCheck> plan;
  std::int64_t now = 0;
  core::priority::Tier tier{};
  std::shared_ptr<runtime::WakeSignal> stop;  // raised when the server no longer holds the run open
};

// The amount the run reserved for the check and what it cost, US dollars.
struct Checked {
  double estimate = 0;
  double cost = 0;
};

// Never fails as a whole: each source's failure is stored on its scrape.
awaitable<Checked> check_lead(CheckOrder order);

// The actor's input for one planned check of the profile at `profile`.
nlohmann::ordered_json actor_input(const PlannedCheck& check, const std::string& profile, std::int64_t now);

}  // namespace quorvel::monitor
