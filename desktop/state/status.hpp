/*
 * Declares the record that holds one complete picture of the monitor, and the class that fills it.
 * The record carries its own JSON description, which pairs each member with the name and words it
 * has outside. `Dashboard` keeps only a reference to the shared state, so a call builds its record
 * from nothing and two calls may differ. A new value needs three changes: a member, a field in
 * `describe()`, and a line in `Dashboard::status` that fills it.
 */
#pragma once
// Where the monitor stands and how the organisation and the member have set things up, gathered
// afresh on every call for the home dashboard and the assistant: the runs, the next slot, the
// settings, the work that waits, the leads, the version and update, and the member's visits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/review.hpp"
#include "core/runs.hpp"
#include "core/settings.hpp"
#include "core/visits.hpp"
#include "runtime/asio.hpp"
#include "updates/checker.hpp"
#include "workers/scheduler.hpp"

namespace quorvel::state {

// Enough here, since the header only holds and passes a reference; the source file includes the
// full type.
struct Shared;

// The initial values are what a field shows when `Dashboard::status` has nothing to put in it, so
// the plain numbers and switches are all given one and are never left undefined.
struct Status {
  // Set only when the newest run has the status running. It is a copy, so the same run also comes
  // first in `recent`, unless the caller asked for no runs at all.
  std::optional<core::runs::Run> running;
  std::vector<core::runs::Run> recent;
  // Can be empty while `auto_run` is true, when the next local slot could not be worked out or
  // turned into an instant. Readers have to handle that pair and not take it to mean that the
  // automatic runs are off.
  std::optional<std::int64_t> next_run_at;
  // Filled whether or not the automatic runs are on, so it tells the times of the slots and not
  // that a run will happen; `auto_run` tells that.
  std::vector<std::string> schedule;
  // Derived: true when the organisation's settings hold a time since which the runs are automatic.
  // The time itself is not passed on.
  bool auto_run = false;
  std::optional<std::string> apify_token_hint;
  // Comes from this computer's database, not from the server's settings, so it may differ between
  // two computers of the same member. The initial `true` is never returned in place of a failed
  // read, which fails the status.
  bool launch_at_login = true;
  bool collect_comments = false;
  // Whole cents, so no fraction is ever kept: 250 stands for $2.50.
  std::uint32_t run_budget_cents = 0;
  std::uint32_t posts_per_lead = 0;
  std::optional<std::string> default_owner_id;
  std::optional<std::string> zezarir_key_hint;
  std::optional<std::string> github_token_hint;
  // Unlike the three hints before it, this one comes from the member's settings, so two members of
  // one organisation may see different values.
  std::optional<std::string> zezarir_platform;
  std::optional<bool> mock_zezarir;  // always none: the page offers no switch for a mocked Zezarir
  // From here to `effort` the values are the member's own, taken from the same answer as
  // `zezarir_platform`.
  bool scheduling = false;
  bool auto_react = false;
  bool auto_repost = false;
  std::optional<std::uint32_t> daily_limit;
  core::settings::PaceNow pace;
  bool advanced = false;
  core::settings::Model model = core::settings::default_model;
  core::settings::Effort effort = core::settings::default_effort;
  // This and `failed_writing` are counted by separate requests, so a proposal that fails between
  // the two may appear in both or in neither.
  std::int64_t writing = 0;
  std::int64_t failed_writing = 0;
  // Covers two states in one number: 3 schedules waiting and 1 being sent give 4. Those that
  // failed are counted apart, in `failed`.
  std::int64_t queued = 0;
  std::int64_t failed = 0;
  // The size of the run order's snapshot, not a count made by the server; 0 when there is no
  // snapshot.
  core::json::usize leads = 0;
  // The same counts as `Dashboard::to_review` gives, made by the same code, so the two agree in
  // how they add up the levels.
  core::review::ToReview to_review;
  std::string version;
  // Holds what the checker already knew; asking for the status starts no check here. Left at its
  // default when the app has no checker.
  updates::Update update;
  // Empty after a failed read of any kind, so an empty value says that the visits are unknown, not
  // that there were none.
  std::optional<core::visits::MemberVisits> visits;

