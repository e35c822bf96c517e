#include "state/run_order.hpp"
#include "state/listing.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/memory.hpp"
#include "transport/cloud.hpp"
#include "remote/leads.hpp"
#include "remote/tags.hpp"
#include "runtime/runtime.hpp"
#include "schedule/local_time.hpp"
#include "state/cached.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace leads = quorvel::core::leads;
namespace priority = quorvel::core::priority;

RunOrderTiming& run_order_timing() {
  static RunOrderTiming timing;
  return timing;
}

std::shared_ptr<const RunOrderSnapshot> RunOrderCache::get() {
  std::lock_guard guard(lock_);
  return slot_;
}

std::shared_ptr<const RunOrderSnapshot> RunOrderCache::served(const std::string& owner) {
  const auto& timing = run_order_timing();
  const auto now = timing.clock();
  std::lock_guard guard(lock_);
  if (!slot_ || slot_->owner != owner) return nullptr;
  // A clock that reads earlier than the build counts as fresh; 19.999 s old is still 19 s.
  if (now < slot_->built_at) return slot_;
  if (std::chrono::floor<std::chrono::seconds>(now - slot_->built_at) < timing.life) return slot_;
  return nullptr;
}

void RunOrderCache::set(std::shared_ptr<const RunOrderSnapshot> snapshot) {
  std::shared_ptr<const RunOrderSnapshot> older;
  {
    std::lock_guard guard(lock_);
    older = std::exchange(slot_, std::move(snapshot));
  }
  // The older snapshot may be the last reference: it is freed here, outside the lock.
}

void RunOrderCache::clear() {
  std::shared_ptr<RunOrderGathering> gathering;
  {
    std::lock_guard guard(lock_);
    gathering = std::move(pending_);
  }
  set(nullptr);
}

void RunOrderCache::set_pending(std::shared_ptr<RunOrderGathering> gathering) {
  std::lock_guard guard(lock_);
  pending_ = std::move(gathering);
}

void RunOrderCache::drop_pending(const RunOrderGathering* gathering) {
  std::shared_ptr<RunOrderGathering> dropped;
  std::lock_guard guard(lock_);
  if (pending_.get() == gathering) dropped = std::move(pending_);
}

namespace {

std::int64_t wall_clock_ms() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return since.count() < 0 ? 0 : since.count();
}

// A snapshot with its listing, which reads its two lists: every snapshot is built as one.
struct Listed final : RunOrderSnapshot {
  explicit Listed(RunOrderSnapshot built) : RunOrderSnapshot(std::move(built)), listing(leads, order) {}
  core::search::Listing listing;
};

// How many leads make a snapshot whose freed memory goes back to the system when it is dropped.
constexpr std::size_t large_snapshot = 10'000;

// How long after a snapshot is built its leads' places in run order are found, unless a query needs
// them first: found at once, they ran beside the answer of the call that asked for the snapshot and
// took from its CPU while it was written.
constexpr auto place_after = std::chrono::milliseconds(300);

}  // namespace

// What the three requests of one build hand back. The build answers at the first failure; the
// requests still running finish on their own and their answers are dropped. The run candidates are
// put in run order as soon as they and the ranked tags are in, beside the lead list's reading rather
// than after it. A caller that goes away leaves the gathering to the next build.
struct RunOrderGathering {
  RunOrderGathering(const asio::any_io_executor& ex, std::string owner, std::chrono::steady_clock::time_point begun)
      : owner(std::move(owner)), begun(begun), finished(ex) {}
  const std::string owner;
  const std::chrono::steady_clock::time_point begun;
  std::mutex lock;
  int answered = 0;
  leads::Leads leads;
  std::optional<leads::Candidates> candidates;
  std::optional<std::vector<std::string>> ranked;
  std::vector<priority::RunOrderEntry> order;
  bool leads_in = false;
  std::vector<leads::Candidate> spent;  // the candidates, when the lead list came in before them
  std::optional<quorvel::core::Error> failed;  // the first
  runtime::Gate finished;  // opened at the first failure or once all three answered
};

std::shared_ptr<RunOrderGathering> RunOrderCache::take_pending(const std::string& owner) {
  const auto& timing = run_order_timing();
  const auto now = timing.clock();
  std::lock_guard guard(lock_);
  if (!pending_ || pending_->owner != owner) return nullptr;
  bool failed = false;
  {
    std::lock_guard gathered(pending_->lock);
    failed = pending_->failed.has_value();
  }
  const bool fresh =
      now < pending_->begun || std::chrono::floor<std::chrono::seconds>(now - pending_->begun) < timing.life;
  if (failed || !fresh) return nullptr;
  return pending_;
}

