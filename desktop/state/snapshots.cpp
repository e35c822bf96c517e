/*
 * Turns a reference, a kind and an id, into an attachment that holds a dated JSON copy of what it
 * points to. attachment() takes the time once, handles ideas and publications itself because their
 * snapshots have their own shape, and passes the other kinds to referable::snapshot, which picks a
 * lookup by kind. A lookup reads the current record, fails with a sentence for the user when the
 * id matches nothing, and otherwise returns id, title, data and time. Errors from the reads
 * themselves are passed up unchanged.
 */
#include "state/snapshots.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "state/shared.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "remote/assets.hpp"
#include "remote/channels.hpp"
#include "state/ideas.hpp"
#include "remote/members.hpp"
#include "remote/publications.hpp"
#include "remote/settings.hpp"
#include "runtime/at_once.hpp"
#include "state/referable.hpp"
#include "state/settings.hpp"
#include "state/strategy.hpp"

namespace quorvel::state::referable {

namespace messages = quorvel::core::messages;
namespace json = quorvel::core::json;
using quorvel::core::fail;
using Value = nlohmann::ordered_json;
using messages::AttachmentKind;
using messages::Snapshot;
using namespace asio::experimental::awaitable_operators;

namespace sentences {
constexpr const char* no_such_asset = "there is no such asset: list_assets gives the library's";
constexpr const char* no_such_idea = "that idea is gone: open another, or write without it";
constexpr const char* no_such_post = "that post is gone: open another, or write without it";
}  // namespace sentences

// The caller gives the subject with its article: "that lead" becomes "that lead is gone: pick
// another, or write without it".
std::string gone(std::string_view what) { return std::string(what) + " is gone: pick another, or write without it"; }

// Finds the part by at most two names: "a" is a member of the document, "a.b" the member b inside
// a. Only the first dot splits, so "a.b.c" looks for a member called "b.c" in a. A missing member
// gives nullopt, while one that is present and null is returned as a value.
std::optional<Value> strategy_part(const Value& document, std::string_view path) {
  if (path == "strategy") return document;
  // Takes and returns a pointer so that steps can be chained: a null or a value that is no object
  // gives null instead of an exception.
  auto member = [](const Value* in, std::string_view name) -> const Value* {
    if (!in || !in->is_object()) return nullptr;
    auto found = in->find(std::string(name));
    return found == in->end() ? nullptr : &*found;
  };
  const auto dot = path.find('.');
  const Value* part = member(&document, path.substr(0, dot));
  if (dot != std::string_view::npos) part = member(part, path.substr(dot + 1));
  if (!part) return std::nullopt;
  return *part;
}

namespace {

// The title comes from the caller, since each kind names its records differently; the data is the
// whole record as JSON.
template <class Record>
Snapshot made(std::string id, std::string title, const Record& record, std::int64_t taken_at) {
  return Snapshot{std::move(id), std::move(title), json::write(record), taken_at};
}

Task<Snapshot> lead(Lookups state, std::string id, std::int64_t taken_at) {
  QV_CO_TRY(auto order, co_await state.shared.run_order_snapshot(RunOrderUse::leads));
  auto found = std::ranges::find(order->leads, id, &core::leads::Lead::id);
  // found points into the leads that order holds, so order has to stay alive until made() has
  // written the record.
  if (found == order->leads.end()) co_return fail(gone("that lead"));
  // A lead without a name is titled by its LinkedIn address.
  co_return made(std::move(id), found->name.value_or(found->linkedin_url), *found, taken_at);
}

Task<Snapshot> asset(Lookups state, std::string id, std::int64_t taken_at) {
  QV_CO_TRY(auto scope, state.shared.scope());
  QV_CO_TRY(auto found, co_await remote::assets::asset(scope, id));
  // The request succeeded but found no such id; a failed request has already returned its own
  // error above.
  if (!found) co_return fail(sentences::no_such_asset);
  co_return made(std::move(id), found->name, *found, taken_at);
}

Task<Snapshot> channel(Lookups state, std::string id, std::int64_t taken_at) {
  QV_CO_TRY(auto scope, state.shared.scope());
  QV_CO_TRY(auto listed, co_await remote::channels::list(scope));
  auto found = std::ranges::find(listed, id, &core::channels::Channel::platform_id);
  if (found == listed.end()) co_return fail(gone("that channel"));
  // The first title there is: the display name, else the username, else the platform id, which a
  // channel always has.
  auto title = found->display_name.value_or(found->username.value_or(found->platform_id));
  co_return made(std::move(id), std::move(title), *found, taken_at);
}

// Returns a pointer into the given members, or null when no one has the id. It is valid only as
// long as that object lives, so callers keep the members in a local variable.
const core::account::Member* member_of(const core::account::Members& members, std::string_view user_id) {
  auto found = std::ranges::find(members.members, user_id, &core::account::Member::user_id);
  return found == members.members.end() ? nullptr : &*found;
}

Task<Snapshot> member(Lookups state, std::string id, std::int64_t taken_at) {
  QV_CO_TRY(auto scope, state.shared.scope());
  QV_CO_TRY(auto members, co_await remote::members(scope));
  const auto* found = member_of(members, id);
  if (!found) co_return fail(gone("that member"));
  co_return made(std::move(id), found->email, *found, taken_at);
}

// The settings of the table, in its order, and the members each one's data holds.
enum class Named : std::uint8_t { importance, instructions, engine, limits, time_zone };

// Picks from the member's settings only the fields the one setting stands for, so attaching the
// time zone does not bring the instructions along.
Value member_setting(Named setting, const core::settings::MemberSettings& settings) {
  Value data = Value::object();
  switch (setting) {
    case Named::instructions:
      data["instructions"] = json::write(settings.instructions);
      break;
    case Named::engine:
      data["model"] = json::write(settings.model);
      data["effort"] = json::write(settings.effort);
      break;
    case Named::limits:
      data["dailyLimit"] = json::write(settings.daily_limit);
      data["autoReact"] = settings.auto_react;
      data["autoRepost"] = settings.auto_repost;
      data["scheduling"] = settings.scheduling;
      data["pace"] = json::write(settings.pace);
      break;
    case Named::time_zone:
      data["timeZone"] = settings.time_zone;
      break;
    // The importance levels belong to the org and are not in MemberSettings; setting() answers
    // them before it gets here.
    case Named::importance:
      break;
  }
  return data;
}

Task<Snapshot> setting(Lookups state, std::string id, std::int64_t taken_at) {
  auto found = std::ranges::find(setting_table, std::string_view(id), &Setting::id);
  if (found == setting_table.end()) co_return fail(gone("that setting"));
  // The row's position in setting_table is taken as the Named value: the third row, index 2, is
  // engine. A row added or moved in one must be added or moved in the other, or a setting is
  // attached with another's data.
  const auto which = static_cast<Named>(found - setting_table.begin());
  std::string title(found->label);
  if (which == Named::importance) {
    QV_CO_TRY(auto levels, co_await state.settings.org_settings());
    co_return made(std::move(id), std::move(title), levels, taken_at);
  }
  QV_CO_TRY(auto scope, state.shared.scope());
  QV_CO_TRY(auto settings, co_await remote::settings::member_settings(scope));
  co_return Snapshot{std::move(id), std::move(title), member_setting(which, settings), taken_at};
}

Task<Snapshot> member_strategy(Lookups state, std::string id, std::string user_id, std::int64_t taken_at) {
  QV_CO_TRY(auto scope, state.shared.scope());
  // The strategy and the member list do not depend on each other, so both are prepared first and
  // then awaited together. The members supply the email for the title and show whether the user
  // still belongs to the org.
  auto strategy_read = state.strategy.member_strategy(user_id);
  auto members_read = remote::members(scope);
  QV_CO_TRY(auto fetched, co_await runtime::both(std::move(strategy_read), std::move(members_read)));
  auto& [strategy, members] = fetched;
  const auto* found = member_of(members, user_id);
  if (!found) co_return fail(gone("that member"));
  co_return Snapshot{std::move(id), found->email + "'s strategy", json::write(strategy.strategy), taken_at};
}

Task<Snapshot> strategy_snapshot(Lookups state, std::string id, std::int64_t taken_at) {
  if (id.starts_with(member_strategy_prefix)) {
    // Cut out before the call, because the id is moved into the same call and is still needed
    // whole in the snapshot.
    auto user_id = id.substr(member_strategy_prefix.size());
    co_return co_await member_strategy(state, std::move(id), std::move(user_id), taken_at);
  }
  // "mine" is the whole of the user's own, "mine/" and a path one part of it.
  const bool whole_own = id == own_strategy_prefix;
  // The slash is required: "mine/goals" is the user's own, but an id that merely begins with the
  // same letters, such as "minerals", is a part of the org's strategy.
  const bool own = whole_own || (id.starts_with(own_strategy_prefix) && id.size() > own_strategy_prefix.size() &&
                                 id[own_strategy_prefix.size()] == '/');
  // Drops the prefix and its slash, so "mine/goals" looks up "goals"; the whole document goes by
  // the word strategy, which strategy_part knows.
  const std::string path = whole_own ? "strategy" : own ? id.substr(own_strategy_prefix.size() + 1) : id;
  // Awaited in a statement of its own: GCC 12 frees an awaited temporary of a conditional twice.
  quorvel::core::Result<Value> document = quorvel::core::fail("");
  if (own)
    document = co_await state.strategy.own_strategy_document();
  else
    document = co_await state.strategy.strategy_document();
  if (!document) co_return fail(std::move(document).error());
  auto part = strategy_part(*document, path);
  // The id can outlive what it names: a part removed from the document since it was picked ends
  // here.
  if (!part) co_return fail(gone("that part of the strategy"));
  auto title = own ? own_strategy_title(path) : strategy_title(path);
  co_return Snapshot{std::move(id), std::move(title), std::move(*part), taken_at};
}

}  // namespace

// The time comes from the caller and is stored as given.
Task<Snapshot> snapshot(Lookups state, AttachmentKind kind, std::string id, std::int64_t taken_at) {
  switch (kind) {
    case AttachmentKind::idea:
    case AttachmentKind::publication:
      // These two are built by attachment() from their own records, so a direct call with them is
      // refused.
      co_return fail(std::string(json::to_word(kind)) + " has a shape of its own");
    case AttachmentKind::lead:
      co_return co_await lead(state, std::move(id), taken_at);
    case AttachmentKind::asset:
      co_return co_await asset(state, std::move(id), taken_at);
    case AttachmentKind::channel:
      co_return co_await channel(state, std::move(id), taken_at);
    case AttachmentKind::member:
      co_return co_await member(state, std::move(id), taken_at);
    case AttachmentKind::setting:
      co_return co_await setting(state, std::move(id), taken_at);
    case AttachmentKind::strategy:
      co_return co_await strategy_snapshot(state, std::move(id), taken_at);
  }
  // Reached only with a value outside the cases above, since each of them returns.
  co_return fail("no such kind");
}

}  // namespace quorvel::state::referable

