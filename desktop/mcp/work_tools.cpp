/*
 * Builds one block of the tool catalogue as a plain list of routes, holding no state of its own.
 * Each row ties a tool's name and its description to a handler, which is either a free function
 * such as list_proposals or a `call` that names a method of a state:: class and the argument
 * fields passed to it. Where a row has a last argument, it shapes the answer: `said` gives a fixed
 * sentence, and `as` names the type the result is returned as. The work itself happens in the
 * state:: classes, so a row here decides only which method a tool reaches, with which fields, and
 * how the outcome is worded.
 */
#include "mcp/main_tools.hpp"

#include <vector>

#include "app_state.hpp"
#include "core/cards.hpp"
#include "core/channels.hpp"
#include "core/notes.hpp"
#include "core/profile_views.hpp"
#include "core/proposals.hpp"
#include "core/review.hpp"
#include "mcp/answers.hpp"
#include "mcp/bulk.hpp"
#include "mcp/channels.hpp"
#include "mcp/engagements.hpp"
#include "mcp/notes.hpp"
#include "mcp/preferences.hpp"
#include "mcp/profile_views.hpp"
#include "mcp/proposals.hpp"
#include "mcp/records.hpp"
#include "mcp/review.hpp"
#include "mcp/router.hpp"
#include "mcp/run_limits.hpp"
#include "mcp/schedules.hpp"
#include "mcp/switches.hpp"
#include "state/bulk.hpp"
#include "state/engagements.hpp"
#include "state/notes.hpp"
#include "state/profile_views.hpp"
#include "state/proposals.hpp"
#include "state/publications.hpp"
#include "state/responses.hpp"
#include "state/review.hpp"
#include "state/settings.hpp"
#include "state/status.hpp"

// Tools 63 to 120 of the main catalogue, in their order of registration. A tool whose body has not
// landed is listed all the same, with its records, and answers that it is not available.

