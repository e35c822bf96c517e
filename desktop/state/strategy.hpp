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

namespace quorvel::state {

struct Shared;

namespace strategy {

inline constexpr const char* no_such_member = "No member of this org has that id.";
inline constexpr const char* no_such_version = "No version of this strategy has that id.";

// Any page size asked of the versions is brought into this range (0 counts as 1).
inline constexpr std::uint32_t fewest_versions = 1;
inline constexpr std::uint32_t most_versions = 50;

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

  explicit Strategy(Shared& shared) : shared_(shared) {}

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
  Shared& shared_;
};

}  // namespace quorvel::state
