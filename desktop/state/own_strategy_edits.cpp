// The assistant's edits of the member's own draft: read, change, save whole, under the draft's lock.

#include <algorithm>
#include <utility>

#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "state/drafting.hpp"
#include "state/strategy.hpp"

namespace quorvel::state {

namespace strategy {
QV_JSON_DEFINE(OwnStrategyChange)
}  // namespace strategy

using quorvel::core::fail;
using quorvel::core::Result;
using MemberStrategy = Strategy::MemberStrategy;

namespace {

// The list's place for a new item: `at` when given, else the first item it matches, else the end.
template <class T, class Same>
Result<void> put(std::vector<T>& list, T item, std::optional<std::size_t> at, drafting::MemberList which,
                 Same same) {
  if (!at) {
    auto match = std::ranges::find_if(list, [&](const T& there) { return same(there, item); });
    if (match != list.end()) at = static_cast<std::size_t>(match - list.begin());
  }
  return drafting::set_at(list, std::move(item), at, drafting::label(which));
}

constexpr auto never = [](const auto&, const auto&) { return false; };
constexpr auto equal = [](const auto& a, const auto& b) { return a == b; };
constexpr auto same_id = [](const auto& a, const auto& b) { return a.id == b.id; };

Result<void> apply(MemberStrategy& s, drafting::MemberItem item, std::optional<std::size_t> at) {
  using drafting::MemberKind;
  using drafting::MemberList;
  switch (item.kind()) {
    case MemberKind::role:
      s.role = core::tidy_text(std::get<0>(std::move(item)));
      return {};
    case MemberKind::instructions:
      s.instructions = core::tidy_text(std::get<1>(std::move(item)));
      return {};
    case MemberKind::expertise:
      return put(s.expertise, std::string(core::trim(std::get<2>(item))), at, MemberList::expertise, equal);
    case MemberKind::fact: return put(s.facts, std::get<3>(std::move(item)), at, MemberList::facts, never);
    case MemberKind::goal: return put(s.goals, std::get<4>(item), at, MemberList::goals, equal);
    case MemberKind::org_pillar:
      return put(s.org_pillars, std::get<5>(std::move(item)), at, MemberList::org_pillars, same_id);
    case MemberKind::pillar: return put(s.pillars, std::get<6>(std::move(item)), at, MemberList::pillars, same_id);
    case MemberKind::example: return put(s.examples, std::get<7>(std::move(item)), at, MemberList::examples, never);
  }
  return {};
}

Result<void> remove(MemberStrategy& s, drafting::MemberList list, std::size_t at) {
  using drafting::MemberList;
  const auto name = drafting::label(list);
  switch (list) {
    case MemberList::expertise: return drafting::remove_at(s.expertise, at, name);
    case MemberList::facts: return drafting::remove_at(s.facts, at, name);
    case MemberList::goals: return drafting::remove_at(s.goals, at, name);
    case MemberList::org_pillars: return drafting::remove_at(s.org_pillars, at, name);
    case MemberList::pillars: return drafting::remove_at(s.pillars, at, name);
    case MemberList::examples: return drafting::remove_at(s.examples, at, name);
  }
  return {};
}

template <class T>
void replace(T& part, std::optional<T>& given) {
  if (given) part = std::move(*given);
}

void apply(MemberStrategy& s, strategy::OwnStrategyChange change) {
  if (change.role) s.role = core::tidy_text(change.role);
  replace(s.expertise, change.expertise);
  replace(s.facts, change.facts);
  replace(s.goals, change.goals);
  replace(s.org_pillars, change.org_pillars);
  replace(s.pillars, change.pillars);
  replace(s.voice, change.voice);
  replace(s.style, change.style);
  replace(s.examples, change.examples);
  if (change.instructions) s.instructions = core::tidy_text(change.instructions);
}

}  // namespace

Task<MemberStrategy> Strategy::own_strategy_to_edit() {
  QV_CO_TRY(auto draft, co_await own_strategy_draft());
  if (draft) co_return std::move(draft->strategy);
  QV_CO_TRY(auto published, co_await own_strategy());
  co_return std::move(published.strategy);
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::edit_own_draft(
    std::function<Result<void>(MemberStrategy&)> change) {
  auto guard = co_await own_draft_lock_.lock();
  QV_CO_TRY(auto strategy, co_await own_strategy_to_edit());
  QV_CO_CHECK(change(strategy));
  auto save = store_own_draft(std::move(strategy));
  co_return co_await std::move(save);
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::update_own_strategy_draft(
    strategy::OwnStrategyChange change) {
  auto edit = edit_own_draft([&](MemberStrategy& s) -> Result<void> {
    apply(s, std::move(change));
    return {};
  });
  co_return co_await std::move(edit);
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::set_own_strategy_item(drafting::MemberItem item,
                                                                                     std::optional<std::size_t> at) {
  auto edit = edit_own_draft([&](MemberStrategy& s) { return apply(s, std::move(item), at); });
  co_return co_await std::move(edit);
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::remove_own_strategy_item(drafting::MemberList list,
                                                                                        std::size_t at) {
  auto edit = edit_own_draft([&](MemberStrategy& s) { return remove(s, list, at); });
  co_return co_await std::move(edit);
}

// Under the draft's lock too, so an edit in flight is not dropped by publishing the draft it read.
Task<Strategy::Versioned<MemberStrategy>> Strategy::publish_own_strategy() {
  auto guard = co_await own_draft_lock_.lock();
  QV_CO_TRY(auto draft, co_await own_strategy_draft());
  if (!draft) co_return fail(strategy::nothing_of_yours_to_publish);
  auto save = save_own_strategy(std::move(draft->strategy));
  co_return co_await std::move(save);
}

}  // namespace quorvel::state
