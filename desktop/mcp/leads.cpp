/*
 * Answers the MCP tools about leads by passing each call to the leads or profiles service held in
 * the app state. leads_tools builds the table of routes, pairing a tool's name and description
 * with the code that runs it. Where a tool needs more than one service call, that code is a
 * coroutine written here; elsewhere it is a binding that picks fields from the argument record and
 * hands them to a service method. The functions here keep no state of their own, so what one call
 * changes is seen by the next through the services. Listing leads has two paths, one from a kept
 * list and one awaited, and both give the same type of answer.
 */
#include "mcp/leads.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/search.hpp"
#include "mcp/answers.hpp"
#include "mcp/from_memory.hpp"
#include "mcp/limits.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/records.hpp"
#include "mcp/review.hpp"
#include "mcp/router.hpp"
#include "state/leads.hpp"
#include "state/profiles.hpp"

namespace quorvel::mcp::leads {

// Pairs with the QV_JSON lines in the header: each record declared there has its definition here,
// so a record added there needs a line in this list too.
QV_JSON_DEFINE(LeadActivitiesArgs)
QV_JSON_DEFINE(FindLeadArgs)
QV_JSON_DEFINE(Found)
QV_JSON_DEFINE(RemoveLeadArgs)
QV_JSON_DEFINE(RemoveLeadsArgs)
QV_JSON_DEFINE(ArchivedLeadsArgs)
QV_JSON_DEFINE(BlocklistView)
QV_JSON_DEFINE(RemovedCount)
QV_JSON_DEFINE(ArchivedCount)
QV_JSON_DEFINE(UnarchivedCount)
QV_JSON_DEFINE(AddLeadsArgs)
QV_JSON_DEFINE(BlockArgs)
QV_JSON_DEFINE(AssignLeadsArgs)
QV_JSON_DEFINE(AssignedCount)

namespace {

// Looks the service up on every use instead of holding on to it. It dereferences server.state()
// with no check, so the app state must exist before a lead tool runs. The reference returned is
// borrowed, not owned by the caller.
state::Leads& leads_of(Server& server) { return server.state()->service<state::Leads>(); }

}  // namespace

// Shared by add_leads and the block_profiles route, so both give the service the same form of
// text. Entries are not trimmed or checked here. No entries give an empty string, and an entry
// with a line break inside it would read as more than one line.
std::string one_a_line(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The break goes before every entry but the first, so none trails at the end: "a" and "b" give
    // "a\nb", and "a" alone gives "a".
    if (i > 0) text += '\n';
    text += entries[i];
  }
  return text;
}

// Builds the error text that add_leads fails with. It needs at least one name, since the sentence
// starts with them; add_leads checks that `blocked` is not empty before calling.
std::string all_blocked(const std::vector<std::string>& blocked) {
  std::string names;
  for (const auto& profile : blocked) {
    // `names` is still empty only before the first profile is appended, so two profiles come out
    // as "x, y" with no leading comma.
    if (!names.empty()) names += ", ";
    names += profile;
  }
  return names +
         " is on your blocklist, so it was not added: remove it from the blocklist first (the Chrome extension's "
         "settings)";
}

// `query` is taken by value, so the coroutine owns it while suspended; `server` is a reference and
// must outlive the task. Both paths hand over the snapshot together with the page, because the
// page is written from the snapshot's own leads and needs them until the answer is out.
Task<InPlace<core::search::Page, core::search::PageView>> list_leads(Server& server, core::search::Query query) {
  // Tried first because it needs no await. The query is passed without a move here, as the path
  // below still needs it whole when nothing is kept.
  if (auto kept = leads_of(server).list_kept(query)) {
    // `kept` is an optional around a result: having a value means the kept list settled the call,
    // even when that result is a failure. Such a failure ends the call here and does not fall
    // through to the awaited listing.
    QV_CO_TRY(auto listed, std::move(*kept));
    co_return InPlace<core::search::Page, core::search::PageView>{std::move(listed.page), std::move(listed.snapshot)};
  }
  // Reached only when list_kept gave nothing. This is the last use of the query, so it can be
  // moved away.
  auto listing = leads_of(server).list_in_place(std::move(query));
  QV_CO_TRY(auto listed, co_await std::move(listing));
  co_return InPlace<core::search::Page, core::search::PageView>{std::move(listed.page), std::move(listed.snapshot)};
}

// The condition given to from_memory_when for the list_leads route. It asks list_kept, the same
// question list_leads asks first, so the two must stay in step. It is no promise: list_leads asks
// again for itself and still has the awaited path if the list is no longer kept by then.
bool lists_kept_page(Server& server, const json::Value& arguments) {
  auto query = json::read_arguments<core::search::Query>(&arguments);
  // Arguments that do not read as a query give false, and the && keeps the failed result from
  // being dereferenced. Only the presence of an answer is tested, so a kept failure also counts as
  // answered from memory.
  return query && leads_of(server).list_kept(*query).has_value();
}

