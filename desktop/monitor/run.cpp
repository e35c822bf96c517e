/*
 * Takes a monitor run through its permit, parallel reads, planning, opening, checking and closing,
 * all on one strand, so the run's state needs no lock. Until the server has opened the run, a
 * failed step returns a Skip; after that, an error in the checking only ends the checking, and the
 * run still goes on to its close. While the run is open, three coroutines race: one hands out
 * checks, one renews the lease, one waits for the stop signal. Checks report their cost through a
 * channel, which settles their reservation and lets further leads in.
 */
#include "monitor/run.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "apify/client.hpp"
#include "transport/cloud.hpp"
#include "core/runs.hpp"
#include "monitor/check.hpp"
#include "monitor/state.hpp"
#include "remote/leads.hpp"
#include "remote/runs.hpp"
#include "remote/settings.hpp"
#include "remote/tags.hpp"
#include "runtime/at_once.hpp"
#include "schedule/local_time.hpp"
#include "storage/logs.hpp"
#include "writer/state.hpp"

namespace quorvel {

// Called when a run opens and ends, and at most once per notice period in between, when a check
// has reported. The writer may be null; the announcement goes out either way.
void Monitor::runs_changed() const {
  announce({core::Topic::runs, core::Topic::activities});
  if (writer) writer->wake.notify();
}

}  // namespace quorvel

namespace quorvel::monitor {

// One mutable instance serves the whole process. The waits are read where they are used, so a
// change through this reference reaches a run already under way at its next read.
Timing& timing() {
  static Timing waits;
  return waits;
}

namespace {

using json = nlohmann::ordered_json;
using core::runs::Run;
using Kind = Skip::Kind;

constexpr std::size_t most_in_flight = 8;
// Estimates that meet the budget exactly still fit.
constexpr double budget_margin = 0.000000001;

// Wall-clock time, because it is set against the timestamps in the candidates. Elapsed times and
// deadlines here use steady_clock instead, which a change of the system clock does not move.
std::int64_t wall_clock_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Skip failed(std::string sentence) { return Skip{Kind::failed, std::move(sentence)}; }

// The marker holds the open run's id for the exit wait and later starts; failing to write or remove
// it changes nothing of the run.
void write_marker(const std::filesystem::path& path, const std::string& run_id) {
  std::error_code ec;
  // The id goes to a neighbouring file that is then renamed over the marker, so a reader finds the
  // former id or the new one, not half of one. Using the same folder keeps the rename within one
  // file system.
  const auto temporary = path.parent_path() / (path.filename().string() + ".tmp");
  {
    // With this mask a new file gets mode 0600 from the start (0666 less 077). The mask belongs to
    // the whole process, so it is put back as soon as the file is open.
    const auto old_mask = ::umask(077);
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    ::umask(old_mask);
    if (!out) return;
    out << run_id;
    out.flush();
    if (!out) return;
  }
  // Truncating a leftover temporary file keeps its old mode, which the mask does not touch, so the
  // mode is also set here, before the file takes the marker's name.
  std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ec);
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
}

void remove_marker(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

awaitable<void> pause(std::chrono::milliseconds length) {
  if (length.count() <= 0) co_return;
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex, length);
  co_await timer.async_wait(asio::use_awaitable);
}

// What a run reads before it plans.
struct Gathered {
  RunSetup setup;
  std::vector<core::leads::Candidate> candidates;
  std::vector<std::string> ranked;
};

// Fits load_setup into the group of parallel reads, whose failures carry an error rather than a
// Skip. The Skip itself, with its kind, is left in the shared box for run_on_strand; the error
// returned only makes the group fail.
Task<RunSetup> setup_or_stop(cloud::Scope scope, std::shared_ptr<std::optional<Skip>> skip) {
  auto load = load_setup(std::move(scope));
  auto loaded = co_await std::move(load);
  if (auto* setup = std::get_if<RunSetup>(&loaded)) co_return std::move(*setup);
  *skip = std::get<Skip>(std::move(loaded));
  co_return quorvel::core::fail(skip->value().sentence);
}

Task<std::vector<core::leads::Candidate>> candidates_of(cloud::Scope scope) {
  QV_CO_TRY(auto listed, co_await remote::leads::candidates(scope));
  co_return std::move(listed.leads);
}

Task<std::vector<std::string>> ranked_of(cloud::Scope scope) { co_return co_await remote::tags::ranked(scope); }

// The run's own state; only the run's strand touches it.
struct Running {
  std::shared_ptr<Monitor> monitor;
  cloud::Scope scope;
  RunSetup setup;
  std::vector<core::leads::Candidate> order;
  std::int64_t now = 0;
  Run opened;
  std::shared_ptr<runtime::WakeSignal> stop;
};

// A finished check's report to the work: what it reserved and cost, or that it ended abnormally.
struct Report {
  std::uint64_t id = 0;
  // False when the check ended with an exception; the checked figures then mean nothing.
  bool finished = false;
  Checked checked;
};
using Reports = asio::experimental::concurrent_channel<void(error_code, Report)>;

// The checks in flight; dropping the set cancels those still running where they stand.
class InFlight {
 public:
  ~InFlight() {
    // Emitting does not alter the map during this loop, since a check's completion handler only
    // sends to the channel; entries leave the map through finished().
    for (auto& [id, signal] : signals_) signal->emit(asio::cancellation_type::terminal);
  }
  std::size_t size() const { return signals_.size(); }

