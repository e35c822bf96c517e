// The assistant's edits of the organisation's draft: each reads the strategy to edit, changes it in
// memory and saves it whole, holding the draft's lock from the read to the save.

#include <utility>

#include "core/json/codec.hpp"
#include "state/strategy.hpp"

namespace quorvel::state {

namespace strategy {

QV_JSON_DEFINE(StrategyChange)

StrategyChange::OrgStrategy StrategyChange::applied_to(OrgStrategy strategy) && {
  const auto put = [](auto& part, auto& given) {
    if (given) part = std::move(*given);
  };
  put(strategy.positioning, positioning);
  put(strategy.audiences, audiences);
  put(strategy.messaging, messaging);
  put(strategy.pillars, pillars);
  put(strategy.voice, voice);
  put(strategy.style, style);
  put(strategy.examples, examples);
  put(strategy.goals, goals);
  put(strategy.channels, channels);
  put(strategy.design_system, design_system);
  return strategy;
}

}  // namespace strategy

Task<Strategy::OrgStrategy> Strategy::editable_strategy() {
  QV_CO_TRY(auto draft, co_await strategy_draft());
  if (draft) co_return std::move(draft->strategy);
  QV_CO_TRY(auto published, co_await strategy());
  co_return std::move(published.strategy);
}

template <class Change>
Task<std::optional<Strategy::Draft<Strategy::OrgStrategy>>> Strategy::edit_org_draft(Change change) {
  auto held = co_await org_draft_.lock();
  QV_CO_TRY(auto edited, co_await editable_strategy());
  QV_CO_CHECK(change(edited));
  co_return co_await save_org_draft(std::move(edited));
}

Task<std::optional<Strategy::Draft<Strategy::OrgStrategy>>> Strategy::set_strategy_item(drafting::OrgItem item,
                                                                                        std::optional<std::size_t> at) {
  // Named: GCC 12 mishandles temporaries inside a co_await expression.
  auto set = [&item, at](OrgStrategy& edited) { return drafting::apply(edited, std::move(item), at); };
  co_return co_await edit_org_draft(std::move(set));
}

Task<std::optional<Strategy::Draft<Strategy::OrgStrategy>>> Strategy::remove_strategy_item(drafting::OrgList list,
                                                                                           std::size_t at) {
  auto remove = [list, at](OrgStrategy& edited) { return drafting::remove(edited, list, at); };
  co_return co_await edit_org_draft(std::move(remove));
}

Task<std::optional<Strategy::Draft<Strategy::OrgStrategy>>> Strategy::update_strategy_draft(
    strategy::StrategyChange change) {
  auto replace = [&change](OrgStrategy& edited) {
    edited = std::move(change).applied_to(std::move(edited));
    return core::Result<void>();
  };
  co_return co_await edit_org_draft(std::move(replace));
}

// Held too while the draft read is published, so that no edit lands between the read and the
// publishing, to be dropped with the draft.
Task<Strategy::Versioned<Strategy::OrgStrategy>> Strategy::publish_strategy() {
  auto held = co_await org_draft_.lock();
  QV_CO_TRY(auto draft, co_await strategy_draft());
  if (!draft) co_return core::fail(strategy::nothing_to_publish);
  co_return co_await save_strategy(std::move(draft->strategy));
}

}  // namespace quorvel::state
