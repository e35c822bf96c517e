#pragma once
// The strategy service: the organisation's strategy and the signed-in member's own, each with its
// published versions and its one draft, read fresh from the server on every call (nothing is kept);
// the brief of a writing task and the check of a text against it; another member's published strategy.
// Every write the server takes announces `strategy` once, whatever it answered; reads and failures
// announce nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/strategy/brief.hpp"
#include "core/strategy/lint.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/versions.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"
#include "state/member_items.hpp"

namespace quorvel::state {

struct Shared;

namespace strategy {

inline constexpr const char* no_such_member = "No member of this org has that id.";
inline constexpr const char* no_such_version = "No version of this strategy has that id.";

// Any page size asked of the versions is brought into this range (0 counts as 1).
inline constexpr std::uint32_t fewest_versions = 1;
inline constexpr std::uint32_t most_versions = 50;

inline constexpr const char* nothing_of_yours_to_publish = "Nothing is drafted to publish: draft your strategy first.";

// A change to the member's own draft, part by part: a part given replaces that part whole, one left
// out (or null) stays. `role` and `instructions` are trimmed, and clear their part when blank.
struct OwnStrategyChange {
  std::optional<std::string> role;
  std::optional<std::vector<std::string>> expertise;
  std::optional<std::vector<core::strategy::member::Fact>> facts;
  std::optional<std::vector<core::strategy::member::Aim>> goals;
  std::optional<std::vector<core::strategy::member::Pick>> org_pillars;
  std::optional<std::vector<core::strategy::pillars::Pillar>> pillars;
  std::optional<core::strategy::voice::Voice> voice;
  std::optional<core::strategy::style::Style> style;
  std::optional<std::vector<core::strategy::examples::Example>> examples;
  std::optional<std::string> instructions;

  static constexpr auto describe() {
    using C = OwnStrategyChange;
    namespace json = core::json;
    return json::record<C>("A change to the member's own strategy, part by part, as [`StrategyChange`]; an empty "
                           "`role`\nor `instructions` clears it.",
                           json::field<&C::role>("role").or_default(),
                           json::field<&C::expertise>("expertise").or_default(),
                           json::field<&C::facts>("facts").or_default(), json::field<&C::goals>("goals").or_default(),
                           json::field<&C::org_pillars>("orgPillars").or_default(),
                           json::field<&C::pillars>("pillars").or_default(),
                           json::field<&C::voice>("voice").or_default(), json::field<&C::style>("style").or_default(),
                           json::field<&C::examples>("examples").or_default(),
                           json::field<&C::instructions>("instructions").or_default())
        .closed();
  }
};
QV_JSON(OwnStrategyChange);

}  // namespace strategy

class Strategy {
 public:
  using OrgStrategy = core::strategy::org::Strategy;
  using MemberStrategy = core::strategy::member::MemberStrategy;
  using WritingTask = core::strategy::brief::Task;
  template <class T>
  using Versioned = core::strategy::versions::Versioned<T>;
  template <class T>
  using Draft = core::strategy::versions::Draft<T>;
  template <class T>
  using History = core::strategy::versions::History<T>;

  explicit Strategy(Shared& shared);

  // The organisation's document: as published, its draft (none for the JSON null; a draft answered
  // not found is a failure), its draft saved whole (none when the server keeps none) or discarded
  // (done when there was none), published whole, a page of its versions, one version deleted.
  Task<Versioned<OrgStrategy>> strategy();
  Task<std::optional<Draft<OrgStrategy>>> strategy_draft();
  Task<std::optional<Draft<OrgStrategy>>> save_strategy_draft(OrgStrategy strategy);
  Task<void> discard_strategy_draft();
  Task<Versioned<OrgStrategy>> save_strategy(OrgStrategy strategy);
  Task<History<OrgStrategy>> strategy_versions(std::optional<std::string> from, std::uint32_t limit);
  // An id the server does not know fails with strategy::no_such_version.
  Task<void> delete_strategy_version(std::string id);

  // The same of the signed-in member's own document.
  Task<Versioned<MemberStrategy>> own_strategy();
  Task<std::optional<Draft<MemberStrategy>>> own_strategy_draft();
  Task<std::optional<Draft<MemberStrategy>>> save_own_strategy_draft(MemberStrategy strategy);
  Task<void> discard_own_strategy_draft();
  Task<Versioned<MemberStrategy>> save_own_strategy(MemberStrategy strategy);
  Task<History<MemberStrategy>> own_strategy_versions(std::optional<std::string> from, std::uint32_t limit);
  Task<void> delete_own_strategy_version(std::string id);

  // The assistant's edits of the member's own draft. Each starts from own_strategy_to_edit (the
  // draft's strategy, else the published one), changes it and saves it whole as the draft, answering
  // the draft as saved (none when the server keeps none). From the read to the save each holds the
  // draft's lock, which the page's save_own_strategy_draft takes too, so two edits made at once on
  // this computer both land. A refusal saves nothing.
  Task<MemberStrategy> own_strategy_to_edit();
  Task<std::optional<Draft<MemberStrategy>>> update_own_strategy_draft(strategy::OwnStrategyChange change);
  // A text kind sets its text (`at` unused); a list kind goes at `at`, else in place of the one it
  // matches, else at the end. An `at` past the list's end is refused with drafting::remove_at's
  // sentences.
  Task<std::optional<Draft<MemberStrategy>>> set_own_strategy_item(drafting::MemberItem item,
                                                                   std::optional<std::size_t> at);
  Task<std::optional<Draft<MemberStrategy>>> remove_own_strategy_item(drafting::MemberList list, std::size_t at);
  // The draft's strategy saved as the next version; with no draft, strategy::nothing_of_yours_to_publish
  // and nothing sent.
  Task<Versioned<MemberStrategy>> publish_own_strategy();

  // Each document as published, as its JSON form without its version, for the chat's references.
  Task<nlohmann::ordered_json> strategy_document();
  Task<nlohmann::ordered_json> own_strategy_document();

  // Another member's published strategy; a member the server does not know fails with
  // strategy::no_such_member.
  Task<Versioned<MemberStrategy>> member_strategy(std::string member_id);

  // Both documents read at once, each to its end; the organisation's failure is told before the
  // member's. The versions that come with them are not used.
  Task<core::strategy::brief::Brief> brief(WritingTask task);
  // The text, unchanged, linted against the task's brief: the findings in the lint's order.
  Task<std::vector<core::strategy::lint::Finding>> check_text(std::string text, WritingTask task);

 private:
  // The member's draft saved whole, the draft's lock held by the caller.
  Task<std::optional<Draft<MemberStrategy>>> store_own_draft(MemberStrategy strategy);
  Task<std::optional<Draft<MemberStrategy>>> edit_own_draft(
      std::function<core::Result<void>(MemberStrategy&)> change);

  Shared& shared_;
  runtime::AsyncMutex own_draft_lock_;
};

}  // namespace quorvel::state