  std::uint64_t start(const asio::any_io_executor& ex, CheckOrder order, std::shared_ptr<Reports> reports) {
    const auto id = next_++;
    auto signal = std::make_shared<asio::cancellation_signal>();
    signals_.emplace(id, signal);
    // The handler holds the signal because a cancellation signal must outlive the operation bound
    // to its slot, even once this set is gone. It holds the channel for the same reason. try_send
    // finds room: the channel has as many places as there may be checks in flight, and a check
    // leaves the set only after its report was received.
    asio::co_spawn(ex, check_lead(std::move(order)),
                   asio::bind_cancellation_slot(signal->slot(), [id, reports, signal](std::exception_ptr e, Checked c) {
                     (void)reports->try_send(error_code{}, Report{id, !e, c});
                   }));
    return id;
  }
  void finished(std::uint64_t id) { signals_.erase(id); }

 private:
  std::uint64_t next_ = 0;
  std::map<std::uint64_t, std::shared_ptr<asio::cancellation_signal>> signals_;
};

// Hands the leads to checks in run order within the budget, at most eight at a time.
awaitable<void> work(std::shared_ptr<Running> run) {
  auto ex = co_await asio::this_coro::executor;
  const auto& base = run->monitor->apify_base;
  auto client = base.empty()
                    ? std::make_shared<const apify::Apify>(ex, run->setup.token, apify::limits::monitor_run)
                    : std::make_shared<const apify::Apify>(ex, base, run->setup.token, apify::limits::monitor_run);
  auto reports = std::make_shared<Reports>(ex, most_in_flight);
  InFlight in_flight;
  double spent = 0, reserved = 0;
  std::map<std::uint64_t, double> estimates;
  auto last_notice = std::chrono::steady_clock::now();
  // The keys and pointers refer into run->setup.leads, so that vector must stay unchanged while
  // this coroutine runs.
  std::map<std::string_view, const core::leads::Lead*> leads;
  for (const auto& lead : run->setup.leads) leads.emplace(lead.id, &lead);

  const auto wait_for_one = [&]() -> awaitable<void> {
    auto [ec, report] = co_await reports->async_receive(use_tuple);
    if (ec) throw boost::system::system_error(ec);
    in_flight.finished(report.id);
    // A finished check swaps its estimate for its real cost: with 0.00205 reserved and a cost of
    // 0.02005, the sum held against the budget grows by 0.018. A check that ended abnormally has
    // no known cost, so its estimate stays reserved for the rest of the run.
    const double estimate = estimates[report.id];
    estimates.erase(report.id);
    if (report.finished) {
      spent += report.checked.cost;
      reserved -= estimate;
    }
    const auto at = std::chrono::steady_clock::now();
    if (at - last_notice >= timing().notice) {
      run->monitor->runs_changed();
      last_notice = at;
    }
  };

  bool taking = true;
  for (std::size_t next = 0; taking && next < run->order.size(); ++next) {
    const auto& candidate = run->order[next];
    const auto found = leads.find(candidate.lead_id);
    // A candidate without a lead is passed over here, though it was counted in the planned number
    // sent to the server.
    if (found == leads.end()) continue;
    auto plan = plan_checks(candidate, run->now, run->setup.sources, run->setup.posts_per_lead);
    while (true) {
      // Counts money spent, money reserved by running checks and this plan. The margin absorbs
      // rounding: 0.1 + 0.2 comes out slightly above 0.3 in doubles and would otherwise miss a
      // budget of 0.3.
      const bool fits = spent + reserved + plan.estimate_usd <= run->setup.budget_usd + budget_margin;
      if (in_flight.size() < most_in_flight && fits) {
        reserved += plan.estimate_usd;
        const double estimate = plan.estimate_usd;
        CheckOrder order{run->scope, client, run->opened.id, *found->second, std::move(plan.checks), run->now,
                         core::priority::tier_of(candidate, run->now), run->stop};
        // The check may already have begun by now, but its report is read only in wait_for_one, so
        // the estimate is in place first.
        estimates[in_flight.start(ex, std::move(order), reports)] = estimate;
        break;
      }
      // With nothing in flight, no report can lower the reserved sum, so waiting would never end.
      // Taking stops for good: later candidates are not tried, even cheaper ones.
      if (in_flight.size() == 0) {
        taking = false;
        break;
      }
      co_await wait_for_one();
    }
  }
  while (in_flight.size() > 0) co_await wait_for_one();
}

// Keeps the run open on the server; ends only when the server answers that it is no longer open.
awaitable<void> heartbeat(std::shared_ptr<Running> run) {
  auto ex = co_await asio::this_coro::executor;
  asio::steady_timer timer(ex);
  auto deadline = std::chrono::steady_clock::now();
  while (true) {
    const auto period = timing().lease;
    // Deadlines stay on a fixed grid. With a 60 s period and a tick at 60 whose request lasts
    // until 200, the next deadline moves through 120 and 180 to 240. The period must be above
    // zero, or the catch-up loop would not end.
    deadline += period;
    const auto at = std::chrono::steady_clock::now();
    // Missed ticks are skipped, not made up for.
    while (deadline <= at) deadline += period;
    timer.expires_at(deadline);
    co_await timer.async_wait(asio::use_awaitable);
    auto lease = remote::collection::lease_run(run->scope, run->opened.id);
    auto leased = co_await std::move(lease);
    // A failed request is not taken as an answer; the next tick simply tries again.
    if (leased.ok() && std::holds_alternative<remote::Conflict>(leased.value())) co_return;
  }
}

awaitable<void> stopped(std::shared_ptr<Running> run) { co_await run->stop->wait(); }

// The final record: the finish answer, or after a conflict the run read back. None when the server
// answered neither way (every try failed, or the read back failed or found nothing); `answered` says
// whether the server answered at all.
struct Closed {
  bool answered = false;
  std::optional<Run> record;
};

awaitable<Closed> close(const Running& run) {
  for (const auto length : timing().finish) {
    co_await pause(length);
    auto finish = remote::collection::finish_run(run.scope, run.opened.id);
    auto finished = co_await std::move(finish);
    // Only a failed request leads to another try. A conflict is an answer, so it is followed by
    // one read of the run and no further finish.
    if (!finished.ok()) continue;
    if (auto* record = std::get_if<Run>(&finished.value())) co_return Closed{true, std::move(*record)};
    auto read_back = remote::collection::run(run.scope, run.opened.id);
    auto read = co_await std::move(read_back);
    if (read.ok() && read.value()) co_return Closed{true, std::move(*read.value())};
    co_return Closed{true, std::nullopt};
  }
  co_return Closed{};
}

// Runs the three together; the first to end drops the other two.
awaitable<void> until_first_ends(std::shared_ptr<Running> run) {
  auto ex = co_await asio::this_coro::executor;
  // The group cancels the losers and completes once all three have ended. Cancelling work unwinds
  // it, which destroys its InFlight and so cancels the checks. An exception from any of the three
  // arrives as a value in the outcome and is not rethrown, so the caller reaches close().
  auto group = asio::experimental::make_parallel_group(asio::co_spawn(ex, work(run), asio::deferred),
                                                       asio::co_spawn(ex, heartbeat(run), asio::deferred),
                                                       asio::co_spawn(ex, stopped(run), asio::deferred));
  auto outcome = co_await std::move(group).async_wait(asio::experimental::wait_for_one(), asio::deferred);
  (void)outcome;
}

awaitable<Outcome> run_opened(std::shared_ptr<Running> run, std::chrono::steady_clock::time_point planned_at) {
  const auto& monitor = *run->monitor;
  // Despite its name, run_folder is the path of the marker file itself.
  write_marker(monitor.run_folder, run->opened.id);
  logs::record(logs::Level::info, "run-started", "A run started",
               json{{"run", run->opened.id}, {"slot", run->opened.slot ? json(*run->opened.slot) : json(nullptr)},
                    {"planned", run->opened.planned ? json(*run->opened.planned) : json(nullptr)}});
  monitor.runs_changed();

  auto checking = until_first_ends(run);
  co_await std::move(checking);

  auto closed = co_await close(*run);
  // The marker goes as soon as the server has answered, even when the record could not be read
  // back. With no answer it stays, as the run may still be open there.
  if (closed.answered) remove_marker(monitor.run_folder);
  Run final_record = closed.record ? std::move(*closed.record) : run->opened;

  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - planned_at);
  const std::string status{core::json::to_word(final_record.status)};
  logs::record(final_record.status == core::runs::Status::failed ? logs::Level::warn : logs::Level::info, "run-ended",
               "A run ended " + status, json{{"run", final_record.id}, {"status", status}, {"ms", ms.count()}});
  monitor.runs_changed();
  co_return Outcome{std::move(final_record)};
}

