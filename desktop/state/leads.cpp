/*
 * Answers lead queries from a run-order snapshot held in memory and sends everything else through
 * remote::leads. A remote call starts by taking the scope from shared_, and a failure there ends
 * the task before any request is made. Pasted texts are split into entries and sent batch after
 * batch, with the answers joined in the order sent. Bulk actions on refs come back as one sum,
 * which settle_chunks turns into a count or a failure. A change tells shared_ once, at its end,
 * not once for each batch.
 */
#include "state/leads.hpp"

#include <algorithm>
#include <iterator>

#include "transport/cloud.hpp"
#include "remote/leads.hpp"
#include "state/cached.hpp"
#include "state/listing.hpp"
#include "state/run_order.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace leads = quorvel::core::leads;
namespace search = quorvel::core::search;
using quorvel::core::Result;

namespace {

// The count, or the failure; the changes of chunks answered before a failure are announced first.
template <class Changed>
Result<std::uint64_t> settle_chunks(remote::leads::Summed summed, Changed changed) {
  // Success announces even when the count is 0; the test is whether the request failed, not
  // whether anything matched.
  if (!summed.failure) {
    changed();
    return summed.count;
  }
  // With no chunk answered nothing is known to have changed, so a failure of the very first chunk
  // is returned without an announcement.
  if (summed.answered > 0) changed();
  return quorvel::core::fail(std::move(*summed.failure));
}

// The entries of one request from `at`, at most batch_size of them, one a line.
std::string batch_from(const std::vector<std::string_view>& entries, std::size_t at) {
  // The newline goes before every entry but the first, so the text has no trailing line. Were
  // batch_size 2, five entries a to e would give "c\nd" from 2 and just "e" from 4, where min
  // stops the loop at the end of the list.
  std::string text;
  for (std::size_t i = at; i < std::min(entries.size(), at + leads::batch_size); ++i) {
    if (i > at) text += '\n';
    text += entries[i];
  }
  return text;
}

}  // namespace

Task<std::vector<leads::Lead>> Leads::all() {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::leads::all(scope));
  co_return std::move(listed.leads);
}

namespace {

// What a query reads of the run-order snapshot.
RunOrderUse use_of(const search::Query& query) {
  // Only a query that reads places asks the snapshot for the order; any other asks for the leads
  // alone.
  return search::reads_places(query) ? RunOrderUse::order : RunOrderUse::leads;
}

}  // namespace

Task<search::Page> Leads::list(search::Query query) {
  QV_CO_TRY(auto snapshot, co_await shared_.run_order_snapshot(use_of(query)));
  co_return listing_of(*snapshot).page(query);
}

Task<LeadsInPlace> Leads::list_in_place(search::Query query) {
  QV_CO_TRY(auto snapshot, co_await shared_.run_order_snapshot(use_of(query)));
  QV_CO_TRY(auto page, listing_of(*snapshot).view(query));
  // The page's leads are read in place from the snapshot, so the shared pointer travels with the
  // page and keeps them alive after this task has ended.
  co_return LeadsInPlace{std::move(page), std::move(snapshot)};
}

std::optional<Result<LeadsInPlace>> Leads::list_kept(const search::Query& query) {
  auto scope = shared_.scope();
  // A missing scope, a missing snapshot and matches not yet computed all answer none rather than a
  // failure, which tells the caller to take the awaited path instead.
  if (!scope) return std::nullopt;
  auto snapshot = shared_.run_order.served(cache_owner(*scope));
  if (!snapshot) return std::nullopt;
  auto page = listing_of(*snapshot).kept_view(query);
  if (!page) return std::nullopt;
  // A failure kept for the query counts as an answer: it comes back as a failed Result inside the
  // optional, not as none.
  if (!page->ok()) return Result<LeadsInPlace>(quorvel::core::fail(std::move(*page).error()));
  return LeadsInPlace{std::move(*page).value(), std::move(snapshot)};
}

Task<search::Counts> Leads::count(search::Query query) {
  QV_CO_TRY(auto snapshot, co_await shared_.run_order_snapshot());
  co_return listing_of(*snapshot).count(std::move(query));
}

Task<leads::LeadsAdded> Leads::add(std::string text) { return add_with(std::move(text), {}); }

