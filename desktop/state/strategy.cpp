/*
 * Serves two strategies side by side, the organisation's and the member's own, with matching
 * methods for drafts, versions and documents. Saving a draft goes through a lock per strategy; the
 * other methods here take no lock. Deleting a version announces the strategy topic once the server
 * confirms it. The brief joins both published strategies for one writing task, and `check_text`
 * judges a text against that same brief.
 */
#include "state/strategy.hpp"

#include <algorithm>
#include <utility>

#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "remote/strategy.hpp"
#include "runtime/at_once.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;
namespace brief = quorvel::core::strategy::brief;
namespace lint = quorvel::core::strategy::lint;

namespace {

// A limit out of range is pulled to the nearest bound instead of being refused: 0 becomes
// `fewest_versions`, and a huge one becomes `most_versions`.
std::uint32_t bounded(std::uint32_t limit) {
  return std::clamp(limit, strategy::fewest_versions, strategy::most_versions);
}

}  // namespace

// Two locks, so that saving the organisation's draft does not wait for a save of the member's own.
Strategy::Strategy(Shared& shared)
    : shared_(shared), org_draft_(shared.executor), own_draft_(shared.executor) {}

Task<std::optional<Strategy::Draft<Strategy::OrgStrategy>>> Strategy::save_strategy_draft(OrgStrategy strategy) {
  auto held = co_await org_draft_.lock();
  // Awaited here and not returned as a task, because `held` has to live until the save has
  // finished; otherwise the lock would be let go first and two saves could overlap.
  co_return co_await save_org_draft(std::move(strategy));
}

Task<Strategy::History<Strategy::OrgStrategy>> Strategy::strategy_versions(std::optional<std::string> from,
                                                                           std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::strategy::versions(scope, from, bounded(limit));
}

Task<void> Strategy::delete_strategy_version(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::strategy::delete_version(scope, id));
  // The request worked but removed nothing, so this fails without announcing a change.
  if (!removed) co_return fail(strategy::no_such_version);
  shared_.announce({Topic::strategy});
  co_return Result<void>();
}

Task<std::optional<Strategy::Draft<Strategy::MemberStrategy>>> Strategy::save_own_strategy_draft(
    MemberStrategy strategy) {
  auto held = co_await own_draft_.lock();
  // Same need as in `save_strategy_draft`: the await keeps the lock held for the whole save.
  co_return co_await save_own_draft(std::move(strategy));
}

Task<Strategy::History<Strategy::MemberStrategy>> Strategy::own_strategy_versions(std::optional<std::string> from,
                                                                                  std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::strategy::own_versions(scope, from, bounded(limit));
}

Task<void> Strategy::delete_own_strategy_version(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::strategy::delete_own_version(scope, id));
  if (!removed) co_return fail(strategy::no_such_version);
  // Both strategies announce the same topic, so listeners cannot tell from it which one changed.
  shared_.announce({Topic::strategy});
  co_return Result<void>();
}

Task<nlohmann::ordered_json> Strategy::strategy_document() {
  QV_CO_TRY(auto published, co_await strategy());
  // Written from the typed strategy, so the document has the shape the codec gives it, without the
  // rest of what was published.
  co_return core::json::write(published.strategy);
}

Task<nlohmann::ordered_json> Strategy::own_strategy_document() {
  QV_CO_TRY(auto published, co_await own_strategy());
  co_return core::json::write(published.strategy);
}

Task<brief::Brief> Strategy::brief(WritingTask task) {
  QV_CO_TRY(auto scope, shared_.scope());
  // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
  auto reads = runtime::both_finished(remote::strategy::org(scope), remote::strategy::own(scope));
  // Both reads are over before either result is looked at. If both failed, the organisation's
  // error is the one returned.
  auto [org, own] = co_await std::move(reads);
  if (!org) co_return fail(std::move(org).error());
  if (!own) co_return fail(std::move(own).error());
  co_return brief::build(org->strategy, own->strategy, task);
}

Task<std::vector<lint::Finding>> Strategy::check_text(std::string text, WritingTask task) {
  // Reads both strategies anew on each call, so a check follows the latest published ones, and a
  // failed read fails the check instead of giving no findings.
  QV_CO_TRY(auto made, co_await brief(task));
  co_return lint::check(text, made);
}

}  // namespace quorvel::state
