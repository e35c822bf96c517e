/*
 * Builds a run of the main tool catalogue as a list of routes, each joining a tool's name and the
 * text an assistant reads about it to the code that answers it. Some entries name a handler
 * function directly; the others name a method of a state class through `call`, with template
 * arguments saying which fields of the tool's arguments feed it. These bindings are fixed at
 * compile time, so renaming a bound method or field breaks the build here. The descriptions are
 * plain text that refers to other tools, fields and limits by name, so a change to one of those
 * must be carried into the wording by hand.
 */
#include "mcp/main_tools.hpp"

#include "app_state.hpp"
#include "core/account.hpp"
#include "core/usage.hpp"
#include "core/profile.hpp"
#include "core/research.hpp"
#include "core/review.hpp"
#include "core/search.hpp"
#include "core/settings.hpp"
#include "mcp/account.hpp"
#include "mcp/from_memory.hpp"
#include "mcp/activities.hpp"
#include "mcp/analytics.hpp"
#include "mcp/answers.hpp"
#include "mcp/extension.hpp"
#include "mcp/keys.hpp"
#include "mcp/knowledge.hpp"
#include "mcp/leads.hpp"
#include "mcp/limits.hpp"
#include "mcp/logs.hpp"
#include "mcp/preferences.hpp"
#include "mcp/records.hpp"
#include "mcp/router.hpp"
#include "mcp/runs.hpp"
#include "mcp/tags.hpp"
#include "state/account.hpp"
#include "state/analytics.hpp"
#include "state/knowledge.hpp"
#include "state/leads.hpp"
#include "state/members.hpp"
#include "state/profiles.hpp"
#include "state/publications.hpp"
#include "state/research.hpp"
#include "state/review.hpp"
#include "state/runs.hpp"
#include "state/settings.hpp"
#include "state/status.hpp"
#include "state/tags.hpp"

