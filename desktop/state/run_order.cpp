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

// A snapshot with its listing, which reads its two lists, and whether the answer of the call that
// built it is out: every snapshot is built as one.
struct Listed final : RunOrderSnapshot {
  Listed(std::vector<leads::Lead> leads, priority::Unordered unordered, std::chrono::steady_clock::time_point built_at,
         std::string owner, const asio::any_io_executor& ex)
      : RunOrderSnapshot(std::move(leads), std::move(unordered), built_at, std::move(owner)),
        listing(this->leads, [this] { return std::span<const priority::RunOrderEntry>(order()); }),
        answered(ex) {}
  core::search::Listing listing;
  mutable runtime::Gate answered;  // open once no call that built it is still answering
};

// How many leads make a snapshot whose freed memory goes back to the system when it is dropped.
constexpr std::size_t large_snapshot = 10'000;

// How long after the answer of the call that built a snapshot its run order is sorted and its leads'
// places in it found, unless a query needs them first: done at once, they ran beside that answer and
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
  priority::Unordered order;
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

// The candidates' entries and what their run order is decided by, once both they and the ranked
// tags are in; the task whose answer completes the pair takes them, outside the lock. The sort itself
// waits for the snapshot's first answer.
void order_when_both_in(Gathering& g, std::unique_lock<std::mutex>& guard) {
  if (!g.candidates || !g.ranked || g.failed) return;
  auto candidates = std::move(g.candidates->leads);
  auto ranked = std::move(*g.ranked);
  g.candidates.reset();
  g.ranked.reset();
  const bool leads_in = g.leads_in;
  guard.unlock();
  auto order = priority::unordered(candidates, ranked, wall_clock_ms(), schedule::local_zone());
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

namespace {

// The run order sorted and the leads placed a moment after the snapshot's first answer is out.
void place_later(const asio::any_io_executor& ex, std::shared_ptr<const RunOrderSnapshot> snapshot) {
  auto timer = std::make_shared<asio::steady_timer>(ex, place_after);
  timer->async_wait([timer, snapshot = std::move(snapshot)](error_code ec) {
    if (!ec) listing_of(*snapshot).place();
  });
}

// The snapshot as the call that built it holds it while it answers: when the last copy goes, the
// answer is out, and whoever waits for the run order goes on.
std::shared_ptr<const RunOrderSnapshot> held_while_answering(std::shared_ptr<const RunOrderSnapshot> snapshot,
                                                             const asio::any_io_executor& ex) {
  const RunOrderSnapshot* at = snapshot.get();
  return std::shared_ptr<const RunOrderSnapshot>(at, [snapshot = std::move(snapshot), ex](const RunOrderSnapshot*) mutable {
    static_cast<const Listed&>(*snapshot).answered.open();
    place_later(ex, std::move(snapshot));
  });
}

// A served snapshot, once the call that built it has answered when its run order is wanted.
Task<std::shared_ptr<const RunOrderSnapshot>> served_for(std::shared_ptr<const RunOrderSnapshot> snapshot,
                                                         RunOrderUse use) {
  auto& answered = static_cast<const Listed&>(*snapshot).answered;
  if (use == RunOrderUse::order && !answered.is_open()) co_await answered.wait();
  co_return snapshot;
}

}  // namespace

const std::vector<priority::RunOrderEntry>& RunOrderSnapshot::order() const {
  std::call_once(ordered_, [&] { order_ = priority::in_run_order(std::move(unordered_)); });
  return order_;
}

const core::search::Listing& listing_of(const RunOrderSnapshot& snapshot) {
  return static_cast<const Listed&>(snapshot).listing;
}

namespace {

// Under the build lock.
Task<std::shared_ptr<const RunOrderSnapshot>> built_afresh(Shared& shared, const cloud::Scope& scope,
                                                           const std::string& owner, RunOrderUse use) {
  auto& run_order = shared.run_order;
  const auto& executor = shared.executor;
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

  std::vector<leads::Lead> listed_leads;
  priority::Unordered order;
  std::vector<leads::Candidate> spent;
  {
    std::lock_guard lock(g->lock);
    listed_leads = std::move(g->leads.leads);
    order = std::move(g->order);
    spent = std::move(g->spent);
  }
  auto* listed = new Listed(std::move(listed_leads), std::move(order), run_order_timing().clock(), owner, executor);
  std::shared_ptr<const RunOrderSnapshot> snapshot(listed, [](const Listed* snapshot) {
    if (snapshot->leads.size() < large_snapshot) {
      delete snapshot;
      return;
    }
    memory::GivingBack giving_back;
    delete snapshot;
  });
  run_order.set(snapshot);
  // The candidates that came in after the lead list go after the answer, as do the leads' places.
  if (!spent.empty())
    asio::post(executor, [spent = std::move(spent)]() mutable {
      std::optional<memory::GivingBack> giving_back;
      if (spent.size() >= large_snapshot) giving_back.emplace();
      std::vector<leads::Candidate>().swap(spent);
    });
  // A caller of the leads alone answers first; one of the run order sorts it now.
  if (use == RunOrderUse::leads) co_return held_while_answering(std::move(snapshot), executor);
  listed->answered.open();
  place_later(executor, snapshot);
  co_return snapshot;
}

}  // namespace

Task<std::shared_ptr<const RunOrderSnapshot>> Shared::run_order_snapshot(RunOrderUse use) {
  QV_CO_TRY(auto scope, this->scope());
  const std::string owner = cache_owner(scope);
  if (auto served = run_order.served(owner)) co_return co_await served_for(std::move(served), use);
  std::shared_ptr<const RunOrderSnapshot> served;
  {
    auto guard = co_await run_order.build.lock();
    // A build that held the lock may have just stored one.
    served = run_order.served(owner);
    if (!served) co_return co_await built_afresh(*this, scope, owner, use);
  }
  co_return co_await served_for(std::move(served), use);
}

}  // namespace quorvel::state