awaitable<Outcome> run_on_strand(std::shared_ptr<Monitor> monitor, std::optional<std::string> slot) {
  // Taken before anything else, so a busy monitor sends no request, and held in this coroutine's
  // frame until the run has closed.
  auto permit = monitor->one_run.try_acquire();
  if (!permit) co_return Skip{Kind::busy, {}};
  auto scope = monitor->cloud->scope();
  if (!scope.ok()) co_return failed(scope.error().message);

  auto skip = std::make_shared<std::optional<Skip>>();
  auto setup = setup_or_stop(scope.value(), skip);
  auto candidates = candidates_of(scope.value());
  auto ranked = ranked_of(scope.value());
  auto rest = runtime::both(std::move(candidates), std::move(ranked));
  auto reads = runtime::both(std::move(setup), std::move(rest));
  auto all = co_await std::move(reads);
  // A Skip left by the setup read wins, since it tells a missing token or an empty lead list from
  // a plain failure.
  if (!all.ok()) co_return skip->has_value() ? std::move(**skip) : failed(all.error().message);

  auto run = std::make_shared<Running>();
  run->monitor = monitor;
  run->scope = scope.value();
  run->setup = std::move(all.value().first);
  run->order = std::move(all.value().second.first);
  auto& ranked_ids = all.value().second.second;

  // Sorting, tier counts and every check plan share this one instant, so a candidate cannot change
  // tier between them.
  run->now = wall_clock_ms();
  const auto planned_at = std::chrono::steady_clock::now();
  core::priority::sort_candidates(run->order, ranked_ids, run->now, schedule::local_zone());
  const auto tiers = core::priority::count_tiers(run->order, run->now);
  const auto planned = static_cast<std::int64_t>(run->order.size());

  auto open = remote::collection::open_run(run->scope, slot, planned, tiers);
  auto opened = co_await std::move(open);
  if (!opened.ok()) co_return failed(opened.error().message);
  if (auto* conflict = std::get_if<remote::Conflict>(&opened.value())) co_return Skip{Kind::refused, conflict->message};
  run->opened = std::get<Run>(std::move(opened.value()));
  auto ex = co_await asio::this_coro::executor;
  run->stop = std::make_shared<runtime::WakeSignal>(ex);

  auto opened_run = run_opened(run, planned_at);
  auto outcome = co_await std::move(opened_run);
  co_return outcome;
}

}  // namespace