namespace quorvel::mcp {

namespace {

using namespace account;
using namespace activities;
using namespace browser;
using namespace event_log;
using namespace keys;
using namespace knowledge_sources;
using namespace leads;
using namespace tags;
using core::research::ResearchArgs;
using core::research::Researched;
using core::runs::Run;
using core::runs::RunArgs;
using core::runs::RunChecksArgs;
using core::search::Counts;
using core::search::Page;
using core::search::Query;
using core::settings::ImportanceLevels;
using Profile = core::profile::Profile;

}  // namespace

// Tools 1 to 62 of the main catalogue, in the order they are registered.
std::vector<Route> setup_tools() {
  // Each description is one string made of adjacent literals, joined with nothing between them, so
  // a piece that ends mid-sentence keeps its trailing space or two words run together. What
  // follows the method in `call` is positional: set_picture gives the path and then the fixed
  // asker, while add_link gives the fixed asker and then the url, so an entry's order has to be
  // kept when it is edited. The braces fill the vector through an initializer list, which copies
  // its elements, so a Route has to stay copyable. An entry moved within the list changes the
  // registration order.
  return {
      // The account, the monitor's standing and its runs.
      tool("get_status",
               "Where the monitor stands: the run in progress, the latest runs, when the next scheduled run starts, "
               "the schedule, how many leads are monitored, whether an Apify token is saved (shown with its middle "
               "hidden) and whether the app starts at login; how many activities wait for review (`toReview`: its "
               "`total`, and `byImportance`: `high`, `medium` with those not ranked, `low`). `pace` is how LinkedIn's "
               "limits pace the user's account: after LinkedIn limits it (a 429 through Zezarir), nothing goes out "
               "until `pausedUntil` (null when not paused), the gaps between two parts stretch (`minGapMinutes` to "
               "`maxGapMinutes`, 10 to 20 before any limit), at most `mostADay` go out in 24 hours (null before any), "
               "and the queue is re-timed to match; clean sends ease it back on their own. Use it to say why the "
               "queue moved or nothing went out. Also the app's version, and `update`: whether a newer version is "
               "out to install (see check_for_update). `visits` is how many LinkedIn profiles the user's account "
               "viewed in the last day, week and month, from Quorvel and from their own browsing, against the limits "
               "of their LinkedIn plan, with each period's level (`calm`, `near` from 80%, `over` from 100%): "
               "LinkedIn warns accounts that view too many profiles, so before suggesting the user open more "
               "profiles, check it, and when it is `near` or `over`, say so and suggest fewer.",
           &get_status),
      tool("get_account",
               "Who is signed in to Quorvel's server on this device, as `account.state`: `signed-out` (every other "
               "tool is refused until the user signs in, in the window); `signed-in`, with the `user` (`id`, `email`, "
               "`name`: what the org sees them by, and `pictureAt`: when their picture was set, null when their "
               "initials show), their `orgs` (each `id`, `name` and their `role` in it: admin or member) and `org`, "
               "the id of the one this device works in (null until they create or join one); or `unreachable`, with "
               "the `reason`: signed in, but the server could not be asked who as (offline), and the app works on. "
               "Signing in, creating an account, inviting and joining are done in the window, never here. For now "
               "the app's data stays on this machine; the org only says who it will belong to.",
               call<&state::Account::standing>, as<AccountView>),
      tool("list_org_members",
              "The members of one of the user's orgs (by its id from get_account's `orgs`), in the order they "
              "joined: each `userId`, `email`, `name` (what the org sees them by: call them by it), `pictureAt` "
              "(when their picture was set; null when their initials show), `role` (admin or member) and when they "
              "joined (`createdAt`).",
              call<&state::Members::list, &OrgArgs::org_id>, as<MemberList>),
      tool("update_account",
              "Changes the signed-in user's details, each one left out kept: `name`, what their org sees them by "
              "(trimmed, 1 to 100 characters). Only when the user asks. Answers the account as get_account's `user` "
              "shows it.",
              call<&state::Account::update, whole<AccountChange>>),
      tool("set_picture",
              "Sets the signed-in user's picture, shown on their disc wherever their org sees them, to the image at "
              "`path` on this computer (a PNG, JPEG, GIF or WebP, up to 25 MB): its centre is cropped to a square "
              "and shrunk to 512 px. Only when the user asks, with a file they chose. Answers the account, its "
              "`pictureAt` now.",
              call<&state::Account::set_picture, &PictureArgs::path,
                fixed<quorvel::state::Account::PictureAsker::assistant>>),
      tool("list_runs",
              "Every run, the latest first: each with how it started (scheduled or manual), its status, when it "
              "started and finished, and how many leads it set out to check; get_run tells one in detail. A page at "
              "a time: pass a page's `next` as `cursor` for the next one; `next` is null after the last.",
           &list_runs),

      // Reading the lead list.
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

      // Keeping the lead list and the blocklist.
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

      // The activity feed.
      tool("get_activity",
              "The activity feed: what the leads posted and commented, newest finds first, each shown once. Filter "
              "by kind, lead or importance (high, medium or low; one not ranked counts as medium); page with "
              "`cursor` set to the previous page's `next` (null after the last page), with the same filters. "
              "createdAt is when the app found it. count_activity tells how many there are at each importance.",
           &get_activity),
      tool("count_activity",
              "How many activities the feed (get_activity) holds at each importance, for a kind and some leads "
              "(every kind and lead when left out): `high`, `medium` (with those not ranked) and `low`, as the "
              "Activity screen's sub-tabs count them. For those waiting for review, get_status's "
              "`toReview.byImportance`.",
           &count_activity),
      tool("get_activity_item",
              "Everything collected for one activity: the full item the Apify actor returned, with what the feed "
              "leaves out (engagement counts, images, the author's headline).",
           &get_activity_item),
      tool("view_activity_media",
                    "Shows you what one activity's post shows besides its text, as images to look at: its photos, a "
                    "video's cover, a document's first pages, then the picture of the card it links to (an article's "
                    "preview, a job's logo), at most 10, after a line listing them. For a comment, the post it was "
                    "on; for a repost, the original. An activity's `media` (in get_activity, list_proposals, "
                    "get_proposal) says whether it has any. Look at them whenever what a post shows matters: judging "
                    "it, or revising or suggesting a proposal for it.",
           &view_activity_media),

      // Runs.
      tool("get_run",
           "One run in detail: its status; its `report`: the leads it `planned` to check and `checked` before its "
           "budget ran out (`notReached`), by tier in the order it checks them (`tiers`: fresh, active, quiet, "
           "dormant, each planned and checked), what it `found`, `added` new and cost (`costUsd`), and the leads "
           "with something new (`news`); and how many `checks` it made, each listed by list_run_checks. A tier "
           "planned but not fully checked means the run budget is too low for it; see get_coverage and suggest "
           "set_run_budget.",
           &get_run),
      tool("list_run_checks",
           "A run's checks (by its id from get_status), in the order they started: per lead and source (posts, "
           "comments), its tier, what the Apify actor found, how much of it was new and what it cost, or why it "
           "failed. A page at a time: pass a page's `next` as `cursor` for the next one; `next` is null after the "
           "last.",
           &list_run_checks),
      tool("run_now",
           "Starts a run now, outside the schedule, and returns at once; follow it with get_status. Billed to the "
           "user's Apify account, so only when the user asks. Fails when no Apify token is saved, no lead is "
           "monitored, or a run is already going.",
           call<&state::Runs::run_now>, said<"The run started. get_status shows its progress.">),
      tool("end_run",
           "Ends a run now, wherever it runs, and returns it as it ended: for one stuck `running` (get_status: its "
           "`heardAt` minutes ago, its computer asleep or quit), which keeps the org from starting another. Its "
           "checks so far stay; those under way fail. Only when the user asks. Refused for another member's run "
           "unless the user is an admin, or for one ended already.",
           call<&state::Runs::end_run, &core::runs::RunArgs::run_id>),

      // Updates and the event log.
      tool("check_for_update",
           "Checks now whether a newer version of Quorvel has been released, and downloads it if so (the app "
           "also checks at launch and every hour, and installs a downloaded version on its own at the first "
           "quiet moment; get_status shows where it stands as `update`). `state` is `downloading` or `ready` "
           "with the new `version`, `installing`, `current` when this is the latest, `unknown` when the check "
           "failed, or `off` in a development copy, which never updates.",
           &check_for_update),
      tool("get_logs",
           "What the app did on this computer lately, the newest first: the app's log of the last week. Every "
           "call to Quorvel's server, answered (`api-answered`: path, status, size, how long) or not "
           "(`api-failed`: why); its live connection to the org's changes (`changes-connected`, `changes-ended`, "
           "`changes-failed`) and each change it heard (`changed`, the topics); the app's starts, sign-ins, org "
           "switches, runs (`run-started`, `run-ended`), MCP tool calls (`mcp-called`) and updates. Ask `level: "
           "\"warn\"` for the failures alone, which the answered calls otherwise crowd out. Read it when the user "
           "reports errors or slowness, to say what failed, how often and why, how slow the calls were and how "
           "many there were, and whether it looks like their connection (cut-short answers, timeouts, a server "
           "out of reach) or the app. The user exports the whole log from Settings › App to share it.",
           &get_logs),
      tool("install_update",
           "Installs the newer version of Quorvel now, instead of at the next quiet moment, and restarts the app "
           "into it, which ends this MCP session; reconnect after a few seconds. Only when the user asks. Fails "
           "when nothing newer is out, or in a development copy.",
           &install_update),

      // The keys to Apify and Zezarir.
      tool("set_apify_token",
           "Saves the Apify API token the runs use, replacing any saved one; an empty token removes it. The token "
           "can be set but never read back.",
           &set_apify_token),
      tool("set_zezarir_key",
           "Saves the Zezarir API key schedules are sent with, replacing any saved one; an empty key removes it. "
           "Clears the chosen LinkedIn connection, to choose again with set_zezarir_platform. The key can be set "
           "but never read back.",
           &set_zezarir_key),
      tool("list_zezarir_connections",
           "Lists the LinkedIn accounts connected to the user's Zezarir account, to choose which one comments. "
           "Needs the Zezarir key saved.",
           call<&state::Publications::zezarir_connections>, as<LinkedinConnections>),
      tool("set_zezarir_platform",
           "Chooses the user's identity, the LinkedIn account their schedules are sent as, by its platformId from "
           "list_zezarir_accounts (filter.platform \"linkedin\"): one nobody owns, or theirs already, through any "
           "of the org's keys. Choosing it makes it theirs; one the org or another member owns is refused. Only "
           "when the user chooses it.",
           &set_zezarir_platform),

      // Knowledge and importance.
      tool("get_knowledge",
           "Everything the app's AI engine knows about the user, whose LinkedIn account it writes for: their "
           "instructions, followed in everything written for them; their folders, which it only ever reads; the "
           "files they uploaded; and the links they gave, each saved once.",
           call<&state::Knowledge::knowledge>),
      tool("set_instructions",
           "Replaces the user's instructions, followed in everything the app writes for them; an empty text "
           "removes them. Read the current ones with get_knowledge first, and change only what the user asked.",
           call<&state::Knowledge::set_instructions, &InstructionsArgs::text>, said<"Saved.">),
      tool("get_importance_levels",
               "What the user said each level of importance means: high, medium and low, each null when they did not "
               "describe it. The app's AI engine ranks every post and comment by them with its proposal; one that "
               "fits neither high nor low is medium.",
               call<&state::Settings::org_settings>),
      tool("set_importance_levels",
              "Replaces what each level of importance means, all three at once; a null or empty level clears it. "
              "Followed from the next proposal on. Read the current ones with get_importance_levels first, and "
              "change only what the user asked.",
              call<&state::Settings::set_importance_levels, whole<core::settings::ImportanceLevels>>, said<"Saved.">),

      // Activity tags, the research and an activity's rating.
      tool("list_tags",
               "The tags the user defined, in the order they added them, each with what it means. The app's AI engine "
               "attaches to every post and comment, with its proposal, the tags whose description fits it.",
               call<&state::Tags::list>, as<Tags>),
      tool("add_tag",
              "Defines a tag, attached from the next proposal on to the posts and comments its description fits. "
              "Write the description as a test the AI engine can apply: what is in, and what is not.",
              call<&state::Tags::add, &TagArgs::name, &TagArgs::description>),
      tool("update_tag",
              "Renames a tag or rewrites its description; the posts and comments that have it keep it.",
              call<&state::Tags::update, &TagEditArgs::tag_id, &TagEditArgs::name, &TagEditArgs::description>),
      tool("set_priority_tags",
              "Ranks the tags by how much the user cares about the posts that carry them, the first id highest; "
              "every tag left out is unranked. Runs check first the leads whose recent posts carry the highest-ranked "
              "tag, after their tier (fresh, active, quiet, dormant), their turn and their posts' importance. "
              "Returns every tag with its `priority` (0 highest, null unranked). Only when the user asks.",
              call<&state::Tags::set_priority, &PriorityTagsArgs::tag_ids>, as<Tags>),
      tool("remove_tag",
              "Removes a tag, and takes it off every post and comment that has it.",
              call<&state::Tags::remove, &TagIdArgs::tag_id>, as<Changed>),
      tool("research_profile",
           "Researches a LinkedIn profile, a lead or anyone, live through Apify: its details (headline, about, "
           "experience, education, skills…), and, only when you give how many, its recent posts and its recent "
           "comments on other people's posts, each post with its counts and each comment with the post it is on. "
           "Left out, posts and comments are not fetched. Takes a minute or two. Billed to the user's Apify account "
           "(about $0.05 for the details, 10 posts and 10 comments), so only when the user asks to research or look "
           "someone up, and only for what they need. Nothing is saved: say what you found, and save what matters "
           "with the other tools (add_leads, add_lead_note). A part that failed is listed in `failed`, beside the "
           "others.",
           call<&state::Research::research_profile, whole<core::research::ResearchArgs>>),
      tool("set_activity_importance",
              "Sets how much one activity (a lead's post or comment) matters to the user, high, medium or low, over "
              "the level the app's AI engine gave it with its proposal; the review lists the most important first. "
              "Returns the activity as review shows it. Only when the user asks.",
              call<&state::Review::set_importance, &ActivityImportanceArgs::activity_id,
                &ActivityImportanceArgs::importance>),
      tool("set_activity_tags",
              "Sets one activity's tags to exactly the ones named (list_tags), replacing those it has (its `tags`); "
              "[] takes them all off. To add a tag, name it with the ones it has; to remove one, name the others. "
              "Returns the activity as review shows it. Only when the user asks.",
              call<&state::Review::set_tags, &ActivityTagsArgs::activity_id, &ActivityTagsArgs::tags>),

      // The sources of what the AI engine knows.
      tool("add_knowledge_folder",
           "Lets the app's AI engine read a folder of the user's, where it is, for what it holds about them. It "
           "is only ever read, never written to. Not the whole disk or home folder.",
           call<&state::Knowledge::add_knowledge_folder, &FolderArgs::path>),
      tool("remove_knowledge_folder",
           "Stops the app's AI engine reading one of the user's folders, by its path as get_knowledge lists it; "
           "nothing in it is touched.",
           call<&state::Knowledge::remove_knowledge_folder, &FolderArgs::path>, as<Changed>),
      tool("add_knowledge_file",
           "Saves a text file about the user in the app's own knowledge (a bio, notes, a talk's transcript), "
           "under its name, or \"name (2).md\" when taken. At most 10 MB.",
           call<&state::Knowledge::add_knowledge_file, &FileArgs::name, &FileArgs::text>),
      tool("remove_knowledge_file",
           "Deletes a file the user uploaded to the app's own knowledge.",
           call<&state::Knowledge::remove_knowledge_file, &FileNameArgs::name>, as<Changed>),
      tool("add_link",
           "Fetches a web page about the user (their site, an interview, a talk) and saves it for the app's AI "
           "engine to read; a link given before is fetched again. Pages behind a sign-in, LinkedIn's among them, "
           "cannot be read.",
           call<&state::Knowledge::add_link_for, fixed<quorvel::knowledge::Asker::assistant>, &LinkArgs::url>),
      tool("refresh_link",
           "Fetches a saved link's page again; what was saved stays if it can no longer be fetched.",
           call<&state::Knowledge::refresh_link_for, fixed<quorvel::knowledge::Asker::assistant>, &IdArgs::id>),
      tool("remove_link",
           "Forgets a link and deletes its saved page.",
           call<&state::Knowledge::remove_link, &IdArgs::id>, as<Changed>),

      // The Chrome extension and starting at login.
      tool("download_chrome_extension",
           "Saves the Quorvel Chrome extension to the user's Downloads folder (\"Quorvel Extension\"), replacing "
           "an earlier copy, and returns the steps to load it in Chrome. Its side panel shows whether the "
           "LinkedIn profile open in Chrome is a lead, and adds it.",
           &download_chrome_extension),
      tool("check_extension",
           "For the Quorvel Chrome extension, which calls it when its panel opens: reports the extension's version "
           "and answers whether it is the one this app bundles (current). Any other version must be replaced "
           "with download_chrome_extension.",
           &check_extension),
      tool("set_launch_at_login",
              "Turns starting at login on or off. While on, the app starts in the menu bar when the user logs in, "
              "so the scheduled runs happen without opening it.",
              call<&state::Settings::set_launch_at_login, &browser::LaunchArgs::enabled>, said<"Saved.">),

      // Spending and analytics.
      tool("get_usage",
           "What was spent on Apify over the last `days` days: `runs` is each run, oldest first, with what Apify "
           "charged for checking its leads (`spentUsd`), against `budgetUsd`, what one run may spend as set now "
           "(set_run_budget); a run spent up to its budget left some leads for the next run. `research` is the "
           "profiles you researched each day, today last, and `lookups` the companies looked up on HarvestAPI each "
           "day (as each is followed, or looked up again), neither of which the run budget covers.",
           call<&state::Analytics::usage, via<&days_within, &UsageArgs::days>>),
      tool("get_coverage",
           "How far the run budget goes. `runs`: each run of the last `days` days, oldest first, and for each tier "
           "in the order runs check them (fresh: never checked; active: posted in the last 14 days; quiet: 15 to "
           "60; dormant: older or never) the leads `planned` and those `checked` before its budget ran out. "
           "`costs`: what checking each tier in full costs a run (`checkUsd` a lead, from what checks cost lately), "
           "`cumulativeUsd` adding the tiers before it, and how many of its leads `budgetUsd`, the run budget as "
           "set now, `covered` (`coveredPercent` of the tier, rounded down; null for a tier with no leads). When an "
           "important tier is under 100%, suggest a budget from its `cumulativeUsd` (set_run_budget); when every "
           "tier is at 100% with room to spare, a lower one. `stages`: each lead stage holding a lead now (new, "
           "warming, warm, invited, connected, messaged, converted, cold, abandoned), its `leads` and how many of "
           "them the runs `checked` over the same days; runs check the stages before a connection first, so a warm "
           "stage checked far below its leads means the budget is too low for it.",
           call<&state::Analytics::coverage, via<&days_within, &UsageArgs::days>>),
      tool("get_analytics",
           "How engagement went, per local day, oldest first, today last: `collected` activities, how many of them "
           "got a proposal (`proposed`), and what became of those so far, the furthest each got: `commented` (a "
           "comment or reply made on LinkedIn), `engaged` (a reaction or repost, no comment), `scheduled` "
           "(something waits to go out), `skipped` (settled with nothing done), `toReview`, `writing`, `failed` "
           "(writing failed). Each day counts what came of the activities collected that day, as they stand now. "
           "`leads` is the list of leads over the same days, counting only the leads on the list now: `funnel` "
           "narrows step by step, each step keeping only the leads of the one before: `listed`, `active` (posted "
           "or commented), `engaged` (the user reacted, reposted or commented), `responded` (the lead liked or "
           "replied to the user's comment); `comments` is of the leads the user commented on (`commented`), how "
           "many `responded`; `weeks` is the leads `added` and `removed` each local week, Sunday to Saturday, by "
           "its Sunday (`start`), oldest first, this week so far last. `tiers` is the leads on the list now in each "
           "tier, as runs order them (fresh: never checked; active: posted in the last 14 days; quiet: 15 to 60; "
           "dormant: older or never); `funnel.active` is not that tier but any activity over `days`.",
           call<&state::Analytics::analytics, via<&days_within, &UsageArgs::days>>),
      tool("get_costs",
               "What checking the leads costs on Apify against what it brings: `days` (the last 30), `weeks` (the "
               "last 12, Sunday to Saturday) and `months` (the last 12), each period oldest first, the current one "
               "so far last, from the first Apify priced a check. Each by its first local day (`start`): `spentUsd` "
               "on the checks started in it (a check's own charge, or its even share of a run that asked about every "
               "lead at once), `checked` leads, `active` leads (posted or commented in it), `responded` leads (liked "
               "or replied to the user's comment in it), `perActiveUsd` and `perRespondedUsd` (spent over each; null "
               "with none), and `silentUsd`, what checking the leads that were not active cost. Removed leads count "
               "too. When silent leads take most of the spend, suggest a lower run budget (set_run_budget) or "
               "removing leads that never post.",
               call<&state::Analytics::costs>),
  };
}

}  // namespace quorvel::mcp
