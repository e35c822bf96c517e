/*
 * Finds the things a chat message can reference, for one kind or several at once, and returns them
 * as candidates in pages. Ideas, assets and leads are searched and paged by their own lists;
 * settings come from a fixed table, and the remaining kinds are read through kept values, then
 * filtered and paged here. The cursor differs accordingly: the list's own for the first group, the
 * id of the next item for the others. A search without a kind runs its searches in parallel and
 * leaves out a kind that fails, whereas a search for one kind passes the failure on.
 */
#include "state/references.hpp"

#include <iostream>
#include <utility>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/search.hpp"
#include "core/texts.hpp"
#include "remote/account.hpp"
#include "remote/assets.hpp"
#include "remote/members.hpp"
#include "remote/publications.hpp"
#include "remote/walk.hpp"
#include "runtime/at_once.hpp"
#include "state/publications.hpp"
#include "state/ideas.hpp"
#include "state/leads.hpp"
#include "state/referable.hpp"
#include "state/shared.hpp"
#include "state/strategy.hpp"
#include "storage/logs.hpp"

namespace quorvel::state {

namespace references {

namespace {

using json = nlohmann::ordered_json;
using quorvel::core::Result;
namespace account = quorvel::core::account;
namespace publications = quorvel::core::publications;

// Points to const because one kept value may serve several callers at once, so none of them may
// change it.
template <class T>
using Shared = std::shared_ptr<const T>;

// Turns an empty query into no search at all, instead of a search for an empty text.
std::optional<std::string> unless_empty(const std::string& query) {
  if (query.empty()) return std::nullopt;
  return query;
}

// The kept list filtered by the matched text of each item, then paged.
template <class T, class Text, class Make>
ReferencePage filtered_page(const std::vector<T>& items, const std::string& query, const std::optional<std::string>& from,
                            std::uint32_t limit, Text text, Make make) {
  // Filters the whole list before paging, so the cursor is looked up among the matches only. A
  // cursor taken from another query may therefore find nothing and give an empty page.
  std::vector<Found> found;
  for (const auto& item : items)
    if (referable::holds_every_word(text(item), query)) found.push_back(make(item));
  return page_of(found, from, limit);
}

// A page of a list that pages itself (the server's, the lead list's), as candidates in its order.
template <class Item>
ReferencePage listed_page(const std::vector<Item>& items, std::optional<std::string> next, Found (*make)(const Item&)) {
  // Filters nothing, since the list has already applied the query; its cursor is handed on as it
  // came.
  ReferencePage page;
  for (const auto& item : items) page.found.push_back(make(item));
  page.next = std::move(next);
  return page;
}

// The latest publications: up to three pages of the list, the latest first; a failure on any page
// fails them all.
Task<std::vector<publications::Listed>> latest_publications(const cloud::Scope& scope) {
  cloud::limits::Kept kept(co_await asio::this_coro::executor);
  remote::Held<publications::Listed> latest;
  remote::Walk walk;
  // The bound keeps a long history from being walked to its end: older publications beyond the
  // last page read here can't be found by "@".
  for (int page = 0; page < publication_pages; ++page) {
    // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    const remote::publications::Filter filter{.from = walk.from()};
    QV_CO_TRY(auto listed, co_await remote::publications::list(scope, filter));
    // Counted before the list is handed to take, because the walk needs the size of the page as it
    // arrived.
    const std::size_t items = listed.publications.size();
    QV_CO_CHECK(latest.take(listed.publications, kept));
    QV_CO_TRY(const bool more, walk.went_on(std::move(listed.next), items));
    if (!more) break;
  }
  // Handed on to the kept lookups.
  co_return std::move(latest).release();
}

Task<Shared<std::vector<publications::Listed>>> recent_publications(Lookups state, const cloud::Scope& scope) {
  // `state` is a by-value parameter and ends with this call, so the loader uses only `scope`,
  // which refers to the caller's object. The caller has to keep that object alive until the
  // returned task is done.
  return read_cached(state.recent.publications, cache_owner(scope), [&] { return latest_publications(scope); });
}

Task<Shared<std::vector<core::channels::Channel>>> recent_channels(Lookups state, const cloud::Scope& scope) {
  // Not a coroutine: the loader must not reach through `state`, which is gone once this returns.
  return read_cached(state.recent.channels, cache_owner(scope),
                     [&publications = state.publications] { return publications.channels(); });
}

Task<Shared<std::vector<account::Member>>> recent_members(Lookups state, const cloud::Scope& scope) {
  // Unwraps the reply inside the loader, so that what is kept is the bare list and later readers
  // need not know the reply's type.
  return read_cached(state.recent.members, cache_owner(scope), [&]() -> Task<std::vector<account::Member>> {
    QV_CO_TRY(auto listed, co_await remote::members(scope));
    co_return std::move(listed.members);
  });
}

// The four values of the strategy kind, each through its own kept value.
struct StrategySources {
  Shared<json> strategy;
  Shared<json> own_strategy;
  Shared<std::vector<account::Member>> members;
  Shared<account::User> account;
};

// Stores a result of whatever type in its slot and reports a plain bool, which lets fetches of
// different types share one vector. `read` is taken by value so that it lives in this coroutine's
// frame; the lambdas passed in are temporaries that would be gone while it waits.
template <class T, class Read>
Task<bool> into(Shared<T>& slot, Read read) {
  QV_CO_TRY(slot, co_await read());
  co_return true;
}

Task<account::User> signed_in_user(const cloud::AccountScope& scope) {
  co_return remote::settled(scope, co_await remote::me(scope));
}

Task<StrategySources> strategy_sources(Lookups state, const cloud::Scope& scope) {
  QV_CO_TRY(auto account_scope, state.shared.account_scope());
  // The fetches write into this object through references, so it has to stay in place until all of
  // them have ended. It is declared before the vector of tasks and so outlives them.
  StrategySources sources;
  std::vector<Task<bool>> fetches;
  // The lambdas refer to `state`, `scope` and `account_scope` instead of copying them. That holds
  // because this coroutine waits for the fetches below before its frame ends.
  fetches.push_back(into(sources.strategy, [&] {
    return read_cached(state.recent.strategy, cache_owner(scope), [&] { return state.strategy.strategy_document(); });
  }));
  fetches.push_back(into(sources.own_strategy, [&] {
    return read_cached(state.recent.own_strategy, cache_owner(scope),
                       [&] { return state.strategy.own_strategy_document(); });
  }));
  fetches.push_back(into(sources.members, [&] { return recent_members(state, scope); }));
  fetches.push_back(into(sources.account, [&] {
    return read_cached(state.recent.account, cache_owner(scope), [&] { return signed_in_user(account_scope); });
  }));
  // One failed fetch fails the strategy kind as a whole; no list is built from the values that did
  // arrive.
  QV_CO_CHECK(co_await runtime::all_of(std::move(fetches)));
  co_return sources;
}

Task<ReferencePage> ideas(Lookups state, const std::string& query, const std::optional<std::string>& from,
                          std::uint32_t limit) {
  // Only the words go into the filter. The cursor and the limit travel beside it, because the idea
  // list does its own paging.
  core::ideas::IdeaFilter filter{.search = unless_empty(query)};
  QV_CO_TRY(auto listed, co_await state.ideas.ideas(std::move(filter), from, limit));
  co_return listed_page(listed.ideas, std::move(listed.next), &referable::from_idea);
}

Task<ReferencePage> assets(const cloud::Scope& scope, const std::string& query, const std::optional<std::string>& from,
                           std::uint32_t limit) {
  const remote::assets::Filter filter{.search = unless_empty(query), .from = from, .limit = limit};
  QV_CO_TRY(auto listed, co_await remote::assets::list(scope, filter));
  co_return listed_page(listed.assets, std::move(listed.next), &referable::from_asset);
}

Task<ReferencePage> leads(Lookups state, const std::string& query, const std::optional<std::string>& from,
                          std::uint32_t limit) {
  // Here the cursor and the limit are part of the query itself, unlike in the idea search.
  core::search::Query lead_query;
  lead_query.search = unless_empty(query);
  lead_query.cursor = from;
  lead_query.limit = limit;
  lead_query.order = core::search::Order::run;
  QV_CO_TRY(auto listed, co_await state.leads.list(std::move(lead_query)));
  co_return listed_page(listed.leads, std::move(listed.next), &referable::from_lead);
}

// One kind searched into its slot; what a search without a kind waits for, kind by kind.
awaitable<void> search_into(Lookups state, AttachmentKind kind, const std::string& query, std::uint32_t limit,
                            std::optional<Result<ReferencePage>>& slot) {
  // If the search throws, the slot stays empty and the exception reaches the group instead, so the
  // caller has to look at both.
  slot.emplace(co_await search_kind(state, kind, query, std::nullopt, limit));
}

}  // namespace

// Cuts one page out of a complete list, with the id of the first item not yet shown as the cursor.
// For a, b, c, d and a limit of 2 the first page is a, b with next "c"; asked from "c" it gives c,
// d and no next. If the item behind the cursor has left the list, the page is empty and paging
// ends.
ReferencePage page_of(const std::vector<Found>& items, const std::optional<std::string>& from, std::size_t limit) {
  std::size_t start = 0;
  if (from) {
    while (start < items.size() && items[start].id != *from) ++start;
    if (start == items.size()) return {};
  }
  ReferencePage page;
  const std::size_t end = std::min(items.size(), start + limit);
  page.found.assign(items.begin() + static_cast<std::ptrdiff_t>(start), items.begin() + static_cast<std::ptrdiff_t>(end));
  if (end < items.size()) page.next = items[end].id;
  return page;
}

Task<ReferencePage> search_kind(Lookups state, AttachmentKind kind, std::string query,
                                std::optional<std::string> from, std::uint32_t limit) {
  // Answered before a scope is asked for, because settings come from a constant table; this kind
  // works even when no scope can be had.
  if (kind == AttachmentKind::setting) co_return page_of(referable::settings(query), from, limit);
  QV_CO_TRY(auto scope, state.shared.scope());
  switch (kind) {
    case AttachmentKind::idea: co_return co_await ideas(state, query, from, limit);
    case AttachmentKind::asset: co_return co_await assets(scope, query, from, limit);
    case AttachmentKind::lead: co_return co_await leads(state, query, from, limit);
    case AttachmentKind::publication: {
      QV_CO_TRY(auto latest, co_await recent_publications(state, scope));
      // Matches the full content and not only the title shown, so a hit may come from a word the
      // candidate doesn't display.
      co_return filtered_page(
          *latest, query, from, limit, [](const publications::Listed& p) -> const std::string& { return p.content; },
          &referable::from_listed);
    }
    case AttachmentKind::channel: {
      QV_CO_TRY(auto channels, co_await recent_channels(state, scope));
      // from_channels has applied the query already, so only the paging is left.
      co_return page_of(referable::from_channels(*channels, query), from, limit);
    }
    case AttachmentKind::member: {
      QV_CO_TRY(auto members, co_await recent_members(state, scope));
      co_return filtered_page(
          *members, query, from, limit, [](const account::Member& m) -> const std::string& { return m.email; },
          &referable::from_member);
    }
    case AttachmentKind::strategy: {
      QV_CO_TRY(auto sources, co_await strategy_sources(state, scope));
      // Titles, ids and the query are handled together in strategy_items, and the signed-in user's
      // id goes along so that this user isn't listed again among the members.
      auto items = referable::strategy_items(referable::strategy_entries(*sources.strategy),
                                             referable::strategy_entries(*sources.own_strategy), *sources.members,
                                             sources.account->id, query);
      co_return page_of(items, from, limit);
    }
    // Answered above the switch and named here only to complete the cases.
    case AttachmentKind::setting: break;
  }
  co_return ReferencePage{};
}

Task<ReferencePage> search(Lookups state, std::string query, std::optional<AttachmentKind> kind,
                           std::optional<std::string> from) {
  std::string trimmed(core::trim(query));
  // A named kind gets a full page and honours the cursor. Without a kind `from` is not used, since
  // one cursor could not stand for several lists.
  if (kind) co_return co_await search_kind(state, *kind, std::move(trimmed), std::move(from), page_size);

  using enum AttachmentKind;
  struct Searched {
    AttachmentKind kind;
    std::uint32_t limit;
  };
  // An empty query offers only ideas and publications; the other kinds join once there is a word
  // to match. The order here is also the order of the joined candidates.
  std::vector<Searched> kinds{{idea, first_kinds_size}, {publication, first_kinds_size}};
  if (!trimmed.empty())
    for (auto other : {lead, asset, channel, member, setting, strategy}) kinds.push_back({other, other_kinds_size});

  // Every kind at once, each into its own slot; the slots keep the kinds' order whatever order they end in.
  std::vector<std::optional<Result<ReferencePage>>> slots(kinds.size());
  auto ex = co_await asio::this_coro::executor;
  using Op = decltype(asio::co_spawn(ex, search_into(state, idea, trimmed, 0, slots[0]), asio::deferred));
  // The slots already have their final size, so the references handed to the operations stay valid
  // while this vector grows.
  std::vector<Op> ops;
  // With asio::deferred nothing starts in this loop; the searches begin together when the group is
  // awaited. They refer to `trimmed` and `slots`, which live in this frame until the wait is over.
  for (std::size_t i = 0; i < kinds.size(); ++i)
    ops.push_back(asio::co_spawn(ex, search_into(state, kinds[i].kind, trimmed, kinds[i].limit, slots[i]),
                                 asio::deferred));
  auto group = asio::experimental::make_parallel_group(std::move(ops));
  // Waits for every search, so a failed one does not cancel the rest. `errors` follows the order
  // in which the operations were added, which lets one index serve kinds, slots and errors alike.
  auto [order, errors] = co_await std::move(group).async_wait(asio::experimental::wait_for_all(), asio::deferred);
  (void)order;

  ReferencePage joined;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::string failure;
    if (errors[i]) {
      // An exception_ptr can't be read directly, so it is thrown again here to get at its message.
      try {
        std::rethrow_exception(errors[i]);
      } catch (const std::exception& e) {
        failure = e.what();
      }
    } else if (!slots[i] || !*slots[i]) {
      // Tells a search that returned an error, whose message is used, from one that left its slot
      // empty.
      failure = slots[i] ? slots[i]->error().message : std::string("the search did not end");
    }
    if (!failure.empty()) {
      // A failure costs only its own kind: it is logged and the search still succeeds, even with
      // an empty page if no kind could be searched.
      logs::record(logs::Level::warn, "reference-search-incomplete", "\"@\" left out a kind it could not search: " + failure);
      continue;
    }
    // Takes over the candidates but not the kind's cursor, so the joined page has no next. To see
    // more, a caller asks again and names the kind.
    for (auto& found : (*slots[i])->found) joined.found.push_back(std::move(found));
  }
  co_return joined;
}

}  // namespace references

Task<core::chats::ReferencePage> References::search_references(std::string query,
                                                                std::optional<core::messages::AttachmentKind> kind,
                                                                std::optional<std::string> from) {
  return references::search(lookups_, std::move(query), kind, std::move(from));
}

}  // namespace quorvel::state

namespace quorvel::state::referable {

// Reads through the same kept list as the member search, so a recent "@" can spare this call a
// request and the other way round.
Task<std::shared_ptr<const std::vector<core::account::Member>>> members(Lookups state) {
  QV_CO_TRY(auto scope, state.shared.scope());
  co_return co_await references::recent_members(state, scope);
}

}  // namespace quorvel::state::referable