  // Each field ties a member pointer to its JSON name. Renaming the C++ member therefore leaves
  // the JSON alone, whereas changing the string changes what readers of the JSON see. Some fields
  // have no words because the one before speaks for both: `autoReact` for `autoRepost`, `model`
  // for `effort`, `writing` for `failedWriting`, `queued` for `failed`. Keep such pairs next to
  // each other, or the shared text loses its second half.
  static constexpr auto describe() {
    namespace json = quorvel::core::json;
    // The fields stand in the order of the members above, which makes a forgotten one easy to
    // spot.
    return json::record<Status>(
        "Where the monitor stands and how it is set up.",
        json::field<&Status::running>("running", "The run in progress, if any."),
        json::field<&Status::recent>("recent", "The latest runs, newest first."),
        json::field<&Status::next_run_at>("nextRunAt",
                                          "When the next scheduled run starts, in milliseconds since the epoch; "
                                          "`None` while the automatic runs are off."),
        json::field<&Status::schedule>("schedule", R"(The schedule, as local times of day: ["08:00", "13:00"].)"),
        json::field<&Status::auto_run>("autoRun",
                                       "Whether the scheduled runs happen on their own; when off, only Run now "
                                       "collects."),
        json::field<&Status::apify_token_hint>(
            "apifyTokenHint",
            "The saved Apify token with its middle hidden (apify_api_k3…Q9zT); null when none is saved, in which "
            "case the monitor cannot run. The token itself is never sent."),
        json::field<&Status::launch_at_login>("launchAtLogin"),
        json::field<&Status::collect_comments>("collectComments",
                                               "Whether runs collect the leads' comments as well as their posts."),
        json::field<&Status::run_budget_cents>("runBudgetCents",
                                               "What one run may spend on Apify, in US cents: 100 for $1.00."),
        json::field<&Status::posts_per_lead>("postsPerLead",
                                             "The most posts a run collects of one lead, its latest: 2 by default."),
        json::field<&Status::default_owner_id>(
            "defaultOwnerId", "The member the org's new leads go to, by their user id; null for whoever adds them."),
        json::field<&Status::zezarir_key_hint>(
            "zezarirKeyHint",
            "The saved Zezarir API key with its middle hidden; null when none is saved, in which case what is "
            "scheduled waits in the queue. The key itself is never sent."),
        json::field<&Status::github_token_hint>(
            "githubTokenHint",
            "The saved GitHub token the agent reads the org's repositories with, its middle hidden; null when none "
            "is saved, in which case the agent can't ask GitHub. The token itself never leaves the API."),
        json::field<&Status::zezarir_platform>(
            "zezarirPlatform",
            "The LinkedIn connection comments are published as, its id in Zezarir (linkedin-7Hq2Lm4x9P); null until "
            "the user chooses one, comments waiting until then."),
        json::field<&Status::mock_zezarir>(
            "mockZezarir",
            "Whether the org develops with the mocked Zezarir (api/src/mock), which answers in Zezarir's place; "
            "null in a copy that doesn't offer it (channel, `offers_mocks`)."),
        json::field<&Status::scheduling>(
            "scheduling",
            "Whether the app makes things on LinkedIn through Zezarir (the queue, \"Post now\"); off, the user "
            "reacts, reposts and comments by hand, and scheduling is refused."),
        json::field<&Status::auto_react>(
            "autoReact",
            "Whether the app reacts on its own to the posts Quorvel suggests reacting to, and reposts on its own "
            "the ones it suggests reposting; each paced like the comments."),
        json::field<&Status::auto_repost>("autoRepost"),
        json::field<&Status::daily_limit>(
            "dailyLimit", "The most proposals of one lead that go out a day through the queue; null for no limit."),
        json::field<&Status::pace>(
            "pace",
            "The user's pace, learned from LinkedIn's limits (api/src/publisher): until when their account is "
            "paused after one (null when it is not), the gaps between two parts in minutes (10 to 20 until a limit "
            "stretches them), the most it sends in 24 hours (null before any limit), and the limits not yet "
            "forgiven."),
        json::field<&Status::advanced>("advanced",
                                       "Whether the window shows its advanced views, such as a proposal's "
                                       "transcript."),
        json::field<&Status::model>("model",
                                    "The Claude model the AI engine answers with, and how hard it thinks: Sonnet 5.5 "
                                    "and \"high\" until the user picks others."),
        json::field<&Status::effort>("effort"),
        json::field<&Status::writing>(
            "writing",
            "How many proposals Claude is writing right now, and how many it failed to write and wait for the "
            "user to retry: the Writing pill's count is their sum."),
        json::field<&Status::failed_writing>("failedWriting"),
        json::field<&Status::queued>("queued",
                                     "How many schedules wait for their turn in the queue or are being sent, and "
                                     "how many failed: the Schedules tab's counts."),
        json::field<&Status::failed>("failed"),
        json::field<&Status::leads>("leads", "How many leads are being monitored."),
        json::field<&Status::to_review>(
            "toReview", "How many activities wait for the user's review, in all and at each level of importance."),
        json::field<&Status::version>("version",
                                      "This copy's version: the GitHub release's, \"1.1.0\", for an installed "
                                      "copy."),
        json::field<&Status::update>("update",
                                     "Whether a newer release is out to install, as last checked (src/updates)."),
        json::field<&Status::visits>(
            "visits",
            "The LinkedIn pages the user's account viewed (docs/visits): the profiles of the last day, week and "
            "month, from Quorvel and from their own browsing, against the limits of their LinkedIn plan, each "
            "period's level (`calm`, `near` or `over`), and the worst. Check it before suggesting the user open "
            "more profiles. Null when the API can't answer it."));
  }
};
// Placed after the class, where `describe()` is complete and its deduced return type can be used.
QV_JSON(Status);

// The clock and zone the next slot is read from: the system's unless a test sets them.
scheduler::Clock& status_clock();

// The status and the review's counts: one use-case each, shared by the page's command and the
// assistant's tool. Nothing is kept between calls beyond the run order's own snapshot.
class Dashboard {
 public:
  // Stores the reference only, so the shared state has to outlive this object and the tasks it has
  // started.
  explicit Dashboard(Shared& shared) : shared_(shared) {}

  // With at most `limit` runs in `recent`. Every request at once; the first failure among them fails
  // the status, except the visits', which only leaves `visits` empty.
  Task<Status> status(std::uint32_t limit);
  // The waiting, snoozed and archived shelves counted at once; any failure fails the whole.
  Task<core::review::ToReview> to_review();

 private:
  // Tasks reach the session, the database, the run order and the update checker through this, also
  // after they resume.
  Shared& shared_;
};

}  // namespace quorvel::state