awaitable<std::variant<RunSetup, Skip>> load_setup(cloud::Scope scope) {
  auto token = remote::settings::apify_token(scope);
  auto leads = remote::leads::all(scope);
  auto settings = remote::settings::org_settings(scope);
  auto rest = runtime::both(std::move(leads), std::move(settings));
  auto reads = runtime::both(std::move(token), std::move(rest));
  auto read = co_await std::move(reads);
  if (!read.ok()) co_return failed(read.error().message);
  auto& [found_token, leads_and_settings] = read.value();
  if (!found_token) co_return Skip{Kind::no_token, {}};
  auto& [all_leads, org] = leads_and_settings;
  if (all_leads.leads.empty()) co_return Skip{Kind::no_leads, {}};
  RunSetup setup;
  setup.token = std::move(*found_token);
  setup.leads = std::move(all_leads.leads);
  setup.sources.push_back(core::scrapes::Source::posts);
  if (org.collect_comments) setup.sources.push_back(core::scrapes::Source::comments);
  setup.posts_per_lead = org.posts_per_lead;
  // Cents to dollars, the unit of the estimates: 1000 becomes 10.0.
  setup.budget_usd = static_cast<double>(org.run_budget_cents) / 100.0;
  co_return setup;
}

awaitable<Outcome> run(std::shared_ptr<Monitor> monitor, std::optional<std::string> slot) {
  // One strand for the run and its checks, so that dropping the work may cancel them safely.
  auto ex = co_await asio::this_coro::executor;
  auto strand = asio::make_strand(ex);
  auto on_strand = asio::co_spawn(strand, run_on_strand(std::move(monitor), std::move(slot)), asio::use_awaitable);
  auto outcome = co_await std::move(on_strand);
  co_return outcome;
}

}  // namespace quorvel::monitor
