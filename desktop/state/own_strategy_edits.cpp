// The assistant's edits of the member's own draft: each reads the strategy to edit, changes it in
// memory and saves it whole, holding the draft's lock from the read to the save.

#include <utility>

#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "state/drafting.hpp"
#include "state/strategy.hpp"

namespace quorvel::state {

using MemberStrategy = Strategy::MemberStrategy;

namespace strategy {

QV_JSON_DEFINE(OwnStrategyChange)

MemberStrategy OwnStrategyChange::applied_to(MemberStrategy strategy) && {
  // A part that was not given stays as it was. A given one replaces the whole part and is not
  // merged, so a caller who wants to add one fact has to send the full list.
  const auto put = [](auto& part, auto& given) {
    if (given) part = std::move(*given);
  };
  // The role and the instructions are free text and pass through the tidying step, unlike the
  // parts moved over as they are.
  if (role) strategy.role = core::tidy_text(role);
  put(strategy.expertise, expertise);
  put(strategy.facts, facts);
  put(strategy.goals, goals);
  put(strategy.org_pillars, org_pillars);
  put(strategy.pillars, pillars);
  put(strategy.voice, voice);
  put(strategy.style, style);
  put(strategy.examples, examples);
  if (instructions) strategy.instructions = core::tidy_text(instructions);
  return strategy;
}

}  // namespace strategy

// The draft wins over the published strategy, which is read only when there is no draft. The first
// edit thus starts from what is published, and later ones build on the draft.
Task<MemberStrategy> Strategy::own_strategy_to_edit() {
  QV_CO_TRY(auto draft, co_await own_strategy_draft());
  if (draft) co_return std::move(draft->strategy);
  QV_CO_TRY(auto published, co_await own_strategy());
  co_return std::move(published.strategy);
}

// The common path of the edits. The lock is taken before the read and released when the coroutine
// ends, after the save; a narrower hold would let two edits start from the same strategy and the
// later save drop the earlier change.
template <class Change>
Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::edit_own_draft(Change change) {
  auto held = co_await own_draft_.lock();
  QV_CO_TRY(auto edited, co_await own_strategy_to_edit());
  // A refused change returns here, before the save, so a half-edited strategy stays in memory and
  // the stored draft is untouched.
  QV_CO_CHECK(change(edited));
  co_return co_await save_own_draft(std::move(edited));
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::set_own_strategy_item(drafting::MemberItem item,
                                                                                     std::optional<std::size_t> at) {
  // Named: GCC 12 mishandles temporaries inside a co_await expression.
  auto set = [&item, at](MemberStrategy& edited) { return drafting::apply(edited, std::move(item), at); };
  co_return co_await edit_own_draft(std::move(set));
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::remove_own_strategy_item(drafting::MemberList list,
                                                                                        std::size_t at) {
  auto take = [list, at](MemberStrategy& edited) { return drafting::remove(edited, list, at); };
  co_return co_await edit_own_draft(std::move(take));
}

Task<std::optional<Strategy::Draft<MemberStrategy>>> Strategy::update_own_strategy_draft(
    strategy::OwnStrategyChange change) {
  // The change is used up by this call, which is fine because the edit runs it once. It reports
  // success in each case, since replacing parts has no refusal of its own.
  auto replace = [&change](MemberStrategy& edited) {
    edited = std::move(change).applied_to(std::move(edited));
    return core::Result<void>();
  };
  co_return co_await edit_own_draft(std::move(replace));
}

// Takes the same lock as the edits, so the draft cannot change between being read and being
// published. Without a draft it fails, and does not publish the current strategy again.
Task<Strategy::Versioned<MemberStrategy>> Strategy::publish_own_strategy() {
  auto held = co_await own_draft_.lock();
  QV_CO_TRY(auto draft, co_await own_strategy_draft());
  if (!draft) co_return core::fail(strategy::nothing_of_yours_to_publish);
  co_return co_await save_own_strategy(std::move(draft->strategy));
}

}  // namespace quorvel::state
