/*
 * Runs the reads a proposal needs side by side and joins them into one Gathered. Each read is
 * wrapped as a Task<bool>, so reads of different types fit in one vector, and its value goes
 * straight into a member of the result. The brief is one of these reads and itself joins two
 * strategy reads.
 */
#include "writer/gather.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "knowledge/reader.hpp"
#include "remote/notes.hpp"
#include "remote/proposals.hpp"
#include "remote/settings.hpp"
#include "remote/strategy.hpp"
#include "remote/tags.hpp"
#include "runtime/at_once.hpp"
#include "skills/mirror.hpp"

namespace quorvel::writer {
namespace {

namespace brief = core::strategy::brief;

// One read of the gathering: its value goes to its slot, and only success is told.
template <class T>
Task<bool> into(Task<T> read, T& slot) {
  // A failed read ends here, before the assignment, so its slot keeps its default. The slot is a
  // reference and must outlive the task.
  QV_CO_TRY(auto value, co_await std::move(read));
  slot = std::move(value);
  co_return true;
}

// Gives a read without a value the same type as the others, so it can join the vector.
Task<bool> done(Task<void> read) {
  QV_CO_CHECK(co_await std::move(read));
  co_return true;
}

template <class V>
std::optional<std::string> version_id(const V& versioned) {
  if (!versioned.version) return std::nullopt;
  return versioned.version->id;
}

}  // namespace

Task<StrategyBrief> strategy_brief(const cloud::Scope& scope, core::proposals::Kind kind) {
  auto reads = runtime::both(remote::strategy::org(scope), remote::strategy::own(scope));
  QV_CO_TRY(auto read, co_await std::move(reads));
  auto& [org, own] = read;
  const auto task = kind == core::proposals::Kind::reply ? brief::Task::reply : brief::Task::comment;
  StrategyBrief out{brief::build(org.strategy, own.strategy, task), version_id(org), version_id(own)};
  // An example given only by a saved post's reference has nothing to show Claude.
  std::erase_if(out.brief.examples, [](const auto& example) { return !example.text; });
  co_return out;
}

Task<Gathered> gather_past(const cloud::Scope& scope, knowledge::Store& knowledge, skills::Store& skills,
                           const core::activities::Activity& activity, const core::proposals::Proposal& proposal) {
  namespace past = core::past;
  // The reads hold references to members of this object, so it must stay in place until they have
  // ended.
  Gathered out;
  std::vector<Task<bool>> reads;
  reads.reserve(9);
  reads.push_back(into(remote::proposals::feed(scope, activity.lead_id, past::feed_asked), out.feed));
  reads.push_back(into(remote::notes::notes(scope, activity.lead_id), out.notes));
  reads.push_back(into(remote::proposals::past(scope, activity.lead_id, activity.id, past::past_asked), out.past));
  reads.push_back(into(remote::settings::member_settings(scope), out.member_settings));
  reads.push_back(into(strategy_brief(scope, proposal.kind), out.brief));
  reads.push_back(done(knowledge::read_knowledge(knowledge, scope)));
  reads.push_back(done(skills::mirror::sync(skills, scope)));
  reads.push_back(into(remote::settings::org_settings(scope), out.org_settings));
  reads.push_back(into(remote::tags::list(scope), out.tags));
  // Nothing in the result may be used before this wait ends, since the slots fill in no fixed
  // order.
  QV_CO_CHECK(co_await runtime::all_of(std::move(reads)));
  co_return out;
}

}  // namespace quorvel::writer
