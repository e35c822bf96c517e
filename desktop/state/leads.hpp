#pragma once
// The leads service: the organisation's lead list, and the lead query and counts, which filter,
// order and page in memory over the run-order snapshot rather than on the API server.

#include <vector>

#include "core/leads.hpp"
#include "core/search.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Leads {
 public:
  explicit Leads(Shared& shared) : shared_(shared) {}

  // Every lead, as the server lists them; the run-order snapshot is neither read nor filled.
  Task<std::vector<core::leads::Lead>> all();
  // One page of the leads that match, from the run-order snapshot.
  Task<core::search::Page> list(core::search::Query query);
  // How many leads match by tier and band, from the run-order snapshot.
  Task<core::search::Counts> count(core::search::Query query);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