Task<Written<core::review::CardPage>> list_lead_activities(Server& server, LeadActivitiesArgs args) {
  // The id and cursor are moved out, so `args` must not be read for them afterwards. The limit
  // goes through page_limit, as it does for list_archived_leads, so both tools size their pages by
  // one rule.
  auto reading =
      server.state()->service<state::Profiles>().lead_activities(std::move(args.lead_id), std::move(args.cursor),
                                                                 page_limit(args.limit));
  QV_CO_TRY(auto page, co_await std::move(reading));
  // The cut comes after the service has read the page, so an answer can hold fewer cards than
  // `limit` asked for.
  co_return fit_cards(std::move(page));
}

Task<Added> add_leads(Server& server, AddLeadsArgs args) {
  // The profiles become a single text while the details go along as records, moved because nothing
  // here reads them again.
  auto adding = leads_of(server).add_with(one_a_line(args.profiles), std::move(args.details));
  QV_CO_TRY(auto added, co_await std::move(adding));
  // Both tests matter. One profile added and one blocked is a success that reports the blocked one
  // in `added.blocked`. Entries that were no profiles at all, with none blocked, also return
  // normally, so the caller sees them listed. One blocked and one unreadable entry fails, and the
  // message names just the blocked one.
  if (added.leads.empty() && !added.blocked.empty()) co_return quorvel::core::fail(all_blocked(added.blocked));
  co_return added;
}

}  // namespace quorvel::mcp::leads

