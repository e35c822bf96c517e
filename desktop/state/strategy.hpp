#pragma once
// The strategy service: the organisation's strategy and the signed-in member's own, each with its
// published versions and its one draft, read fresh from the server on every call (nothing is kept);
// the brief of a writing task and the check of a text against it; another member's published strategy.
// Every write the server takes announces `strategy` once, whatever it answered; reads and failures
// announce nothing.

#include <cstdint>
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
#include "state/drafting.hpp"
#include "state/member_items.hpp"
#include "state/through.hpp"
#include "remote/strategy.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

namespace strategy {

inline constexpr char no_such_member[] = "No member of this org has that id.";
inline constexpr const char* no_such_version = "No version of this strategy has that id.";

// Any page size asked of the versions is brought into this range (0 counts as 1).
inline constexpr std::uint32_t fewest_versions = 1;
inline constexpr std::uint32_t most_versions = 50;

inline constexpr const char* nothing_to_publish = "Nothing is drafted to publish: draft the strategy first.";

// A change of the organisation's draft, part by part: a part given replaces the draft's whole, a
// part left out or null keeps it. Nothing given is trimmed, merged or counted.
struct StrategyChange {
  using OrgStrategy = core::strategy::org::Strategy;
  std::optional<core::strategy::org::Positioning> positioning;
  std::optional<std::vector<core::strategy::org::Audience>> audiences;
  std::optional<core::strategy::org::Messaging> messaging;
  std::optional<std::vector<core::strategy::pillars::Pillar>> pillars;
  std::optional<core::strategy::voice::Voice> voice;
  std::optional<core::strategy::style::Style> style;
  std::optional<std::vector<core::strategy::examples::Example>> examples;
  std::optional<std::vector<core::strategy::org::Goal>> goals;
  std::optional<std::vector<core::strategy::org::ChannelNote>> channels;
  std::optional<std::vector<std::string>> design_system;

  static constexpr auto describe() {
    namespace json = core::json;
    return json::record<StrategyChange>(
               "A change to the org's strategy, part by part: each part given replaces the one it had, each\n"
               "left out stays. In JSON, a new tone and nothing else:\n"
               "`{ \"voice\": { \"traits\": [ \u2026 ], \"tone\": { \"serious\": 1 }, \"situations\": [] } }`.",
               json::field<&StrategyChange::positioning>("positioning").or_default(),
               json::field<&StrategyChange::audiences>("audiences").or_default(),
               json::field<&StrategyChange::messaging>("messaging").or_default(),
               json::field<&StrategyChange::pillars>("pillars").or_default(),
               json::field<&StrategyChange::voice>("voice").or_default(),
               json::field<&StrategyChange::style>("style").or_default(),
               json::field<&StrategyChange::examples>("examples").or_default(),
               json::field<&StrategyChange::goals>("goals").or_default(),
               json::field<&StrategyChange::channels>("channels").or_default(),
               json::field<&StrategyChange::design_system>("designSystem").or_default())
        .closed();
  }

  // The strategy with each given part in place of its own.
  OrgStrategy applied_to(OrgStrategy strategy) &&;
};
QV_JSON(StrategyChange);

inline constexpr const char* nothing_of_yours_to_publish = "Nothing is drafted to publish: draft your strategy first.";

// A change of the member's own draft, part by part, as StrategyChange; `role` and `instructions`
// are trimmed of Unicode white space, and clear their part when nothing is left.
struct OwnStrategyChange {
  using MemberStrategy = core::strategy::member::MemberStrategy;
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

  MemberStrategy applied_to(MemberStrategy strategy) &&;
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
  Task<std::optional<Draft<OrgStrategy>>> save_strategy_draft(OrgStrategy strategy);
  Task<History<OrgStrategy>> strategy_versions(std::optional<std::string> from, std::uint32_t limit);
  // An id the server does not know fails with strategy::no_such_version.
  Task<void> delete_strategy_version(std::string id);

