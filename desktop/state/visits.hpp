#pragma once
// The visits service: links the window opens in the member's browser, the LinkedIn pages among them
// recorded as visits in the background, the visits the extension reports, and the member's visit
// counts and LinkedIn plan. The server counts and weighs everything; nothing is cached here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/visits.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/visits.hpp"

namespace quorvel::state {

struct Shared;

class Visits {
 public:
  explicit Visits(Shared& shared) : shared_(shared) {}

  // Opens any http or https link; a LinkedIn page among them is recorded with the origin `agent`.
  Task<void> open_link(std::string url);
  // Opens a link that starts exactly with LinkedIn's www address and records it with `window`.
  Task<void> open_linkedin(std::string url);

  // Sends the visits in their order and answers how many the server took as new; `visits` is
  // announced whenever any was, even when a later batch failed.
  Task<std::uint64_t> record(std::vector<core::visits::SentVisit> visits);
  // Records one opened page in a task of its own that nobody awaits; a failure is only logged.
  void record_open(std::string url, core::visits::VisitOrigin origin);


  // Null forgets the plan, which the server then weighs as free; `settings`, then `visits`.
  Task<void> set_linkedin_plan(std::optional<core::visits::LinkedinPlan> plan);

 private:
  quorvel::core::Result<void> open(const std::string& url);

  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // The member's visit counts as the server weighs them, passed on unchanged: the signed-in
  // member's own, or another member's, whose reading the server allows or refuses.
  Through<remote::visits::own> counts{shared_};
  Through<remote::visits::member> member_counts{shared_};
};

}  // namespace quorvel::state
