#pragma once
// The lead list's pages and counts over a run-order snapshot: each query's matches computed once
// for the snapshot's life (core/search.hpp), kept with the snapshot itself.

#include "core/search.hpp"
#include "state/run_order.hpp"

namespace quorvel::state {

// The listing of a snapshot that Shared::run_order_snapshot built, as every snapshot is.
const core::search::Listing& listing_of(const RunOrderSnapshot& snapshot);

}  // namespace quorvel::state