namespace {

using Gathering = RunOrderGathering;

// The candidates in run order, once both they and the ranked tags are in; the task whose answer
// completes the pair does it, outside the lock.
void order_when_both_in(Gathering& g, std::unique_lock<std::mutex>& guard) {
  if (!g.candidates || !g.ranked || g.failed) return;
  auto candidates = std::move(g.candidates->leads);
  auto ranked = std::move(*g.ranked);
  g.candidates.reset();
  g.ranked.reset();
  const bool leads_in = g.leads_in;
  guard.unlock();
  const std::int64_t now = wall_clock_ms();
  priority::sort_candidates(candidates, ranked, now, schedule::local_zone());
  std::vector<priority::RunOrderEntry> order;
  order.reserve(candidates.size());
  for (auto& c : candidates)
    order.push_back(priority::RunOrderEntry{std::move(c.lead_id), c.checked_at, c.posted_at,
                                            priority::tier_of(c, now), priority::band_of(c)});
  // The candidates go before the lead list's reading ends, and so do their pages: kept by the
  // allocator for their thread, they would stand beside the lead list's records at their peak. Once
  // the lead list is in, they go after the answer.
  if (candidates.size() >= large_snapshot && !leads_in) {
    memory::GivingBack giving_back;
    std::vector<leads::Candidate>().swap(candidates);
  }
  guard.lock();
  g.order = std::move(order);
  if (leads_in) g.spent = std::move(candidates);
}

template <class T>
void keep(Gathering& g, T Gathering::*into, T value) {
  g.*into = std::move(value);
  if constexpr (std::is_same_v<T, leads::Leads>) g.leads_in = true;
}
template <class T>
void keep(Gathering& g, std::optional<T> Gathering::*into, T value) {
  (g.*into).emplace(std::move(value));
}

// The scope is the task's own copy: the build may answer before the request ends.
template <class T, class Into>
void gather(const asio::any_io_executor& ex, std::shared_ptr<Gathering> g, cloud::Scope scope,
            Task<T> (*request)(const cloud::Scope&), Into Gathering::*into) {
  runtime::spawn(
      ex,
      [g, scope = std::move(scope), request, into]() -> awaitable<void> {
        auto outcome = co_await request(scope);
        bool finished = false;
        {
          std::unique_lock guard(g->lock);
          if (outcome.ok()) {
            keep(*g, into, std::move(outcome).value());
            order_when_both_in(*g, guard);
          } else if (!g->failed) {
            g->failed = std::move(outcome).error();
          }
          finished = ++g->answered == 3 || g->failed;
        }
        if (finished) g->finished.open();
      },
      "run-order-request");
}

}  // namespace

const core::search::Listing& listing_of(const RunOrderSnapshot& snapshot) {
  return static_cast<const Listed&>(snapshot).listing;
}

Task<std::shared_ptr<const RunOrderSnapshot>> Shared::run_order_snapshot() {
  QV_CO_TRY(auto scope, this->scope());
  const std::string owner = cache_owner(scope);
  if (auto served = run_order.served(owner)) co_return served;
  auto guard = co_await run_order.build.lock();
  // A build that held the lock may have just stored one.
  if (auto served = run_order.served(owner)) co_return served;

  auto g = run_order.take_pending(owner);
  if (!g) {
    g = std::make_shared<Gathering>(executor, owner, run_order_timing().clock());
    run_order.set_pending(g);
    gather(executor, g, scope, &remote::leads::all, &Gathering::leads);
    gather(executor, g, scope, &remote::leads::candidates, &Gathering::candidates);
    gather(executor, g, scope, &remote::tags::ranked, &Gathering::ranked);
  }
  // A wait cancelled with its caller ends before the gathering does: nothing is built from it then,
  // and it stays for the next build.
  co_await g->finished.wait();
  {
    std::lock_guard lock(g->lock);
    if (!g->failed && g->answered < 3) co_return quorvel::core::fail("The run order's build was left unfinished.");
  }
  run_order.drop_pending(g.get());
  {
    std::lock_guard lock(g->lock);
    if (g->failed) co_return quorvel::core::fail(g->failed->message);
  }

  RunOrderSnapshot built;
  std::vector<leads::Candidate> spent;
  {
    std::lock_guard lock(g->lock);
    built.leads = std::move(g->leads.leads);
    built.order = std::move(g->order);
    spent = std::move(g->spent);
  }
  built.built_at = run_order_timing().clock();
  built.owner = owner;
  auto* listed = new Listed(std::move(built));
  std::shared_ptr<const RunOrderSnapshot> shared(listed, [](const Listed* snapshot) {
    if (snapshot->leads.size() < large_snapshot) {
      delete snapshot;
      return;
    }
    memory::GivingBack giving_back;
    delete snapshot;
  });
  run_order.set(shared);
  // The candidates that came in after the lead list go after the answer, as do the leads' places.
  if (!spent.empty())
    asio::post(executor, [spent = std::move(spent)]() mutable {
      std::optional<memory::GivingBack> giving_back;
      if (spent.size() >= large_snapshot) giving_back.emplace();
      std::vector<leads::Candidate>().swap(spent);
    });
  auto timer = std::make_shared<asio::steady_timer>(executor, place_after);
  timer->async_wait([timer, shared](error_code ec) {
    if (!ec) listing_of(*shared).place();
  });
  co_return shared;
}

}  // namespace quorvel::state
