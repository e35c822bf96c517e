/*
 * Answers for the stages of leads by calling the server through the session's scope, and tells the
 * rest of the app when leads may have changed. Setting and clearing marks share one path that
 * sends a request per lead in one group, while connection readings go in batches one after
 * another. The writes end in `shared_.leads_changed()` once something may have changed on the
 * server, before a failure is handed back. The page of leads to connect with is cut locally from
 * the run order's snapshot, not asked of the server as a search.
 */
#include "state/stages.hpp"

#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "remote/account.hpp"
#include "remote/settings.hpp"
#include "remote/stages.hpp"
#include "runtime/at_once.hpp"
#include "state/listing.hpp"
#include "state/run_order.hpp"
#include "state/settings.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::stages;
namespace search = quorvel::core::search;
namespace json = quorvel::core::json;
using quorvel::core::Result;
using quorvel::core::ids::LeadId;

// Built from the constant, so the words follow the bound `change_marks` checks: with 100 it reads
// "name 1 to 100 leads at once".
std::string stages::marks_out_of_range() { return "name 1 to " + std::to_string(most_marked) + " leads at once"; }

Task<records::LeadStage> Stages::lead_stage(LeadId lead) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await remote::stages::lead_stage(scope, lead));
  // An answer without a stage is not a failed request: it becomes this failure of its own, while a
  // failed request has already left above with its own error.
  if (!found) co_return quorvel::core::fail(std::string(stages::no_such_lead));
  co_return std::move(*found);
}

Task<void> Stages::set_stage_rule(records::rule::StageRule rule) {
  json::Value change = json::Value::object();
  change["stageRule"] = json::write(rule);
  // A failed save leaves here, so the leads are not announced for a rule that was not stored.
  QV_CO_CHECK(co_await update_org_settings(shared_, std::move(change)));
  // A new rule decides every lead's stage again.
  shared_.leads_changed();
  co_return Result<void>();
}

// Not a coroutine itself: it hands on the task of `change_marks`, which owns the moved ids in its
// own parameter, so nothing here has to outlive the return.
Task<void> Stages::set_lead_marks(std::vector<LeadId> leads, records::mark::Mark mark) {
  return change_marks(std::move(leads), mark, true);
}

Task<void> Stages::clear_lead_marks(std::vector<LeadId> leads, records::mark::Mark mark) {
  return change_marks(std::move(leads), mark, false);
}

namespace {

// A mark request as a task with a value, so that the requests of one call join in one group.
Task<bool> mark_one(cloud::Scope scope, LeadId lead, records::mark::Mark mark, bool set) {
  if (set) {
    QV_CO_CHECK(co_await remote::stages::set_mark(scope, lead, mark));
  } else {
    QV_CO_CHECK(co_await remote::stages::clear_mark(scope, lead, mark));
  }
  // The value carries nothing, since a failure has already left through the checks above.
  co_return true;
}

}  // namespace

Task<void> Stages::change_marks(std::vector<LeadId> leads, records::mark::Mark mark, bool set) {
  // Counted before the session is looked at, so the bound answers the same signed in or out.
  if (leads.empty() || leads.size() > stages::most_marked) co_return quorvel::core::fail(stages::marks_out_of_range());
  QV_CO_TRY(auto scope, shared_.scope());
  std::vector<Task<bool>> requests;
  requests.reserve(leads.size());
  // Each task gets its own copy of the scope and owns its id, so none depends on this vector
  // afterwards. Ids are not compared: the same lead named twice is sent twice.
  for (auto& lead : leads) requests.push_back(mark_one(scope, std::move(lead), mark, set));
  auto joined = co_await runtime::all_of(std::move(requests));
  // Some marks may have changed on the server even when one request failed.
  shared_.leads_changed();
  // Looked at only after the announcement, so a partly applied call still makes the leads be read
  // afresh.
  if (!joined) co_return quorvel::core::fail(std::move(joined).error());
  co_return Result<void>();
}

Task<std::uint64_t> Stages::record_connections(std::vector<records::connection::ConnectionReading> readings) {
  QV_CO_TRY(auto scope, shared_.scope());
  std::uint64_t total = 0;
  std::vector<records::connection::ConnectionReading> batch;
  // With 250 readings the batches are 0 to 100, 100 to 200 and 200 to 250; `std::min` cuts the
  // last one short. With no readings the loop is skipped and the answer is 0, unannounced.
  for (std::size_t at = 0; at < readings.size(); at += stages::readings_per_request) {
    auto end = std::min(readings.size(), at + stages::readings_per_request);
    batch.assign(readings.begin() + static_cast<std::ptrdiff_t>(at), readings.begin() + static_cast<std::ptrdiff_t>(end));
    auto recorded = co_await remote::stages::record_connections(scope, batch);
    if (!recorded) {
      // The batches answered before this one stay recorded on the server.
      if (total != 0) shared_.leads_changed();
      co_return quorvel::core::fail(std::move(recorded).error());
    }
    // Adds what the server says it recorded, not the size of the batch, so the total can be below
    // the number of readings sent.
    total += recorded->recorded;
  }
  if (total != 0) shared_.leads_changed();
  co_return total;
}

Task<search::Page> Stages::leads_to_connect(std::optional<std::string> cursor) {
  QV_CO_TRY(auto account, shared_.account_scope());
  auto answered = co_await remote::me(account);
  // The user's id has to be known before the query, as it is what narrows the leads to their own.
  QV_CO_TRY(auto user, remote::settled(account, std::move(answered)));
  search::Query query;
  query.owners = {user.id};
  query.stages = {records::stage::Stage::warm};
  query.order = search::Order::run;
  query.cursor = std::move(cursor);
  QV_CO_TRY(auto snapshot, co_await shared_.run_order_snapshot());
  co_return listing_of(*snapshot).page(query);
}

}  // namespace quorvel::state