namespace quorvel::state {

namespace messages = quorvel::core::messages;
using quorvel::core::fail;

namespace {

// Milliseconds since 1970 by the system clock; 0 while it stands before.
std::int64_t now_ms() {
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return std::max<std::int64_t>(since.count(), 0);
}

}  // namespace

Task<messages::Attachment> attachment(Lookups state, messages::AttachmentRef ref) {
  // Needed before any kind is looked at, so without a scope even the kinds that make no use of it
  // here fail at once.
  QV_CO_TRY(auto scope, state.shared.scope());
  // Taken before the reads, so the stamp is the moment the attachment was asked for, not when the
  // answer arrived.
  const auto taken_at = now_ms();
  switch (ref.kind) {
    case messages::AttachmentKind::idea: {
      QV_CO_TRY(auto idea, co_await state.ideas.find_idea(ref.id));
      // An empty result means the idea no longer exists; a failed lookup has already returned its
      // own error.
      if (!idea) co_return fail(referable::sentences::no_such_idea);
      co_return messages::Attachment(messages::Snapshot::of_idea(*idea, taken_at));
    }
    case messages::AttachmentKind::publication: {
      QV_CO_TRY(auto publication, co_await remote::publications::publication(scope, ref.id));
      if (!publication) co_return fail(referable::sentences::no_such_post);
      co_return messages::Attachment(messages::Snapshot::of_publication(*publication, taken_at));
    }
    default: {
      // The kind is copied and only the id is moved out of ref, so ref.kind can still be used for
      // the attachment below.
      QV_CO_TRY(auto snapshot, co_await referable::snapshot(state, ref.kind, std::move(ref.id), taken_at));
      co_return messages::Attachment::of(ref.kind, std::move(snapshot));
    }
  }
}

}  // namespace quorvel::state