namespace quorvel::mcp {

namespace core = quorvel::core;
namespace review = quorvel::core::review;

// Each call builds a fresh list. Field pointers stand in the order of the method's arguments:
// set_run_budget with cents 100 reaches Settings::set_run_budget with 100 and answers "Saved.". In
// record_engagement, `fixed` puts Source::claude where a field would go, so the caller cannot
// choose the source. Argument types are shared: CommentsArgs::enabled also serves set_auto_react,
// set_scheduling and other switches, so a change to it reaches them all. Ranges such as 10 to 5000
// cents are only description text here; no row checks them. Adjacent literals join without a
// separator, so a piece that continues needs its trailing space.
std::vector<Route> work_tools() {
  return {
      tool("set_collect_comments",
          "Turns collecting the leads' comments on or off, from the next run on. Off by default: comments cost as "
          "much per item as posts, and most leads rarely comment. Only when the user asks.",
          call<&state::Settings::set_collect_comments, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_mock_zezarir",
          "Turns the mocked Zezarir on or off for the org, for developing (the dev build, on a local API, for the "
          "org's admins): on, Quorvel answers in Zezarir's place with pretend channels and LinkedIn accounts, and "
          "records the reactions, reposts and comments it would have sent, while nothing reaches Zezarir or "
          "LinkedIn. A switch forgets each member's chosen LinkedIn account. get_status shows it as `mockZezarir` "
          "(null where it isn't offered). Only when the user asks.",
          call<&state::Settings::set_mock_zezarir, &MockArgs::enabled>, said<"Saved.">),
      tool("set_default_owner",
          "Names the member the org's new leads go to, whoever adds them (`owner`, a user id from "
          "list_org_members), or null for each to go to whoever adds it; for the org's admins only. get_status "
          "shows it as `defaultOwnerId`. Only when the user asks.",
          call<&state::Settings::set_default_owner, &DefaultOwnerArgs::owner>, said<"Saved.">),
      tool("set_auto_react",
          "Turns on or off reacting on LinkedIn, on its own, to the posts you suggest reacting to, with the "
          "reaction you suggest, paced in the queue with the comments (10 to 20 minutes apart, at any hour). "
          "Applies to proposals written from then on; turning it off leaves those scheduled already in the queue, "
          "to cancel there (cancel_schedule) if the user wants. Only when the user asks.",
          call<&state::Settings::set_auto_react, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_auto_repost",
                     "Turns on or off reposting on LinkedIn, on its own, the posts you suggest reposting, paced as "
                     "set_auto_react's reactions are. Only when the user asks.",
                     call<&state::Settings::set_auto_repost, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_model",
          "Picks the Claude model the app's AI engine writes proposals and answers the Quorvel agent's chats "
          "with, from the next one on: Sonnet 5.5 (the default, fast and able), Opus 5.5 or Fable 5.1 (more "
          "capable, slower and heavier on the user's plan) or Haiku 5.5 (fastest and lightest). get_status's "
          "`model` is the current one. Only when the user asks.",
          call<&state::Settings::set_model, &ModelArgs::model>, said<"Saved.">),
      tool("set_effort",
          "Picks how hard the app's AI engine thinks before it writes a proposal or answers in a chat, from the "
          "next one on: low, medium, high (the default), xhigh or max; more is slower and heavier on the user's "
          "plan. get_status's `effort` is the current one. Only when the user asks.",
          call<&state::Settings::set_effort, &EffortArgs::effort>, said<"Saved.">),
      tool("set_scheduling",
          "Turns scheduling on or off: sending the scheduled reactions, reposts and comments on LinkedIn through "
          "Zezarir, in the paced queue or at once. Off, the queue pauses (what is scheduled waits), scheduling and "
          "posting now are refused, nothing is planned on its own, and the user engages on LinkedIn by hand. "
          "get_status tells which. Only when the user asks.",
          call<&state::Settings::set_scheduling, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_auto_run",
          "Turns the automatic runs (the times in get_status's schedule) on or off. Off, nothing is collected "
          "unless the user starts a run (run_now). Turned back on, they start with the next scheduled time: one "
          "that passed while they were off is skipped. Only when the user asks.",
          call<&state::Settings::set_auto_run, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_advanced",
                     "Shows or hides the window's advanced views, such as the button that opens a proposal's "
                     "transcript. Only when the user asks.",
                     call<&state::Settings::set_advanced, &CommentsArgs::enabled>, said<"Saved.">),
      tool(
          "get_proposal_transcript",
          "What the AI engine was given and did while writing a proposal: the system prompt, the question, the "
          "schema of its answer, the tools and folders it could read, and each attempt (accepted, refused or "
          "failed, with why) with its steps (its text and thinking, each tool call with its input and output), "
          "how it ended (the answer, cost, duration) and every raw message. Use it to explain why a proposal came "
          "out as it did or failed. Large: the files it read are in it.", &get_proposal_transcript),
      tool("set_run_budget",
          "Sets what one run may spend on Apify, in US cents (100 for $1.00, from 10 to 5000); every run, "
          "scheduled or manual, starts with all of it. Checking a lead costs about $0.001 when it posted nothing "
          "new and $0.002 a post; once a run's budget is spent, the leads it did not reach go first in the next "
          "run. get_status's `runBudgetCents` is the current one; get_coverage's `costs` say what each tier "
          "needs. Only when the user asks.",
          call<&state::Settings::set_run_budget, &RunBudgetArgs::cents>, said<"Saved.">),
      tool("set_posts_per_lead",
          "Sets the most posts one run collects of each lead, its latest, from 1 to 30; older ones since its last "
          "check are left out. Each post costs about $0.002 on Apify, so fewer stretch the run budget to more "
          "leads. get_status's `postsPerLead` is the current one. Only when the user asks.",
          call<&state::Settings::set_posts_per_lead, &PostsPerLeadArgs::posts>, said<"Saved.">),
      tool("set_daily_limit",
          "Sets the most proposals of one lead (person) that go out on LinkedIn a day through the queue, or "
          "removes the limit with null. A proposal counts on each day one of its parts (reaction, repost, "
          "comment) is due or made; the rest wait for the next day with room, e.g. 10 queued for one lead with a "
          "limit of 3 go out over 4 days. Sending now (schedule_engagement with `now`) is not held to it. "
          "get_status's `dailyLimit` is the current one. Only when the user asks.",
          call<&state::Settings::set_daily_limit, &DailyLimitArgs::limit>, said<"Saved.">),
      tool(
          "list_proposals",
          "Engagement proposals in one status ('writing', 'written', 'failed', when writing it failed, or "
          "'cancelled', when the user stopped it; a failed one whose activity the user settled is left out), "
          "oldest first, each with the activity it answers, a page at a time: pass a page's `next` as `cursor` "
          "for the next one; `next` is null after the last. For a lead's post: `suggestion` (what you suggested: "
          "a reaction, then none more, a repost or a comment) and three comment choices, one marked as its pick, "
          "when you suggest commenting. For a lead's comment: three replies. A proposal holds only what you "
          "proposed; what the user does is in review, list_schedules and list_engagements.", &list_proposals),
      tool(
          "get_proposal",
          "One proposal by its id, with its three choices, the pick, where it stands, and the activity it answers "
          "(the lead's post or comment, and the post a comment was on).", &get_proposal),
      tool(
          "get_activity_proposal",
          "The proposal answering one activity, with its three choices, the pick and where it stands; an activity "
          "in get_activity has one when its proposalStatus is not null.", &get_activity_proposal),
      tool("record_engagement",
           "Records an engagement the user made by hand on LinkedIn on a lead's post or comment (an activity, by "
           "its id from review or get_activity), as they tell you: a reaction to the post, a repost of it, a "
           "comment on it (a reply, for a lead's comment), or taking a reaction back, with its URN on LinkedIn when "
           "known. The same part still waiting in the queue is cancelled, so it never goes out twice. Works whether "
           "scheduling is on or off. Only for what the user says they did.",
           call<&state::Engagements::record_from, &RecordEngagementArgs::activity_id, &RecordEngagementArgs::made,
                fixed<quorvel::core::engagements::Source::claude>>),
      tool("list_engagements",
           "Lists what was done on LinkedIn on a lead's post or comment (an activity, by its id from get_activity "
           "or a proposal's activityId), the earliest first: each reaction (one taken back has undoneAt), repost "
           "and comment, with its source: 'schedule' (the app sent it through Zezarir), 'extension' (the Chrome "
           "extension saw the user do it), 'claude' (you recorded it with record_engagement) or 'manual' (the user "
           "recorded it in the app).",
           call<&state::Engagements::list, &ActivityItemArgs::activity_id>, as<review::Engagements>),
      tool("complete_replies",
          "Completes the replies to the user's comments recorded from LinkedIn's notifications with the whole text "
          "a post's page shows them with, by their URNs: each takes the page's text when it says more, or the same "
          "with its lines. Returns the activities it changed: none when the page shows no recorded reply. For the "
          "Chrome extension.",
          call<&state::Responses::complete, &ShownRepliesArgs::replies>, as<core::review::Recorded>),
      tool("record_profile_views",
          "Records the views of the user's LinkedIn profile that LinkedIn's \"Who's viewed your profile\" page "
          "shows, by the leads among the viewers; anyone else is passed over. Each viewer's time is reckoned back "
          "from when the page was read, with the unit LinkedIn rounded it to (a day for \"Viewed 3d ago\"); a view "
          "read again on a later visit is the same view. Returns the leads whose views changed, with their views. "
          "For the Chrome extension.",
          call<&state::ProfileViews::record, &ViewersArgs::viewers>, as<core::profile_views::Viewers>),
      tool("profile_viewers",
          "The leads among these LinkedIn profiles, in their order, each once, with their views of the user's "
          "profile, the latest first. For the Chrome extension's panel beside the \"Who's viewed your profile\" "
          "page; Claude uses list_profile_views.",
          call<&state::ProfileViews::viewers, &ProfilesArgs::profiles>, as<core::profile_views::Viewers>),
      tool("list_profile_views",
          "Lists the leads who viewed the user's LinkedIn profile in the last `days` (90 when left out), the "
          "latest viewer first, each with their views: viewedAt, about when, as precise as `precision` (the unit "
          "LinkedIn rounded it to, in milliseconds: a day for \"Viewed 3d ago\"), and their headline then. As the "
          "Chrome extension read LinkedIn's \"Who's viewed your profile\" page each time the user opened it; views "
          "before the extension read it, or from viewers who are not leads, are not known.",
          &list_profile_views),
      tool(
          "list_channels",
          "Lists the org's channels: the social accounts connected to its Zezarir account (LinkedIn profiles and "
          "pages, X, Threads, Bluesky, …), which its own posts go out on, read from Zezarir now. Each has its "
          "`platform`, its Zezarir `platformId` (\"linkedin-Xk3pQ9rTzA\"), its name, username, picture and "
          "profile link, `connectionStatus` as Zezarir gives it (`reconnect_required` when the user must connect "
          "it again on app.zezarir.com), and its `owner`: `{ kind: org }` for the org's own page (posts there are "
          "the org's), `{ kind: member, memberId }` for a member's own account (posts there are that member's, in "
          "their voice), or null when nobody said. Needs the org's Zezarir key saved.",
          call<&state::Publications::channels>, as<core::channels::Channels>),
      tool(
          "set_channel_owner",
          "Says whose a channel is (by its platformId from list_channels): the org's (`{ kind: org }`, its own "
          "page) or a member's (`{ kind: member, memberId }`, their own account, a user id from list_org_members), "
          "or nobody's (null). An admin sets any; a member only takes a channel nobody has as their own, or lets "
          "theirs go. Returns the channel, with its owner. Only when the user says whose it is.",
          call<&state::Publications::set_channel_owner, &ChannelOwnerArgs::channel, &ChannelOwnerArgs::owner>),
      tool("list_responses",
          "Lists what people did in answer to the user's comments on a lead's post or comment (an activity, by its "
          "id from get_activity or a proposal's activityId), the earliest first, as LinkedIn's notifications told "
          "the Chrome extension: each reaction to a comment (its kind, or null when LinkedIn did not name it) and "
          "each reply (its text, perhaps cut short), with the engagementId of the comment it answers, who made it "
          "(name, profile url) and byLead, whether the lead did.",
          call<&state::Responses::list, &ActivityItemArgs::activity_id>, as<Responses>),
      tool("delete_engagement",
           "Deletes an engagement recorded by mistake (by its id from list_engagements), e.g. one the user says "
           "they never made. Refused for one the app sent through Zezarir, which is on LinkedIn for sure. Only when "
           "the user asks.",
           call<&state::Engagements::remove, &EngagementArgs::engagement_id>, said<"Deleted.">),
      tool(
          "review",
          "Lists the lead activities waiting for the user's review, the most important first, then newest: each "
          "post or comment with what you proposed for it, what is scheduled for it (each schedule with its status: "
          "scheduled, sending, done, failed or cancelled), what was done on LinkedIn (its engagements) and what "
          "people did in answer to the user's comments (its responses, as list_responses). An activity leaves the "
          "list once settled (settle_activity). `importance` keeps one level only (high, medium or low; one not "
          "ranked counts as medium), as the To review sub-tabs show them; get_status counts each level "
          "(`toReview.byImportance`). A page at a time: pass a page's `next` as `cursor` for the next one, with "
          "the same `importance`; `next` is null after the last.", &waiting_review),
      tool(
          "list_snoozed",
          "Lists the lead activities the user snoozed out of their review until later (snooze_activity), as review "
          "shows them and in its order: each back in review on its own the next day. A page at a time: pass a "
          "page's `next` as `cursor` for the next one; `next` is null after the last.", &list_snoozed),
      tool(
          "snooze_activity",
          "Snoozes a lead activity (by its id from review) out of the user's review until tomorrow, the start of "
          "the next local day, when it is back in review on its own; to leave it for another day without settling "
          "it, as when one lead posted many times today. Snoozing it again then moves it a day on. Refused for one "
          "settled. Only when the user asks.", call<&state::Review::snooze, &ActivityItemArgs::activity_id>),
      tool(
          "wake_activity",
          "Wakes a snoozed lead activity (by its id from list_snoozed): back in the user's review now, rather than "
          "tomorrow. Refused for one not snoozed. Only when the user asks.",
          call<&state::Review::wake, &ActivityItemArgs::activity_id>),
      tool(
          "count_to_review",
          "How many lead activities wait for the user's review: `total`, and `byImportance` at each level "
          "(`high`, `medium` with those not ranked yet, `low`), which add up to it; as review lists them with "
          "`importance`; and how many the user `snoozed` until later (list_snoozed) and `archived` "
          "(list_archived), in none of those. The same as get_status's `toReview`, for the Chrome extension's "
          "panel, which shows them as To review's tabs.", call<&state::Dashboard::to_review>),
      tool("activities_for_comments",
           "Lists the lead activities the user's comments are on, by the comments' URNs on LinkedIn "
           "(urn:li:comment:(activity:…,…) or (ugcPost:…,…)), in their order, each once, as review shows them: with "
           "its engagements and responses. A comment not recorded, on no lead's activity, is passed over. For the "
           "Chrome extension's panel beside LinkedIn's notifications page; Claude uses review, list_engagements and "
           "list_responses.",
           call<&state::Engagements::activities_for_comments, &CommentUrnsArgs::comment_urns>, as<review::Review>),
      tool(
          "settle_activity",
          "Settles a lead activity (by its id from review or get_activity): the user engaged with it, or chose not "
          "to, and it leaves their review, or Writing when writing its proposal failed. What is still scheduled for "
          "it goes out all the same. Only when the user asks.",
          call<&state::Review::settle, &ActivityItemArgs::activity_id>),
      tool(
          "list_archived",
          "Lists the lead activities the user archived out of their review (archive_activity), as review shows "
          "them and in its order, until unarchived or deleted. A page at a time: pass a page's `next` as `cursor` "
          "for the next one; `next` is null after the last.", &list_archived),
      tool(
          "archive_activity",
          "Archives a lead activity (by its id from review or list_snoozed) out of the user's review, snoozed or "
          "not, until unarchived (unarchive_activity) or deleted (delete_activity); listed by list_archived. What "
          "is still scheduled for it goes out all the same. Refused for one settled, deleted or archived already. "
          "Only when the user asks.", call<&state::Review::archive, &ActivityItemArgs::activity_id>),
      tool(
          "unarchive_activity",
          "Unarchives a lead activity (by its id from list_archived): back in the user's review now, waiting. "
          "Refused for one not archived. Only when the user asks.",
          call<&state::Review::unarchive, &ActivityItemArgs::activity_id>),
      tool(
          "delete_activity",
          "Deletes a lead activity (by its id), archived or not: out of the review, the archive, the feed and its "
          "lead's profile for good, and never collected again. It cannot be undone. Refused for one deleted "
          "already. Only when the user asks.", call<&state::Review::remove, &ActivityItemArgs::activity_id>),
      tool("schedule_engagement",
           "Schedules the engagement the user chose for a lead's activity (by its id from review or get_activity), "
           "for the app to send through Zezarir: a reaction to the post (null for none), whether to repost it, and "
           "the comment, or the reply to a lead's comment (null for none), as the user wants it worded. Each part "
           "goes in the paced queue, a random gap after the one before, at any hour; with now true, all of it goes "
           "out at once instead. Nothing is written on the proposal, which stays what you proposed. Refused while "
           "scheduling is off, for a reaction or repost on a lead's comment, and for nothing chosen. Only what the "
           "user approves.",
           call<&state::Engagements::schedule, &ScheduleEngagementArgs::activity_id, &ScheduleEngagementArgs::engage,
                &ScheduleEngagementArgs::now>),
      tool("schedule_activities",
           "Schedules many lead activities at once in the paced queue, as schedule_engagement does one: those "
           "waiting for review at one importance (or all of them), or those named by id. Each gets `engage` if "
           "given (e.g. only a like for all), else what you suggested for it (its suggested reaction, then the "
           "repost or your pick of a comment). With `settle` true, each one scheduled also leaves the review. Taken "
           "from the review, an activity with something scheduled or sent already is left out. Acts on at most 100 "
           "per call: `remaining` says how many more there are, to call again for. Returns the ids `done` and those "
           "`skipped` with why (Claude proposed nothing yet, scheduling off, all of it scheduled already). Use it "
           "whenever the user asks to schedule several or all of something; only what the user asks for.",
           call<&state::Bulk::schedule_activities, &ScheduleActivitiesArgs::activities, &ScheduleActivitiesArgs::engage,
                &ScheduleActivitiesArgs::settle>),
      tool("settle_activities",
           "Settles many lead activities at once, as settle_activity does one: those waiting for review at one "
           "importance (or all of them), or those named by id (on any shelf); each leaves the review, and what is "
           "still scheduled for it goes out all the same. All of them in one call, however many (thousands "
           "included): never call it again for the same ones. Returns how many were settled (`done`, a count) and, "
           "of those named by id, those `skipped` with why. Only when the user asks.",
           call<&state::Bulk::settle_activities, &ActivitiesArgs::activities>),
      tool("snooze_activities",
           "Snoozes many lead activities at once out of the review until tomorrow, as snooze_activity does one: "
           "those waiting for review at one importance (or all of them), or those named by id. All of them in one "
           "call, however many (thousands included): never call it again for the same ones. Returns how many were "
           "snoozed (`done`, a count) and, of those named by id, those `skipped` with why. Only when the user asks.",
           call<&state::Bulk::snooze_activities, &ActivitiesArgs::activities>),
      tool("archive_activities",
           "Archives many lead activities at once out of the review, onto the Archived shelf until unarchived or "
           "deleted, as archive_activity does one: those waiting for review at one importance (or all of them), or "
           "those named by id. All of them in one call, however many (thousands included): never call it again for "
           "the same ones, and never archive_activity them one by one. Returns how many were archived (`done`, a "
           "count) and, of those named by id, those `skipped` with why (another member's, settled, deleted or "
           "archived already). Only when the user asks.",
           call<&state::Bulk::archive_activities, &ActivitiesArgs::activities>),
      tool("cancel_schedules",
           "Cancels many schedules still waiting at once, as cancel_schedule does one: every one in the queue (`{ "
           "\"from\": \"all\" }`), or those named by id (list_schedules); none of them goes out. All of them in one "
           "call, however many: never call it again for the same ones. Returns how many were cancelled (`done`, a "
           "count) and, of those named by id, those `skipped` with why (being sent, or finished). Only when the user "
           "asks.",
           call<&state::Bulk::cancel_schedules, &SchedulesBulkArgs::schedules>),
      tool("cancel_proposals",
           "Cancels many proposals not written yet at once: every one waiting to be written or being written (`{ "
           "\"from\": \"all\" }`), or those named by id (list_proposals with 'writing'); none of them is written, and "
           "one being written stops. All of them in one call, however many: never call it again for the same ones. "
           "Returns how many were cancelled (`done`, a count) and, of those named by id, those `skipped` with why "
           "(written, failed, or cancelled already). retry_proposal writes a cancelled one again. Only when the user "
           "asks.",
           call<&state::Proposals::cancel, &ProposalsBulkArgs::proposals>),
      tool("retry_schedules",
           "Sends many failed schedules again at once, as retry_schedule does one, each due now and paced as "
           "everything is: every failure worth retrying (`{ \"from\": \"all\" }`: the latest failure of each part "
           "not waiting to go out again), or those named by id (list_schedules with 'failed'). At most 100 per "
           "call: `remaining` says how many more there are, to call again for. Returns the ids `done` and those "
           "`skipped` with why. Only when the user asks.",
           call<&state::Bulk::retry_schedules, &SchedulesBulkArgs::schedules>),
      tool("list_schedules",
           "Lists what the app will send or sent through Zezarir, each schedule with the activity it engages with, "
           "filtered by status: 'scheduled' and 'sending' (the queue, soonest first), 'done' (published, latest "
           "first, with the engagement it made), 'failed' (with its error), 'cancelled'. A page at a time: pass a "
           "page's `next` as `cursor` for the next one; `next` is null after the last.",
           &list_schedules),
      tool("retry_schedule",
           "Sends a failed schedule again (by its id from list_schedules): what it held is scheduled anew, due now, "
           "and goes out next, paced as everything is. Refused for one that did not fail, or whose part was made "
           "since. Only when the user asks.",
           call<&state::Engagements::retry_schedule, &ScheduleArgs::schedule_id>, said<"Scheduled again.">),
      tool("cancel_schedule",
           "Cancels a schedule still waiting (by its id from list_schedules): it will not go out. Refused once it is "
           "being sent or finished. Only when the user asks.",
           call<&state::Engagements::cancel_schedule, &ScheduleArgs::schedule_id>, said<"Cancelled.">),
      tool("record_by_hand_on_activity",
           "Records what the user made by hand on a lead's post or comment, named by LinkedIn's id for it (a post's "
           "activity id, \"7515743575968473088\" from urn:li:activity:7515743575968473088; a comment's id, "
           "\"7516091798717480963\" from urn:li:comment:(activity:…,7516091798717480963)), as the Chrome extension "
           "sees it in LinkedIn's own requests: an engagement on each lead activity with that id, as "
           "record_engagement does; a reply to the lead's comment is a comment on it. Returns the activities it "
           "changed: none for one no lead wrote, or one already recorded. For the Chrome extension; Claude uses "
           "record_engagement.",
           call<&state::Engagements::record_by_hand, &ByHandOnActivityArgs::kind, &ByHandOnActivityArgs::linkedin_id,
                &ByHandOnActivityArgs::made>, as<review::Recorded>),
      tool("record_response",
          "Records a response to one of the user's comments on a lead's post or comment, as a LinkedIn "
          "notification tells it: a reaction to the comment (its kind, or null when LinkedIn does not name it) or "
          "a reply, by whom and about when. Recorded on the comment engagement it answers, found by the comment's "
          "URN, else by its text as the notification shows it; a comment on a lead's post known only from its "
          "notification is recorded as an engagement too, and its text cut short is completed by a fuller one. "
          "Returns the activities it changed: none for a response already recorded, or a comment on no lead's "
          "activity. For the Chrome extension; Claude reads them with list_responses.",
          call<&state::Responses::record, &Notified::comment_urn, &Notified::comment_text, &Notified::response,
               &Notified::by, &Notified::made_at>, as<core::review::Recorded>),
      tool("retry_proposal",
           "Writes a proposal that failed to be written, or was cancelled, again. A schedule "
           "that failed to go out is retried with retry_schedule instead.",
           call<&state::Proposals::retry, &ProposalArgs::proposal_id>, as<Changed>),
      tool("get_lead_notes",
           "The user's notes about engaging with a lead, oldest first. Every proposal "
           "for the lead is written to follow all of them.",
           call<&state::Notes::lead_notes, &LeadArgs::lead_id>, as<core::notes::Notes>),
      tool(
          "add_lead_note",
          "Saves a note about engaging with a lead, for every proposal for them from now on. Save what the user asks "
          "you to remember, one note per thing, in their words.",
          call<&state::Notes::add, &LeadNoteArgs::lead_id, &LeadNoteArgs::text>),
      tool("remove_lead_note", "Forgets a note about a lead.",
           call<&state::Notes::remove, &NoteArgs::note_id>, as<Changed>),
      tool(
          "update_lead_note",
          "Rewrites a note about a lead, e.g. to make it clearer or merge another into it (then remove the other).",
          call<&state::Notes::update, &NoteTextArgs::note_id, &NoteTextArgs::text>),
      tool(
          "revise_proposal",
          "Replaces the three choices of a written proposal with three new ones, written as the user asked, your "
          "pick among them; for a post with no choices, gives it a comment again. Only when the user asks to change "
          "a proposal. Each choice is a comment or reply ready to post, in the language of what it answers, at most "
          "1,250 characters.", &revise_proposal),
      tool(
          "suggest_proposal",
          "Changes what you suggest doing with a lead's post you have written a proposal for: the reaction it gets, "
          "then `none` more, a `repost` or a `comment`, with a reason in a line. Only when the user asks, e.g. \"no "
          "comments on reposts, just a like\". Anything but `comment` removes its comment choices; suggesting "
          "`comment` for a post with none needs revise_proposal to write them. Replies to comments take no "
          "suggestion.", call<&state::Proposals::suggest, &SuggestArgs::proposal_id, &SuggestArgs::suggestion>),
  };
}

}  // namespace quorvel::mcp