  // What the assistant's edits of the organisation's draft start from: the draft's strategy, else
  // the published one (read only when there is no draft).
  Task<OrgStrategy> editable_strategy();
  // One item set or removed, or whole parts replaced, then the strategy saved whole as the draft:
  // the draft as saved, none when the server keeps none. A place past a list's end is refused with
  // drafting::no_such_place and nothing is saved.
  Task<std::optional<Draft<OrgStrategy>>> set_strategy_item(drafting::OrgItem item, std::optional<std::size_t> at);
  Task<std::optional<Draft<OrgStrategy>>> remove_strategy_item(drafting::OrgList list, std::size_t at);
  Task<std::optional<Draft<OrgStrategy>>> update_strategy_draft(strategy::StrategyChange change);
  // The draft published whole as the next version; with none, strategy::nothing_to_publish.
  Task<Versioned<OrgStrategy>> publish_strategy();

  // The same of the signed-in member's own document.
  Task<std::optional<Draft<MemberStrategy>>> save_own_strategy_draft(MemberStrategy strategy);
  Task<History<MemberStrategy>> own_strategy_versions(std::optional<std::string> from, std::uint32_t limit);
  Task<void> delete_own_strategy_version(std::string id);

  // What the assistant's edits of the member's own draft start from, as editable_strategy for the
  // organisation's. The edits hold the member's draft lock from the read to the save, as the
  // organisation's hold theirs: a list's item goes at `at`, else in place of the one it matches
  // (an area of expertise or goal by itself, an org pillar or pillar by its id), else at the end.
  Task<MemberStrategy> own_strategy_to_edit();
  Task<std::optional<Draft<MemberStrategy>>> set_own_strategy_item(drafting::MemberItem item,
                                                                   std::optional<std::size_t> at);
  Task<std::optional<Draft<MemberStrategy>>> remove_own_strategy_item(drafting::MemberList list, std::size_t at);
  Task<std::optional<Draft<MemberStrategy>>> update_own_strategy_draft(strategy::OwnStrategyChange change);
  // The draft published whole as the next version; with none, strategy::nothing_of_yours_to_publish.
  // It holds the draft's lock too, so an edit in flight is published with the draft, not after it.
  Task<Versioned<MemberStrategy>> publish_own_strategy();

  // Each document as published, as its JSON form without its version, for the chat's references.
  Task<nlohmann::ordered_json> strategy_document();
  Task<nlohmann::ordered_json> own_strategy_document();

  // Both documents read at once, each to its end; the organisation's failure is told before the
  // member's. The versions that come with them are not used.
  Task<core::strategy::brief::Brief> brief(WritingTask task);
  // The text, unchanged, linted against the task's brief: the findings in the lint's order.
  Task<std::vector<core::strategy::lint::Finding>> check_text(std::string text, WritingTask task);

 private:
  // Applies one change to the strategy to edit and saves it, holding the draft's lock throughout.
  template <class Change>
  Task<std::optional<Draft<OrgStrategy>>> edit_org_draft(Change change);
  template <class Change>
  Task<std::optional<Draft<MemberStrategy>>> edit_own_draft(Change change);

  Shared& shared_;
  // Each edit reads the organisation's draft and writes it back whole, and the MCP server runs
  // calls at once: held from the read to the save, and by the page's saves, so that no edit made
  // on this computer overwrites another. Edits from other computers still race.
  runtime::AsyncMutex org_draft_;
  runtime::AsyncMutex own_draft_;  // the same of the member's own draft
  // Saves without taking the draft's lock, for those that hold it.
  Through<remote::strategy::save_draft, Announce<core::Topic::strategy>> save_org_draft{shared_};
  Through<remote::strategy::save_own_draft, Announce<core::Topic::strategy>> save_own_draft{shared_};

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // The organisation's document as published, its draft (none for the JSON null), published whole.
  Through<remote::strategy::org> strategy{shared_};
  Through<remote::strategy::draft> strategy_draft{shared_};
  Through<remote::strategy::save, Announce<Topic::strategy>> save_strategy{shared_};
  // The same of the signed-in member's own document.
  Through<remote::strategy::own> own_strategy{shared_};
  Through<remote::strategy::own_draft> own_strategy_draft{shared_};
  Through<remote::strategy::save_own, Announce<Topic::strategy>> save_own_strategy{shared_};
  // Another member's published strategy; a member the server does not know fails with
  // strategy::no_such_member.
  Through<remote::strategy::member, Found<strategy::no_such_member>> member_strategy{shared_};
  Through<&remote::strategy::discard_draft, Announce<Topic::strategy>> discard_strategy_draft{shared_};
  Through<&remote::strategy::discard_own_draft, Announce<Topic::strategy>> discard_own_strategy_draft{shared_};
};

}  // namespace quorvel::state
