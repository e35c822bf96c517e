#pragma once
// What the writer reads before it writes a proposal: nine reads at once, the first failure ending
// the lot, the reads still under way dropped where they stand.

#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/notes.hpp"
#include "core/past.hpp"
#include "core/proposals.hpp"
#include "core/settings.hpp"
#include "core/strategy/brief.hpp"
#include "core/tags.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
namespace cloud {
struct Scope;
}
namespace knowledge {
class Store;
}
namespace skills {
class Store;
}
}  // namespace quorvel

namespace quorvel::writer {

// The brief of the proposal's task, with the published versions it was made from.
struct StrategyBrief {
  core::strategy::brief::Brief brief;
  std::optional<std::string> org_version;     // none for a strategy never published
  std::optional<std::string> member_version;
};

struct Gathered {
  core::past::Feed feed;
  std::vector<core::notes::Note> notes;
  core::past::PastList past;
  core::settings::MemberSettings member_settings;
  StrategyBrief brief;
  core::settings::OrgSettings org_settings;
  std::vector<core::tags::Tag> tags;
  // The knowledge read and the skills mirror's sync leave their results in their stores.
};

// The two published strategies read at once, made into the brief of a comment or a reply, its
// examples given only by a saved post's reference left out.
Task<StrategyBrief> strategy_brief(const cloud::Scope& scope, core::proposals::Kind kind);

// The nine reads, in the order the prompt uses them; the first to fail is the gathering's failure.
Task<Gathered> gather_past(const cloud::Scope& scope, knowledge::Store& knowledge, skills::Store& skills,
                           const core::activities::Activity& activity, const core::proposals::Proposal& proposal);

}  // namespace quorvel::writer