namespace quorvel::mcp {

// The descriptions are the text a client reads, and nothing here enforces what they say. Limits,
// tier bounds and field names in them repeat rules kept elsewhere, some in more than one tool (the
// 14 and 60 days stand in both list_leads and count_leads), so a change to a rule means changing
// each text.
std::vector<Route> leads_tools() {
  using namespace leads;
  // In a binding, call names the service method and the fields that feed it, via passes a field
  // through a function first, whole hands over the entire record, and as names the record that
  // carries the result. Field order matters: `search` and `cursor` of list_archived_leads share a
  // type, so swapping them would still compile. Some argument records serve several tools:
  // RemoveLeadsArgs is used for removing, archiving and unarchiving, and FindLeadArgs for finding
  // and unblocking, so editing one changes the input of all of those.
  return {
      from_memory_when(tool("list_leads",
              "A page of the leads being monitored, oldest first (or with `order: \"run\"` in the order a run checks "
              "them), at most 100 (50 unless `limit` says), with `total` matching and the `next` page's cursor (null "
              "after the last). Every filter is optional and those given must all hold: `profiles` keeps only those "
              "LinkedIn profiles (in any form); `search` keeps leads whose name, headline, location or profile URL "
              "holds every word, whatever the case (\"recruiter cairo\"); `regex` keeps leads with any of those "
              "fields matching a regular expression, case-sensitive unless it starts with (?i) (\"(?i)^maya\"); each "
              "list filter keeps the leads matching any of its values, and every lead when empty or left out: "
              "`tiers` keeps those tiers (fresh: never checked; active: posted in the last 14 days; quiet: 15 to 60; "
              "dormant: longer or never); `importance` keeps those bands within their tier by the last 60 days' "
              "posts (high, medium, other); `owners` keeps the leads those members own (are assigned), by their user "
              "ids from list_org_members; `leadTags` keeps the leads tagged with those lead tags, and `companyTags` "
              "those working at a company tagged with those company tags, each by its id from list_subject_tags; "
              "`stages` keeps the leads in those stages (new, warming, warm, invited, connected, messaged, "
              "converted, cold, abandoned; each lead carries its `stage`, null until first decided): `[\"warm\"]` "
              "for the leads to recommend connecting with, `[\"connected\"]` for those to recommend the first "
              "message to, then act on them at once with set_lead_marks. To go through every lead, ask again with "
              "`cursor` set to `next` until it is null. count_leads tells how many are in each tier and band.",
           &leads::list_leads), &leads::lists_kept_page),
      tool("get_lead_profile",
              "One lead's profile (by its id from list_leads). `standing`: its `tier` and importance `band`, its "
              "`place` of `of` in the order the next run checks leads, `checkedAt` and `postedAt` (null off the "
              "list). `summary`: its `posts` and `comments` collected; the activities the user `engaged` with and "
              "how (`yourComments`, `yourReactions` still standing, `yourReposts`); the lead's own `likes` and "
              "`replies` to the user's comments, and how many of those comments it `answered`. `calendar`: its "
              "posts and comments by local `days` from `first` (a Sunday, a year back) to `today`, days with none "
              "left out. `importance`: its posts and comments by importance (`high`, `medium`, `low`, `unjudged`). "
              "`paths`: the way its posts and comments went, each with how many `activities` went it: their `level` "
              "of importance, what the user did (`you`: `commented`; else `reacted`, a like still standing or a "
              "repost; else `nothing`) and, once the user commented, whether the lead liked or replied to it "
              "(`they`: `answered` or `unanswered`; null otherwise).`cost`: what Apify charged for checking it "
              "(`usd` over `checks`). Its activities themselves: list_lead_activities.",
              call<&state::Profiles::lead_profile, &LeadArgs::lead_id>),
      tool("list_lead_activities",
              "One lead's activities (by its id from list_leads), the latest done first, each with its proposal, "
              "schedules, the user's engagements and the responses to them, as review shows them. A page at a time: "
              "pass a page's `next` as `cursor` for the next one; `next` is null after the last.",
           &list_lead_activities),
      tool("count_leads",
              "How many leads match the filters of list_leads (`profiles`, `search`, `regex`, `owners`, `leadTags`, "
              "`companyTags`, `stages`; its `tiers`, `importance`, `order`, `cursor` and `limit` are ignored) in each "
              "tier, in the order runs check them: `fresh` (never checked), `active` (posted in the last 14 days) "
              "and `quiet` (15 to 60), each split by the importance of its last 60 days' posts (`high`: one of high "
              "importance; `medium`: one of medium, none high; `other`), and `dormant` (longer ago, or never); `all` "
              "is every tier together.",
              call<&state::Leads::count, whole<core::search::Query>>),
      tool("find_lead",
              "Whether a LinkedIn profile is on the list of leads: its lead when it is, null when it is not (never "
              "added, or removed).",
              call<&state::Leads::find, &FindLeadArgs::profile>, as<Found>),
      tool("add_leads",
              "Adds LinkedIn profiles to monitor, with what is already known about them if anything (`details`: "
              "name, headline, location, picture), so it shows before the first run. Returns the leads added (or "
              "already on the list), the entries that were not LinkedIn profiles, and `blocked`: the profiles not "
              "added for being on the user's blocklist (list_blocklist); tell the user about those. Fails when every "
              "profile given is blocked. Collection starts at the next run.",
           &add_leads),
      tool("list_blocklist",
               "The user's blocklist: the LinkedIn profiles they never want as leads, which add_leads refuses, the "
               "latest blocked first.",
               call<&state::Leads::blocklist>, as<BlocklistView>),
      tool("block_profiles",
              "Puts LinkedIn profiles on the blocklist, so they cannot be added as leads, from the app, Claude or the "
              "Chrome extension, until unblocked. One that is a lead now is taken off the leads (its collected "
              "activity is kept); `removedLeads` says how many. Returns the profiles blocked and the entries that "
              "were not LinkedIn profiles. Only when the user asks.",
              call<&state::Leads::block, via<&one_a_line, &BlockArgs::profiles>>),
      tool("unblock_profile",
              "Takes a LinkedIn profile off the blocklist, so it can be added as a lead again; it is not added by "
              "this. Only when the user asks.",
              call<&state::Leads::unblock, &FindLeadArgs::profile>, as<Removed>),
      tool("remove_lead",
              "Stops monitoring a lead, by id or profile URL. Their collected activity is kept, so adding them back "
              "restores it.",
              call<&state::Leads::remove_one, &RemoveLeadArgs::lead>, as<Removed>),
      tool("remove_leads",
              "Stops monitoring several leads at once, each by id or profile URL. Their collected activity is kept. "
              "Returns how many were removed.",
              call<&state::Leads::remove, &RemoveLeadsArgs::leads>, as<RemovedCount>),
      tool("archive_leads",
              "Archives leads, each by id or profile URL: off the list, left out of every run (nothing spent on "
              "them) and their activities out of the review, until unarchived (unarchive_leads); listed by "
              "list_archived_leads. Adding one again leaves it archived; remove_leads deletes one. A member archives "
              "only their own leads, an admin anyone's. Returns how many were on the list. Only when the user asks.",
              call<&state::Leads::archive, &RemoveLeadsArgs::leads>, as<ArchivedCount>),
      tool("unarchive_leads",
              "Puts archived leads (by id from list_archived_leads, or profile URL) back on the list: in the next "
              "run, their activities back in the review. Returns how many were archived. Only when the user asks.",
              call<&state::Leads::unarchive, &RemoveLeadsArgs::leads>, as<UnarchivedCount>),
      tool("list_archived_leads",
              "Lists the archived leads (archive_leads), oldest added first, those holding every word of `search` "
              "when given; list_leads lists only those on the list. A page at a time: pass a page's `next` as "
              "`cursor` for the next one, with the same `search`; `next` is null after the last, and `total` counts "
              "every page.",
              call<&state::Leads::archived_page, &ArchivedLeadsArgs::search, &ArchivedLeadsArgs::cursor,
                via<&page_limit, &ArchivedLeadsArgs::limit>>),
      tool("assign_leads",
              "Gives leads, each by id or profile URL, to a member of the org (`owner`, a user id from "
              "list_org_members), for the org's admins only. A lead's owner is whose review its activities go to and "
              "whose desktop writes its proposals, in their voice. Returns how many changed hands. Only when the "
              "user asks.",
              call<&state::Leads::assign, &AssignLeadsArgs::leads, &AssignLeadsArgs::owner>, as<AssignedCount>),
  };
}

}  // namespace quorvel::mcp
