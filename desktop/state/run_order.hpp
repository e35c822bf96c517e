#pragma once
// The run order of the organisation's leads, as the lead list and its counts read it: one snapshot
// of the leads and of the run candidates in run order, built from three requests at most once at a
// time and served for a short while from one slot. Writes that change leads empty the slot.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/leads.hpp"
#include "core/priority.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::state {

// Built once and never changed but for its run order, sorted once first asked for; shared by the
// slot and every reader until the last lets go.
struct RunOrderSnapshot {
  RunOrderSnapshot(std::vector<core::leads::Lead> leads, core::priority::Unordered unordered,
                   std::chrono::steady_clock::time_point built_at, std::string owner)
      : leads(std::move(leads)), built_at(built_at), owner(std::move(owner)), unordered_(std::move(unordered)) {}
  RunOrderSnapshot(const RunOrderSnapshot&) = delete;
  RunOrderSnapshot& operator=(const RunOrderSnapshot&) = delete;

  // One for each run candidate, in run order.
  const std::vector<core::priority::RunOrderEntry>& order() const;

  const std::vector<core::leads::Lead> leads;  // as the server listed them, oldest first
  const std::chrono::steady_clock::time_point built_at;
  const std::string owner;  // the organisation and session it was built for (cache_owner)

 private:
  mutable std::once_flag ordered_;
  mutable core::priority::Unordered unordered_;
  mutable std::vector<core::priority::RunOrderEntry> order_;
};

// What a caller does with the snapshot: reads only its leads in the server's order, or its run order
// and the leads' places in it too. Those are sorted and found after the answer of the call that
// built the snapshot is out (a moment later, unless asked for first), so a caller of the run order
// meanwhile waits for that answer.
enum class RunOrderUse : std::uint8_t { leads, order };

// The three answers of one build as they come in (run_order.cpp).
struct RunOrderGathering;

// How long a snapshot is served, and the monotonic clock it is measured on: one place for tests.
struct RunOrderTiming {
  std::chrono::seconds life{20};
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};
RunOrderTiming& run_order_timing();

// The slot and the build lock. The slot's mutex is held only to read, replace or clear it, never
// across a wait and never while the build lock is being taken.
class RunOrderCache {
 public:
  explicit RunOrderCache(const asio::any_io_executor& ex) : build(ex) {}

  // The snapshot in the slot, served or not.
  std::shared_ptr<const RunOrderSnapshot> get();
  // The snapshot in the slot while it is younger than its life in whole seconds (or dated ahead) and
  // was built for this owner: after a sign-out or a change of organisation it is built again.
  std::shared_ptr<const RunOrderSnapshot> served(const std::string& owner);
  void set(std::shared_ptr<const RunOrderSnapshot> snapshot);
  // Readers that hold the snapshot keep it; the slot lets go of its reference, and a build whose
  // caller went away is let go too.
  void clear();

  // A build goes on when its caller goes away (a call beside it failed, say), and the next build for
  // the same owner takes it up rather than asking the three requests again. Taken only while it has
  // not failed and began within a snapshot's life.
  std::shared_ptr<RunOrderGathering> take_pending(const std::string& owner);
  void set_pending(std::shared_ptr<RunOrderGathering> gathering);
  // Lets go of the gathering when it is still the pending one.
  void drop_pending(const RunOrderGathering* gathering);

  runtime::AsyncMutex build;  // one snapshot build at a time

 private:
  std::mutex lock_;
  std::shared_ptr<const RunOrderSnapshot> slot_;
  std::shared_ptr<RunOrderGathering> pending_;
};

}  // namespace quorvel::state