Task<leads::LeadsAdded> Leads::add_with(std::string text, std::vector<leads::Seen> seen) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The entries are views, so the text they were split from has to stay unchanged until the last
  // batch is built. It is a by-value parameter and so lives in the coroutine's frame across each
  // co_await.
  const auto entries = leads::split_profiles(text);
  leads::LeadsAdded added;
  leads::NewLeads batch{{}, std::move(seen)};
  for (std::size_t at = 0; at < entries.size(); at += leads::batch_size) {
    batch.text = batch_from(entries, at);
    // The batch is passed without a move because its seen list is needed again by the next round;
    // only its text is replaced.
    auto answered = co_await remote::leads::add(scope, batch);
    // What was gathered from earlier batches is dropped here: the caller gets the failure alone,
    // not a partial LeadsAdded.
    if (!answered.ok()) {
      // The batches before this one stay added on the server.
      if (at > 0) shared_.leads_changed();
      co_return quorvel::core::fail(std::move(answered).error());
    }
    auto& one = answered.value();
    std::move(one.leads.begin(), one.leads.end(), std::back_inserter(added.leads));
    std::move(one.rejected.begin(), one.rejected.end(), std::back_inserter(added.rejected));
    std::move(one.blacklisted.begin(), one.blacklisted.end(), std::back_inserter(added.blocked));
  }
  // Also reached when the text holds no entries: no request is made, the change is still announced
  // and the answer is empty.
  shared_.leads_changed();
  co_return added;
}

Task<search::Page> Leads::archived(std::optional<std::string> search, std::optional<std::string> from) {
  return archived_page(std::move(search), std::move(from), 50);
}

Task<search::Page> Leads::archived_page(std::optional<std::string> search, std::optional<std::string> from,
                                        std::uint32_t size) {
  QV_CO_TRY(auto scope, shared_.scope());
  // A size of 0 is sent as 1 and 250 as 100, so a size out of range is corrected rather than
  // refused.
  co_return co_await remote::leads::archived(scope, search, from, std::clamp<std::uint32_t>(size, 1, 100));
}

// The action is a view held across a suspension, so it must outlive the task; the three callers
// below pass string literals, which do.
Task<std::uint64_t> Leads::change(std::string_view action, std::vector<std::string> refs) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto summed = co_await remote::leads::post_action(scope, action, refs);
  co_return settle_chunks(std::move(summed), [this] { shared_.leads_and_activities_changed(); });
}

Task<std::uint64_t> Leads::archive(std::vector<std::string> refs) { return change("archive", std::move(refs)); }
Task<std::uint64_t> Leads::unarchive(std::vector<std::string> refs) { return change("unarchive", std::move(refs)); }
Task<std::uint64_t> Leads::remove(std::vector<std::string> refs) { return change("remove", std::move(refs)); }

// Goes through the bulk path with a list of one. A failed request comes back as a failure, so
// false means the server answered with a count other than 1.
Task<bool> Leads::remove_one(std::string ref) {
  std::vector<std::string> one;
  one.push_back(std::move(ref));
  QV_CO_TRY(auto count, co_await remove(std::move(one)));
  co_return count == 1;
}

Task<std::uint64_t> Leads::assign(std::vector<std::string> refs, std::string owner) {
  QV_CO_TRY(auto scope, shared_.scope());
  auto summed = co_await remote::leads::set_owner(scope, refs, owner);
  // Unlike change, this announces the leads without the activities.
  co_return settle_chunks(std::move(summed), [this] { shared_.leads_changed(); });
}

Task<std::optional<leads::Lead>> Leads::find(std::string profile) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await remote::leads::find(scope, profile));
  co_return std::move(found.lead);
}

Task<std::vector<leads::Blocked>> Leads::blocklist() {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::leads::blocklist(scope));
  co_return std::move(listed.blacklisted);
}

Task<leads::BlockedAdded> Leads::block(std::string text) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto entries = leads::split_profiles(text);
  leads::BlockedAdded added;
  for (std::size_t at = 0; at < entries.size(); at += leads::batch_size) {
    // Built anew for each round and kept in the frame while its request runs.
    const std::string chunk = batch_from(entries, at);
    auto answered = co_await remote::leads::block(scope, chunk);
    if (!answered.ok()) {
      // The chunks before this one stay blocked on the server, their leads taken off the list.
      if (at > 0) shared_.leads_changed();
      co_return quorvel::core::fail(std::move(answered).error());
    }
    auto& one = answered.value();
    std::move(one.blacklisted.begin(), one.blacklisted.end(), std::back_inserter(added.blocked));
    std::move(one.rejected.begin(), one.rejected.end(), std::back_inserter(added.rejected));
    // The chunks' removals add up: 2 leads from the first and 3 from the second are reported as 5.
    added.removed_leads += one.removed_leads;
  }
  shared_.leads_changed();
  co_return added;
}

Task<bool> Leads::unblock(std::string profile) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto removed, co_await remote::leads::unblock(scope, profile));
  shared_.announce({core::Topic::activities});
  co_return removed;
}

}  // namespace quorvel::state
