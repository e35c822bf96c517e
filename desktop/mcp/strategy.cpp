/*
 * Builds the catalogue of strategy tools and binds each one to a method of state::Strategy. The
 * template strategy_set makes the same eight rows twice: the traits struct Org or Member supplies
 * the record types and method pointers, and a SetTexts supplies the names and prose. Four single
 * tools are then added for the published strategies, the brief and the text check. Each row says
 * how the fields of its argument record become the method's parameters, and some wrap the answer
 * in Drafted or Checked. Two tools need more than one plain method call and have coroutines of
 * their own, which fetch the service from the server each time, so nothing is kept here between
 * calls.
 */
#include "mcp/strategy.hpp"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/strategy.hpp"

namespace quorvel::mcp {

namespace strategy {

// Each line here pairs with a QV_JSON line in the header, so a new record needs both. Drafted is a
// template and so is listed once for each strategy kind it is used with.
QV_JSON_DEFINE(SetOrgItemArgs)
QV_JSON_DEFINE(RemoveOrgItemArgs)
QV_JSON_DEFINE(MemberStrategyArgs)
QV_JSON_DEFINE(SetMemberItemArgs)
QV_JSON_DEFINE(RemoveMemberItemArgs)
QV_JSON_DEFINE(VersionsArgs)
QV_JSON_DEFINE(VersionArgs)
QV_JSON_DEFINE(DeletedVersion)
QV_JSON_DEFINE(Drafted<OrgStrategy>)
QV_JSON_DEFINE(Drafted<MemberStrategy>)
QV_JSON_DEFINE(BriefArgs)
QV_JSON_DEFINE(CheckTextArgs)
QV_JSON_DEFINE(Checked)

}  // namespace strategy

namespace {

using namespace strategy;

// Looks the service up on each call instead of holding it, so the handlers below need only the
// Server they are given.
state::Strategy& strategy_of(Server& server) { return server.state()->service<state::Strategy>(); }

// Whose strategy a set of tools works on: the org's, or the user's own. Each names the use-cases of
// its strategy, which take and answer the same records but for the strategy's own kind.
struct Org {
  using Strategy = OrgStrategy;
  using Change = state::strategy::StrategyChange;
  using SetItemArgs = SetOrgItemArgs;
  using RemoveItemArgs = RemoveOrgItemArgs;
  // These constants are constexpr so that strategy_set can pass them as template arguments to
  // call. As `auto` takes its type from the method's address, each method named must have a single
  // overload: adding a second one to state::Strategy would make the line ambiguous.
  static constexpr auto draft = &state::Strategy::strategy_draft;
  // Goes with Change above: strategy_set passes the whole record to this method instead of picking
  // fields from it, so the two must be switched together.
  static constexpr auto update_draft = &state::Strategy::update_strategy_draft;
  // Bound with two arguments, the item and then its place, which place_or_end converts. An absent
  // place stays absent all the way to this method.
  static constexpr auto set_item = &state::Strategy::set_strategy_item;
  // Takes the list and then the place in it. Unlike set_item, it has no form without a place.
  static constexpr auto remove_item = &state::Strategy::remove_strategy_item;
  // Takes nothing from the call, yet is bound to answer as Drafted like the edits, so the
  // assistant sees the draft's state after the drop in the shape it already knows.
  static constexpr auto discard = &state::Strategy::discard_strategy_draft;
  // The row for this one has no as<Drafted>: its answer is the published strategy, not a draft.
  static constexpr auto publish = &state::Strategy::publish_strategy;
  // Its second argument is filled with versions_default when the call gives no limit, so a call
  // without one asks for 10 versions.
  static constexpr auto versions = &state::Strategy::strategy_versions;
  // Shares its name with the free template delete_version below. Written as Whose::delete_version
  // it is this service method; the row in strategy_set binds the free template, which calls this
  // one.
  static constexpr auto delete_version = &state::Strategy::delete_strategy_version;
};

// The user's own counterpart of Org. It must define the same twelve names, four types and eight
// method pointers, because strategy_set and delete_version look them up through Whose; a name
// missing from either struct stops the build when the template is instantiated for it.
struct Member {
  using Strategy = MemberStrategy;
  using Change = state::strategy::OwnStrategyChange;
  using SetItemArgs = SetMemberItemArgs;
  using RemoveItemArgs = RemoveMemberItemArgs;
  // The methods of this struct are the `own` ones, and the item and version records bound to them
  // have no field for a member id. Another member's strategy is reached only by
  // get_member_strategy, which reads and does not edit.
  static constexpr auto draft = &state::Strategy::own_strategy_draft;
  static constexpr auto update_draft = &state::Strategy::update_own_strategy_draft;
  // Its item type comes from SetMemberItemArgs, so the SetItemArgs alias above and this pointer
  // have to agree, just as in Org.
  static constexpr auto set_item = &state::Strategy::set_own_strategy_item;
  static constexpr auto remove_item = &state::Strategy::remove_own_strategy_item;
  static constexpr auto discard = &state::Strategy::discard_own_strategy_draft;
  static constexpr auto publish = &state::Strategy::publish_own_strategy;
  static constexpr auto versions = &state::Strategy::own_strategy_versions;
  // Used by delete_version<Member>, which sends the same VersionArgs as the org's tool does. The
  // id alone does not say whose version it is; the choice of struct does.
  static constexpr auto delete_version = &state::Strategy::delete_own_strategy_version;
};

// Converts the place for set_item and keeps "no place" apart from place 0: with `at` absent the
// result is nullopt, which means add at the end, while `at` 0 gives 0, which means replace the
// first item. Falling back to 0 here would turn every addition into an overwrite of the first
// item. The length of the list is not known here, so no range is checked.
std::optional<std::size_t> place_or_end(std::optional<json::usize> at) {
  if (!at) return std::nullopt;
  return static_cast<std::size_t>(*at);
}

// The counterpart of place_or_end for removal, where the record's `at` is a plain number and there
// is no default to pass on. It exists as a function so that `via` can take its address.
std::size_t place(json::usize at) { return static_cast<std::size_t>(at); }

// The answer names the version as the call gave it.
template <class Whose>
Task<DeletedVersion> delete_version(Server& server, VersionArgs args) {
  // The parentheses around the `.*` expression are required, since a call binds tighter than `.*`.
  // The id is passed without std::move because the answer below still needs it.
  QV_CO_CHECK(co_await (strategy_of(server).*Whose::delete_version)(args.version_id));
  // The last use of the id, so it can be moved out. `args` is taken by value and therefore lives
  // in the coroutine's frame, still valid after the co_await above.
  co_return DeletedVersion{std::move(args.version_id)};
}

// A member named by id, an empty id too, is read as that member; none names the user.
Task<Versioned<MemberStrategy>> get_member_strategy(Server& server, MemberStrategyArgs args) {
  // Tests whether the optional holds a value, not whether the text is empty. Moving out of it is
  // fine because `args` belongs to this coroutine and is not read again on this path.
  if (args.member_id) co_return co_await strategy_of(server).member_strategy(std::move(*args.member_id));
  // Reached only when the call gave no member id at all.
  co_return co_await strategy_of(server).own_strategy();
}

// Both views own nothing. The router below fills them with string literals, which last as long as
// the program; text built at run time would have to outlive each use of the view.
struct Text {
  std::string_view name;
  std::string_view description;
};

// The names and descriptions of one strategy's draft, publishing and version tools.
struct SetTexts {
  // strategy_tool_router fills these by designated initializers, which must follow the order of
  // declaration, so reordering the members here means reordering both calls. A member left out
  // there would still compile and give a tool with an empty name and description.
  Text draft, update_draft, set_item, remove_item, discard, publish, versions, delete_version;
};

// The tools of one strategy's one draft, its publishing and its versions.
template <class Whose>
std::vector<Route> strategy_set(const SetTexts& t) {
  using Drafted = strategy::Drafted<typename Whose::Strategy>;
  using SetItem = typename Whose::SetItemArgs;
  using RemoveItem = typename Whose::RemoveItemArgs;
  // The order of these rows is the order of the tools within each set. The first five answer with
  // the draft as Drafted; publish and versions return what their method gives, and delete_version
  // uses its own coroutine because it answers with the id from the call. The pointers after a
  // method are its arguments in order. For example, { "list": "goals", "at": 2 } reaches
  // remove_item as the goals list and place 2, the third goal. Swapping two pointers would hand
  // the method the wrong fields.
  return {
      tool(t.draft.name, t.draft.description, call<Whose::draft>, as<Drafted>),
      tool(t.update_draft.name, t.update_draft.description, call<Whose::update_draft, whole<typename Whose::Change>>,
           as<Drafted>),
      tool(t.set_item.name, t.set_item.description,
           call<Whose::set_item, &SetItem::item, via<&place_or_end, &SetItem::at>>, as<Drafted>),
      tool(t.remove_item.name, t.remove_item.description,
           call<Whose::remove_item, &RemoveItem::list, via<&place, &RemoveItem::at>>, as<Drafted>),
      tool(t.discard.name, t.discard.description, call<Whose::discard>, as<Drafted>),
      tool(t.publish.name, t.publish.description, call<Whose::publish>),
      tool(t.versions.name, t.versions.description,
           call<Whose::versions, &VersionsArgs::cursor, or_else<&VersionsArgs::limit, versions_default>>),
      tool(t.delete_version.name, t.delete_version.description, &delete_version<Whose>),
  };
}

}  // namespace

// Builds a new catalogue of 20 tools on each call: eight for the org's strategy, eight for the
// user's own, then get_org_strategy, get_member_strategy, get_brief and check_text.
Router strategy_tool_router() {
  // These texts are what the assistant reads to choose a tool, and they name one another: the
  // edits send it to get_org_strategy_draft, publishing sends it back to the edits. Renaming a
  // tool therefore means changing its mentions in the other descriptions too, the member's
  // included. Rules quoted here, such as at most 5 pillars with shares adding up to 100, are prose
  // and must be kept in step with the service by hand.
  std::vector<Route> rows = strategy_set<Org>({
          .draft = {"get_org_strategy_draft",
                "The org's strategy's one draft, as it stands: what the admins and you have changed and not yet "
                "published, shown in the Strategy page. Null when there is none. Read it before changing the org's "
                "strategy, and change what it holds: every change goes on this one draft (update_org_strategy_draft, "
                "set_org_strategy_item, remove_org_strategy_item), never a new one. Admins only."},
          .update_draft = {"update_org_strategy_draft",
                "Updates the org's strategy's one draft with whole parts, without publishing: each part given "
                "(positioning, audiences, messaging, pillars, voice, style, examples, goals, channels, designSystem) "
                "replaces that part whole in the draft, each left out stays. For one item (the category, an audience, "
                "a goal) use set_org_strategy_item instead. Give a part whole, read from get_org_strategy_draft (else "
                "get_org_strategy when there is no draft yet), with your change made in it. The draft starts from "
                "what is published when there is none. Only the org's admins may; only when the user asks for it in "
                "this chat. A draft is not held to the strategy's limits: publishing is (at most 5 pillars, their "
                "shares adding up to 100 once all are given, …). Returns the draft as saved; null when it now matches "
                "what is published."},
          .set_item = {"set_org_strategy_item",
                "Sets one item in the org's strategy's one draft, without publishing, the rest as it was: the "
                "positioning's one-liner or category, or the value proposition (\"one-liner\", \"category\", "
                "\"value-proposition\": a text, empty to clear); or one alternative, differentiator, audience, "
                "message (with its proof), pillar, example, goal or channel note (\"alternative\", "
                "\"differentiator\", \"audience\", \"message\", \"pillar\", \"example\", \"goal\", \"channel\": the "
                "item whole, as get_org_strategy_draft shows it). A list's item replaces the one at `at` (its place "
                "in the draft's list, from 0), or is added at the end without one; an audience or pillar whose id is "
                "in the draft replaces that one. Only the org's admins may; only when the user asks. Refused, with "
                "why, for an `at` past the list's end. Returns the draft as saved."},
          .remove_item = {"remove_org_strategy_item",
                "Removes one item from a list of the org's strategy's one draft, without publishing: the item at `at` "
                "(its place, from 0, as get_org_strategy_draft lists it) in alternatives, differentiators, audiences, "
                "messages, pillars, examples, goals or channels. Only the org's admins may; only when the user asks. "
                "Refused, with why, for an `at` past the list's end. Returns the draft as saved."},
          .discard = {"discard_org_strategy_draft",
                "Drops the org's strategy's draft, every change in it unpublished, back to what is published: as "
                "Discard does in the Strategy page. Only when the user asks for it in this chat; only the org's "
                "admins may. Returns the draft now: null."},
          .publish = {"publish_org_strategy",
                "Publishes the org's strategy's draft as its next version, the one every writer follows, and drops "
                "the draft. Its own step: only when the user explicitly asks to publish it in this chat, never as "
                "part of changing it. Only the org's admins may. Refused, with why, when nothing is drafted, or past "
                "the strategy's limits (fix the draft with set_org_strategy_item or update_org_strategy_draft, then "
                "publish). Returns the strategy as published, its new version."},
          .versions = {"get_org_strategy_versions",
                "A page of the org's strategy's published versions, the latest first, each whole with who published "
                "it and when: what changed, and what to restore (put an older version's parts in the draft with "
                "update_org_strategy_draft, then publish when the user asks). Page with `cursor` set to the previous "
                "page's `next` (null after the last)."},
          .delete_version = {"delete_org_strategy_version",
                "Deletes an older version of the org's strategy, for good, as its History does: the others keep their "
                "numbers. Never the current one, the strategy itself (refused, with why: publish another first). Only "
                "when the user asks for it in this chat; only the org's admins may. `versionId` is its `version.id` "
                "from get_org_strategy_versions."},
  });
  // Kept in a named vector so its rows can be moved into `rows` afterwards. Several texts here
  // explain a tool by its org counterpart ("as update_org_strategy_draft does the org's"), so they
  // make sense only while both sets are in the same catalogue.
  std::vector<Route> member = strategy_set<Member>({
          .draft = {"get_member_strategy_draft",
                "The user's own strategy's one draft, as it stands: what they and you have changed and not yet "
                "published, shown in the Strategy page under their name. Null when there is none. Read it before "
                "changing their strategy, and change what it holds: every change goes on this one draft "
                "(update_member_strategy_draft, set_member_strategy_item, remove_member_strategy_item), never a new "
                "one."},
          .update_draft = {"update_member_strategy_draft",
                "Updates the user's own strategy's one draft with whole parts, without publishing, as "
                "update_org_strategy_draft does the org's: each part given (role, expertise, facts, goals, "
                "orgPillars, pillars, voice, style, examples, instructions) replaces that part whole in the draft, "
                "each left out stays; an empty role or instructions clears it. For one item (their role, a fact, an "
                "org pillar they speak to) use set_member_strategy_item instead. Give a part whole, read from "
                "get_member_strategy_draft (else get_member_strategy when there is no draft yet), with your change "
                "made in it. Only when the user asks for it in this chat. What the org's strategy sets stays the "
                "org's: a style setting the org made holds over theirs, and words the org avoids stay avoided. "
                "Returns the draft as saved; null when it now matches what is published."},
          .set_item = {"set_member_strategy_item",
                "Sets one item in the user's own strategy's one draft, without publishing, the rest as it was: their "
                "role or instructions (\"role\", \"instructions\": a text, empty to clear); or one area of expertise "
                "(\"expertise\": a text), fact (\"fact\": { text, source }), goal (\"goal\": \"thought-leadership\", "
                "\"hiring\", \"sales\" or \"community\"), org pillar they speak to (\"org-pillar\": { id, share }), "
                "pillar of their own (\"pillar\") or example (\"example\"), whole, as get_member_strategy_draft shows "
                "it. A list's item replaces the one at `at` (its place in the draft's list, from 0), or is added at "
                "the end without one; one already there (an org pillar or pillar by its id, a goal or area of "
                "expertise by itself) is replaced instead of added twice. Only when the user asks. Refused, with why, "
                "for an `at` past the list's end. Returns the draft as saved."},
          .remove_item = {"remove_member_strategy_item",
                "Removes one item from a list of the user's own strategy's one draft, without publishing: the item at "
                "`at` (its place, from 0, as get_member_strategy_draft lists it) in expertise, facts, goals, "
                "org-pillars, pillars or examples. Only when the user asks. Refused, with why, for an `at` past the "
                "list's end. Returns the draft as saved."},
          .discard = {"discard_member_strategy_draft",
                "Drops the user's own strategy's draft, every change in it unpublished, back to what is published: as "
                "Discard does in the Strategy page. Only when the user asks for it in this chat. Returns the draft "
                "now: null."},
          .publish = {"publish_member_strategy",
                "Publishes the user's own strategy's draft as its next version, the one written for them follows, and "
                "drops the draft. Its own step: only when the user explicitly asks to publish it in this chat, never "
                "as part of changing it. Refused, with why, when nothing is drafted, or past the strategy's limits "
                "(fix the draft with set_member_strategy_item or update_member_strategy_draft, then publish). Returns "
                "the strategy as published, its new version."},
          .versions = {"get_member_strategy_versions",
                "A page of the user's own strategy's published versions, the latest first, as "
                "get_org_strategy_versions gives the org's."},
          .delete_version = {"delete_member_strategy_version",
                "Deletes an older version of the user's own strategy, for good, as delete_org_strategy_version does "
                "the org's: never the current one. Only when the user asks for it in this chat. `versionId` is its "
                "`version.id` from get_member_strategy_versions."},
  });
  // The move iterators make insert move the routes instead of copying them. `member` is left with
  // moved-from routes and is not used again.
  rows.insert(rows.end(), std::make_move_iterator(member.begin()), std::make_move_iterator(member.end()));
  // Binds a method with no arguments, so the tool takes no record. It reads the published
  // strategy; get_org_strategy_draft is the one that shows unpublished changes.
  rows.push_back(tool("get_org_strategy",
                      "The org's strategy as published, the one source of everything written for the org and its "
                      "members, above each member's own: its positioning, audiences, messages and the proof that lets "
                      "each be said (the only facts about the org you may state), pillars (what it posts about, each "
                      "with a share of posts), voice (traits as what it is and is not, with examples; tone on four "
                      "scales from -2 to +2), style (languages, words to prefer and avoid, emoji, hashtags, links, "
                      "mentions, lengths), examples of posts done right and wrong, goals, and channel notes. `version` "
                      "is null until an admin first publishes it. To write, read get_brief instead: it merges this "
                      "with the user's own for the task.",
                      call<&state::Strategy::strategy>));
  // Bound to the coroutine above and not through `call`, because which of two service methods runs
  // depends on whether `memberId` was given, while `call` names one method.
  rows.push_back(tool("get_member_strategy",
                      "A member's own strategy as published, on top of the org's: their role, expertise, the facts "
                      "about them that may be stated, why they post, the org's pillars they speak to and their own, "
                      "their voice and style, their examples, and their instructions. The user's own when no "
                      "`memberId` is given; every member may read every member's.",
                      &get_member_strategy));
  // Takes only the task. As the text says, the merge is of the published strategies, so an edit to
  // a draft does not show in the brief until that draft is published.
  rows.push_back(tool("get_brief",
                      "What to follow when writing for the org or the user, for one task: the org's strategy and the "
                      "user's own, as published, merged, the org's above (lists add up; a setting both made is the "
                      "org's; the voice is the user's on their posts and comments, the org's on its own channels), cut "
                      "to the task, with the defaults for what neither set. Read it before writing any post, comment "
                      "or reply, and follow it: its facts (`messaging`'s proof, `author.facts`) are the only ones you "
                      "may state; its `examples` show what to aim for and what to avoid. Then check what you wrote "
                      "with check_text.",
                      call<&state::Strategy::brief, &BriefArgs::task>));
  // The two pointers follow the method's order, text and then task. The task should be the one
  // get_brief was asked for, since the text is checked against that task's brief. The findings are
  // answered as a Checked record.
  rows.push_back(tool("check_text",
                      "Checks a text against its task's brief, for what a program can tell: words the strategy avoids, "
                      "terms it replaces, length, hashtags, emoji, links and @-mentions, each finding saying what and "
                      "where (in characters). Fix every finding before calling a text done; what needs judgement (the "
                      "traits, the tone) is yours to check against get_brief.",
                      call<&state::Strategy::check_text, &CheckTextArgs::text, &CheckTextArgs::task>, as<Checked>));
  // Must stay the last step: it moves `rows` into the Router, so a tool added after it would not
  // be in the catalogue.
  return Router(std::move(rows));
}

}  // namespace quorvel::mcp
