// quorvel_sample_org: the fake API server of the tests with a small organisation in it, to look
// around the window without the organisation's server (scripts/try).
//   quorvel_sample_org HOME
// Signs HOME in to it as a member through the development configuration, prints its origin and a
// line feed once it listens, then serves until its standard input closes.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>

#include "core/account.hpp"
#include "core/analytics.hpp"
#include "core/annotations.hpp"
#include "core/assets/asset.hpp"
#include "core/chats.hpp"
#include "core/companies.hpp"
#include "core/costs.hpp"
#include "core/coverage.hpp"
#include "core/diffs.hpp"
#include "core/github.hpp"
#include "core/ideas.hpp"
#include "core/insights/answer.hpp"
#include "core/issues/comment.hpp"
#include "core/issues/issue.hpp"
#include "core/issues/label.hpp"
#include "core/issues/project.hpp"
#include "core/json/codec.hpp"
#include "core/knowledge.hpp"
#include "core/leads.hpp"
#include "core/metrics.hpp"
#include "core/notes.hpp"
#include "core/profile.hpp"
#include "core/publications.hpp"
#include "core/pulls.hpp"
#include "core/refs.hpp"
#include "core/review.hpp"
#include "core/runs.hpp"
#include "core/search.hpp"
#include "core/settings.hpp"
#include "core/skills.hpp"
#include "core/stages/lead_stage.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/versions.hpp"
#include "core/tags.hpp"
#include "core/usage.hpp"
#include "core/visits.hpp"
#include "core/zezarir.hpp"
#include "support/fake_api.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"
#include "try/lists.hpp"

namespace {

namespace core = quorvel::core;
using quorvel::testing::FakeApi;
using quorvel::testing::Recorded;
using quorvel::testing::Reply;
namespace sample = quorvel::testing::sample;
using Stage = core::stages::stage::Stage;

// Milliseconds in a day, 24 × 60 × 60 × 1000, the unit of the records' times. The 64-bit type
// matters: thirty of them, as a lead's creation subtracts, make 2,592,000,000, more than a 32-bit
// signed integer holds.
constexpr std::int64_t day = 86'400'000;
// The start of the organisation's routes. The id "o1" in it is written out again where the status
// routes are set, in the answer to /v1/orgs and in the signed-in home, so a change here has to be
// made in those places too.
const std::string org = "/v1/orgs/o1";

// Milliseconds since the Unix epoch by the wall clock, which can be set back or forward while the
// program runs.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Each answer is one of the application's own records, written by its own writer, so that the sample
// keeps the wire's words and shapes as the records change.
template <class T>
std::string wire(const T& record) {
  return core::json::write_text(record);
}

// One row gives a lead, its activity, its card, its candidate entry and its stage, so that these
// agree on id, name and stage wherever the window shows them. The id needs its two-character
// prefix, which profile_url cuts off.
struct Person {
  std::string id, name, headline, location;
  Stage stage;
};

// The row's place counts: row i takes posts[i], and its activity is i + 1 days old. The three
// stages reach each of the three branches of reason_for.
const Person people[] = {{"l-ada", "Ada Byron", "CTO at Lumen Analytics", "London", Stage::connected},
                         {"l-bo", "Bo Ek", "Head of Payments at Fjord Bank", "Oslo", Stage::warm},
                         {"l-cy", "Cy Ng", "Founder at Harbour Robotics", "Singapore", Stage::new_}};

// Runs parallel to `people` and is indexed by that array's size, so a new person needs a post here
// as well; otherwise the loop in route_sample reads past the end.
const char* const posts[] = {"We are hiring three engineers for the data platform team.",
                             "Our new office in Oslo opened today. Come and say hello!",
                             "Ten years since we started Harbour Robotics in a garage."};

// Drops the "l-" of the id: "l-ada" gives the address ending in /in/ada. An id shorter than two
// characters makes substr throw std::out_of_range.
std::string profile_url(const Person& p) { return "https://www.linkedin.com/in/" + p.id.substr(2); }

// The owner "u1" is the id of the member signed in, the same one that the ideas, issues and
// projects name as their creator.
core::leads::Lead lead(const Person& p, std::int64_t created) {
  core::leads::Lead lead;
  lead.id = p.id;
  lead.owner_id = "u1";
  lead.linkedin_url = profile_url(p);
  lead.name = p.name;
  lead.headline = p.headline;
  lead.location = p.location;
  lead.created_at = created;
  lead.stage = p.stage;
  return lead;
}

// Importance is fixed at high, and route_sample counts on that: it reports as many waiting high
// activities as there are people, and one high activity for each candidate. Another importance
// here would make those figures disagree with the cards.
core::activities::Activity activity(const Person& p, const std::string& id, const std::string& text, std::int64_t at) {
  core::activities::Activity posted;
  posted.id = id;
  posted.lead_id = p.id;
  posted.lead_name = p.name;
  posted.lead_url = profile_url(p);
  posted.kind = core::activities::Kind::post;
  posted.url = "https://www.linkedin.com/feed/update/urn:li:activity:" + id;
  posted.text = text;
  posted.importance = core::activities::Importance::high;
  posted.created_at = at;
  return posted;
}

// Joins an activity to a written proposal in both directions: the proposal names the activity, and
// the activity gets the proposal's id and status. The activity comes by value, so the caller's own
// object keeps its empty proposal fields unless it is moved in.
core::review::ActivityCard card(core::activities::Activity posted, const Person& p, std::int64_t at) {
  core::proposals::Proposal proposal;
  proposal.id = "p-" + posted.id;
  proposal.activity_id = posted.id;
  proposal.kind = core::proposals::Kind::comment;
  proposal.status = core::proposals::Status::written;
  // One choice, which is also the pick. Its id follows from the activity's, as the proposal's
  // does: activity "a1" has proposal "p-a1" and choice "c-a1".
  proposal.choices = {{.id = "c-" + posted.id, .position = 1, .text = "Congratulations, " + p.name + "!",
                       .reason = "A warm word on a milestone.", .pick = true}};
  proposal.suggestion = core::proposals::Suggestion{.reaction = core::engagements::Reaction::celebrate,
                                                    .action = core::proposals::Action::comment, .reason = "A milestone."};
  proposal.created_at = at;
  proposal.updated_at = at;
  // Both links are set before the moves below, since afterwards neither `posted` nor `proposal`
  // can be relied on to hold its id.
  posted.proposal_id = proposal.id;
  posted.proposal_status = proposal.status;
  core::review::ActivityCard card;
  card.activity = std::move(posted);
  card.proposal = std::move(proposal);
  return card;
}

// Why each stage is what it is, by the rule's part that decides it.
core::stages::reason::Reason reason_for(Stage stage) {
  using core::stages::reason::Reason;
  // The Rule enumerators serve as the indexes of Reason's alternatives, so their order has to
  // match that of the alternatives. Each index is a template argument and must be a constant,
  // hence a branch for each stage instead of one computed index. A stage without a case of its own
  // falls to `untouched`, as new_ does.
  switch (stage) {
    case Stage::connected: return Reason(std::in_place_index<static_cast<std::size_t>(Reason::Rule::connected)>);
    case Stage::warm: return Reason(std::in_place_index<static_cast<std::size_t>(Reason::Rule::replied_and_returned)>);
    default: return Reason(std::in_place_index<static_cast<std::size_t>(Reason::Rule::untouched)>);
  }
}

// The position counts from 0 within the idea's group, not across the board: "i3" is at 0 again
// because it opens "g2".
core::ideas::Idea idea(const std::string& id, const std::string& group, int position, const std::string& body, std::int64_t at) {
  core::ideas::Idea idea;
  idea.id = id;
  idea.group_id = group;
  idea.position = position;
  idea.body = body;
  idea.created_by = "u1";
  idea.created_at = at;
  idea.updated_at = at;
  return idea;
}

core::issues::issue::Issue issue(const std::string& id, int number, const std::string& title,
                                 core::issues::status::Status status, std::int64_t at) {
  core::issues::issue::Issue issue;
  issue.id = id;
  issue.number = number;
  issue.title = title;
  issue.status = status;
  issue.priority = core::issues::priority::Priority::medium;
  issue.assignee_id = "u1";
  issue.created_by = "u1";
  // An issue still to do keeps started_at as the record leaves it. In the sample, number 7 gets a
  // start two days back and number 8 gets none.
  if (status == core::issues::status::Status::in_progress) issue.started_at = at;
  issue.created_at = at;
  issue.updated_at = at;
  return issue;
}

// Ann's project.
core::issues::project::Project project(const std::string& id, const std::string& name, const std::string& summary,
                                       core::issues::project::ProjectStatus status, core::issues::priority::Priority priority,
                                       std::int64_t at) {
  // The target date and the issue counts are left at the record's defaults; the caller fills them
  // in where the project has them.
  core::issues::project::Project project;
  project.id = id;
  project.name = name;
  project.summary = summary;
  project.status = status;
  project.priority = priority;
  project.lead_id = "u1";
  project.created_by = "u1";
  project.created_at = project.updated_at = at;
  return project;
}

// What the sample holds no answer for is said on standard error.
Reply no_answer(const Recorded& r) {
  // This line is how a missing route shows itself: the window sees a plain 404, while the terminal
  // names the method and the whole target, query included.
  std::fprintf(stderr, "quorvel_sample_org: no answer for %s %s\n", r.method.c_str(), r.target.c_str());
  return Reply::refusal(404, "the sample organisation has no answer for " + r.method + " " + r.target);
}

// A list at this path, answered by what its query asks; the paths below it that no route answers
// are not the list.
void list_at(FakeApi& fake, const std::string& path, std::function<Reply(const sample::Query&)> list) {
  // The handler outlives this call, so it owns its copy of the path and of the list function.
  fake.handle(path, [path, list = std::move(list)](const Recorded& r) {
    if (r.method != "GET" || r.target.substr(0, r.target.find('?')) != path) return no_answer(r);
    return list(quorvel::testing::query_of(r.target));
  });
}

// Builds the records and registers their answers. Bodies given to `answer` are written once, here;
// the lists are worked out on each request from copies the handlers own, because the local records
// are gone when this function returns. No request changes the records, so the sample reads the
// same however long it runs.
void route_sample(FakeApi& fake) {
  // Read once, so that all the sample's times are measured from the same instant and keep their
  // distances from each other.
  const auto now = now_ms();
  // For a GET whose answer is a fixed 200. Other methods and refusals are routed on `fake`
  // directly, and lists that depend on a query go through list_at.
  auto answer = [&](const std::string& path, const std::string& body) { fake.route("GET", path, Reply::json(200, body)); };

  core::leads::Leads leads;
  core::leads::Candidates candidates;
  core::review::ReviewCards cards;
  for (std::size_t i = 0; i < std::size(people); ++i) {
    const auto& p = people[i];
    // Ada's post is one day old, Bo's two and Cy's three, so the order of `people` is also newest
    // first. The index is cast to signed before it is multiplied and subtracted.
    const std::int64_t at = now - static_cast<std::int64_t>(i + 1) * day;
    // Creation runs the other way: the leads were added 30, 29 and 28 days ago.
    leads.leads.push_back(lead(p, now - 30 * day + static_cast<std::int64_t>(i) * day));
    const auto posted = activity(p, "a" + std::to_string(i + 1), posts[i], at);
    // `posted` is const, so the card works on a copy and only that copy learns its proposal's id
    // and status. The activity's own route therefore writes the card's activity, not `posted`.
    cards.cards.push_back(card(posted, p, at));
    // The feed reads each activity and its proposal whole.
    answer(org + "/activities/" + posted.id, wire(cards.cards.back().activity));
    // Dereferencing is sound because card() sets a proposal on each card it returns.
    answer(org + "/proposals/" + cards.cards.back().proposal->id, wire(*cards.cards.back().proposal));
    // One high activity and none of medium importance, which is just what activity() made for this
    // lead; posted_at is that activity's time.
    candidates.leads.push_back({.lead_id = p.id, .checked_at = now - day, .posted_at = at, .looked_up = true,
                                .high = 1, .medium = 0, .tags = {}, .stage = p.stage});
    const std::string base = org + "/leads/" + p.id;
    answer(base, wire(leads.leads.back()));
    answer(base + "/cost", wire(core::profile::Cost{.usd = 0.02, .checks = 2}));
    answer(base + "/companies", wire(core::companies::Companies{}));
    answer(base + "/notes", wire(core::notes::Notes{}));
    core::stages::LeadStage stage;
    stage.stage = p.stage;
    stage.reason = reason_for(p.stage);
    // Chooses between the same three cases as reason_for, so the sentence and the reason beside it
    // tell one story. A further stage needs a branch in both.
    stage.line = p.stage == Stage::connected ? "Connected on LinkedIn" : p.stage == Stage::warm ? "Replied and came back" : "Not engaged yet";
    stage.since = now - 5 * day;
    stage.computed_at = now - day;
    answer(base + "/stage", wire(stage));
  }

  // A loop of its own, after the one above has filled `cards`, since the capture copies the list
  // as it stands at this moment. Each handler holds all the cards, and lead_activity_page picks
  // out those of its lead.
  for (const auto& p : people)
    list_at(fake, org + "/leads/" + p.id + "/activities",
            [cards, id = p.id](const sample::Query& q) { return sample::lead_activity_page(cards.cards, id, q); });

  const auto counted = [](std::int64_t n) { return wire(core::review::Count{.count = n}); };
  // Sets the high count alone and leaves the other importances at the record's defaults, which
  // suits a sample whose activities are all high.
  const auto by_importance = [](std::int64_t high) { return wire(core::review::ImportanceCounts{.high = high}); };
  quorvel::testing::StatusAnswers status;
  status.leads = wire(leads);
  status.runs = wire(core::runs::RunPage{});
  status.queued = status.failed = status.writing = status.failed_writing = counted(0);
  // Each person has one card, and it waits, so this comes to 3 and follows `people` if that grows.
  status.waiting = by_importance(static_cast<std::int64_t>(std::size(people)));
  status.snoozed = status.archived = by_importance(0);
  // No Apify token is saved, as the server's "not found" of it below says, and so no automatic runs.
  auto read = core::json::read<core::settings::OrgSettings>(status.org_settings);
  // The settings that StatusAnswers starts with are read, changed and written back, so the fields
  // not touched here keep their values. If they do not read, the exception ends in main with exit
  // status 1, before any origin is printed.
  if (!read.ok()) throw std::runtime_error("the org's settings do not read: " + read.error().message);
  auto org_settings = std::move(read).value();
  org_settings.secrets.apify_token = std::nullopt;
  org_settings.auto_run_since = std::nullopt;
  // Has to come before route_status, which is handed `status` on the next line. `org_settings`
  // stays in use below for the run budget.
  status.org_settings = wire(org_settings);
  quorvel::testing::route_status(fake, "o1", status);
  answer(org + "/runs/candidates", wire(candidates));

  // The member signed in. The id matches the "u1" that the record builders write, so the sample's
  // leads, ideas, issues and projects are hers.
  const core::account::User ann{.id = "u1", .email = "ann@example.com", .name = "Ann Lee", .picture_at = std::nullopt};
  answer("/v1/me", wire(ann));
  answer("/v1/orgs", wire(core::account::Orgs{.orgs = {{.id = "o1", .name = "Northwind Studio", .role = core::account::Role::admin}}}));
  answer(org + "/members", wire(core::account::Members{.members = {{.user_id = ann.id, .email = ann.email, .name = ann.name,
                                                                     .picture_at = std::nullopt,
                                                                     .role = core::account::Role::admin,
                                                                     .created_at = now - 90 * day}}}));
  list_at(fake, org + "/review/cards", [cards](const sample::Query& q) { return sample::card_page(cards.cards, q); });
  // Not a list_at, which turns down whatever is not a GET: here the ids come in the body of a
  // POST.
  fake.handle(org + "/activities/cards", [cards](const Recorded& r) {
    return r.method == "POST" && r.target == org + "/activities/cards" ? sample::cards_of(cards.cards, r.body) : no_answer(r);
  });
  // The counts first: the feed's path starts theirs.
  list_at(fake, org + "/feed/counts", [cards](const sample::Query& q) { return sample::feed_counts(cards.cards, q); });
  list_at(fake, org + "/feed", [cards](const sample::Query& q) { return sample::feed_page(cards.cards, q); });
  list_at(fake, org + "/proposals", [cards](const sample::Query& q) { return sample::proposal_page(cards.cards, q); });
  for (const char* tags : {"/lead-tags", "/company-tags"}) answer(org + tags, wire(core::tags::Tags{}));
  answer(org + "/content-tags", wire(core::ideas::Tags{}));

  // The counts of ideas are written by hand and have to match the ideas below: two in "g1" and one
  // in "g2".
  answer(org + "/idea-groups", wire(core::ideas::Groups{.groups = {{.id = "g1", .name = "New", .position = 0, .ideas = 2, .created_at = now},
                                                                   {.id = "g2", .name = "Drafting", .position = 1, .ideas = 1, .created_at = now}}}));
  // The board reads each group's ideas in turn.
  const std::vector<core::ideas::Idea> ideas{idea("i1", "g1", 0, "What we learnt hiring our first ten engineers", now),
                                             idea("i2", "g1", 1, "A recap of the Oslo launch", now),
                                             idea("i3", "g2", 0, "Why we price per seat", now)};
  // idea_page takes its ideas by value, so each request filters and orders a fresh copy and the
  // captured one stays whole for the next.
  list_at(fake, org + "/ideas", [ideas](const sample::Query& q) { return sample::idea_page(ideas, q); });
  core::channels::Channel channel;
  channel.platform = core::channels::Platform::linkedin;
  // The draft names its channel by this id, and so do the metrics. The path of the channel's stats
  // further down spells it out, so the two change together.
  channel.platform_id = "linkedin-north";
  channel.display_name = "Northwind";
  channel.connection_status = "connected";
  answer(org + "/channels", wire(core::channels::Channels{.channels = {channel}}));
  core::publications::Listed draft;
  draft.id = "p1";
  draft.status = core::publications::Status::draft;
  draft.content = "Hiring is a team sport.";
  draft.channels = {channel.platform_id};
  draft.created_at = draft.updated_at = now - day;
  list_at(fake, org + "/publications", [draft](const sample::Query& q) { return sample::publication_page({draft}, q); });
  // The same draft as the list gives, in the record for a single publication. Its fields are
  // copied from `draft` so that opening it shows what its row showed; the paths below spell out
  // its id "p1".
  core::publications::Publication opened;
  opened.id = draft.id;
  opened.status = draft.status;
  opened.content = draft.content;
  opened.channels = draft.channels;
  opened.created_by = "u1";
  answer(org + "/publications/p1", wire(opened));

  using core::issues::project::ProjectStatus;
  auto launch = project("pr1", "Website relaunch", "The new site and the posts that announce it", ProjectStatus::in_progress,
                        core::issues::priority::Priority::high, now - 3 * day);
  launch.target_on = "2027-03-01";
  // Has to agree with the issues made next: two of them, one in progress and one to do, so none is
  // done.
  launch.issues = {.done = 0, .total = 2};
  using core::issues::status::Status;
  std::vector<core::issues::issue::Issue> issues{issue("is7", 7, "Show the total in the footer", Status::in_progress, now - 2 * day),
                                                 issue("is8", 8, "Write the launch post", Status::todo, now - day)};
  // Both issues belong to the project, which counts them.
  for (auto& one : issues) one.project = core::issues::project::ProjectBrief{.id = launch.id, .name = launch.name, .status = launch.status};
  // The issues are captured after the loop above has given them their project; copied earlier,
  // they would be listed without it. `me` lets a query for the assignee "me" find Ann's issues.
  list_at(fake, org + "/issues", [issues, me = ann.id](const sample::Query& q) { return sample::issue_page(issues, q, me); });
  for (const auto& one : issues) {
    // An issue is named by its id or its number.
    answer(org + "/issues/" + one.id, wire(one));
    answer(org + "/issues/" + std::to_string(one.number), wire(one));
    answer(org + "/issues/" + one.id + "/comments", wire(core::issues::comment::IssueCommentPage{}));
  }
  answer(org + "/issue-labels", wire(core::issues::label::Labels{}));
  // A project done with before the relaunch, held first: the list gives it after the one in progress.
  const auto guidelines = project("pr2", "Brand guidelines", "The colours, type and voice the posts keep to",
                                  ProjectStatus::completed, core::issues::priority::Priority::medium, now - 40 * day);
  // The two are captured in the order held, completed before in progress, which leaves the
  // ordering for project_page to do on each request.
  list_at(fake, org + "/projects", [projects = std::vector{guidelines, launch}](const sample::Query& q) {
    return sample::project_page(projects, q);
  });
  // One pull request serves both the issue's link and the review. The paths below spell out its
  // repository "r1" and number 118.
  core::pulls::Pull pull;
  pull.repository_id = "r1";
  pull.owner = "northwind";
  pull.name = "site";
  pull.number = 118;
  pull.title = "Show the total in the footer";
  pull.state = core::pulls::State::open;
  pull.url = "https://github.com/northwind/site/pull/118";
  pull.author = core::pulls::Author{.login = "grace", .avatar_url = ""};
  pull.head_ref = "total";
  pull.base_ref = "main";
  // The changed files' answer and the route for the file at the head both take this value, so the
  // content asked for by that commit is found.
  pull.head_sha = "a1b2c3d4e5";
  // These counts match the patch below, which has three lines starting with '+' and one with '-',
  // in one file.
  pull.additions = 3;
  pull.deletions = 1;
  pull.changed_files = 1;
  pull.created_at = pull.updated_at = now - day;
  // The link repeats the pull's repository, owner, name and number beside the whole pull, so they
  // are copied from it instead of typed again.
  answer(org + "/issues/is7/pulls", wire(core::pulls::Links{.pulls = {{.repository_id = pull.repository_id, .owner = pull.owner,
                                                                       .name = pull.name, .number = pull.number,
                                                                       .linked_by = "u1", .linked_at = now - day, .pull = pull}},
                                                            .problem = std::nullopt}));
  answer(org + "/issues/is8/pulls", wire(core::pulls::Links{}));
  // The hunk's header has to fit its lines. Four lines of context and one removed make the 5 of
  // "-1,5"; the same four and three added make the 7 of "+1,7".
  core::diffs::File footer{.path = "src/footer.tsx", .status = "modified", .additions = 3, .deletions = 1,
                           .patch = "@@ -1,5 +1,7 @@\n export function Footer({ items }) {\n   return (\n-    <footer />\n"
                                    "+    <footer>\n+      Total: {items.length}\n+    </footer>\n   );\n }\n",
                           .previous = std::nullopt};
  answer(org + "/repositories/r1/pulls/118/files",
         wire(core::diffs::PullFiles{.head_sha = pull.head_sha, .base_sha = "f6e5d4c3b2", .files = {footer}, .truncated = false}));
  // The file at the base and at the head, which the review shows beside its patch.
  const std::string before = "export function Footer({ items }) {\n  return (\n    <footer />\n  );\n}\n";
  // The text before with the patch applied: 7 lines where the base has 5. An edit to either text
  // or to the patch has to be carried into the others.
  const std::string after = "export function Footer({ items }) {\n  return (\n    <footer>\n      Total: {items.length}\n"
                            "    </footer>\n  );\n}\n";
  // The base's ref is the base_sha given with the changed files. The route spells out the whole
  // query, path first and ref last, with the slash as %2F and the dot as %2E, so the target has to
  // be written in just this form.
  for (const auto& [ref, text] : {std::pair{std::string("f6e5d4c3b2"), before}, std::pair{pull.head_sha, after}})
    answer(org + "/repositories/r1/contents?path=src%2Ffooter%2Etsx&ref=" + ref, wire(core::diffs::Content{.text = text}));
  answer(org + "/repositories/r1/pulls/118/diffs", wire(core::diffs::Diffs{}));
  answer(org + "/repositories/r1/pulls/118/annotations", wire(core::annotations::Annotations{}));
  // The other views' lists, empty: no companies, schedules, refs, assets, skills or repositories yet.
  answer(org + "/companies", wire(core::companies::CompanyPage{}));
  answer(org + "/schedules", wire(core::review::ServerSchedulePage{}));
  answer(org + "/analytics/costs", wire(core::costs::CostFacts{}));
  // The windows' budget is the one the settings give.
  answer(org + "/analytics/coverage", wire(core::coverage::CoverageFacts{.run_budget_cents = org_settings.run_budget_cents}));
  answer(org + "/analytics/engagement", wire(core::analytics::EngagementFacts{}));
  answer(org + "/analytics/usage", wire(core::usage::UsageFacts{.run_budget_cents = org_settings.run_budget_cents}));
  // The period asked for, in which nothing went out.
  list_at(fake, org + "/insights", [](const sample::Query& q) {
    core::insights::answer::Insights insights;
    // One catch serves both ways to fail: `at` throws when a name is missing from the query, and
    // stoll throws when the text is no number or does not fit. With after=1000&before=2000 the
    // answer carries those two values back.
    try {
      insights.after = std::stoll(q.at("after"));
      insights.before = std::stoll(q.at("before"));
    } catch (const std::exception&) {
      return Reply::refusal(400, "a period needs after and before, in milliseconds");
    }
    return Reply::json(200, wire(insights));
  });
  answer(org + "/refs", wire(core::refs::RefPage{}));
  answer(org + "/assets", wire(core::assets::AssetPage{}));
  answer(org + "/skills", wire(core::skills::Skills{}));
  answer(org + "/repositories", wire(core::github::Repositories{}));
  answer(org + "/knowledge", wire(core::knowledge::Kept{}));
  answer(org + "/zezarir/accounts", wire(core::zezarir::AccountList{}));
  answer(org + "/zezarir/keys", wire(core::zezarir::KeyList{}));
  answer(org + "/invitations", wire(core::account::Invitations{}));
  answer(org + "/chats", wire(core::chats::Chats{}));
  // The draft is not out on its channel, and the channel's figures cannot be had yet; the server's
  // "not found" would say there is no such publication or channel.
  using core::metrics::Unmeasured;
  answer(org + "/publications/p1/metrics",
         wire(core::metrics::PublicationMetrics{.id = draft.id, .posts = {{.channel = channel.platform_id, .platform = channel.platform,
                                                                          .link = std::nullopt, .metrics = std::nullopt,
                                                                          .unmeasured = Unmeasured::not_out}}}));
  answer(org + "/channels/linkedin-north/stats",
         wire(core::metrics::ChannelStats{.channel = channel.platform_id, .platform = channel.platform, .followers = std::nullopt,
                                          .totals = std::nullopt, .unmeasured = Unmeasured::unavailable}));
  answer(org + "/members/u1/visits", wire(core::visits::MemberVisits{}));
  answer("/v1/sessions", wire(core::account::Sessions{.sessions = {{.id = "s1", .device = "This computer", .created_at = now - 90 * day,
                                                                    .used_at = now, .current = true}}}));
  // The strategies, never saved, and no drafts of them.
  answer(org + "/strategy", wire(core::strategy::versions::Versioned<core::strategy::org::Strategy>{}));
  answer(org + "/me/strategy", wire(core::strategy::versions::Versioned<core::strategy::member::MemberStrategy>{}));
  // The body is the JSON text null itself, so it does not go through wire().
  for (const char* draft : {"/strategy/draft", "/me/strategy/draft"}) answer(org + draft, "null");
  // What the start and the workers ask besides: nothing archived, no Apify token (the server's "not
  // found"), no work to lease.
  answer(org + "/leads", wire(core::search::Page{}));
  // Agrees with the settings above, where the token was cleared; with one of the two changed
  // alone, the window would be told both that a token is saved and that there is none.
  fake.route("GET", org + "/secrets/apify-token", Reply::refusal(404, "No secret of that name"));
  core::settings::MemberSettings settings;
  settings.time_zone = "Etc/UTC";
  // The answer is the same whatever settings are sent: nothing is stored, and the zone stays
  // Etc/UTC.
  fake.route("PUT", org + "/me/settings", Reply::json(200, wire(settings)));
  fake.route("POST", org + "/proposals/lease", Reply::no_content());
  fake.route("POST", org + "/diffs/lease", Reply::no_content());
  fake.websocket(org + "/changes", quorvel::testing::WsScript{});
  // Last, after every other handler: what the sample holds no answer for is said on standard error.
  fake.handle("/", no_answer);
}

}  // namespace

// Exits with 2 for a wrong number of arguments, 1 when the start fails, and 0 once standard input
// has ended.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvel_sample_org HOME\n");
    return 2;
  }
  try {
    // With the control routes, as quorvel_fake_api: /_fake/requests lists what the window asked.
    FakeApi fake(FakeApi::Options{.control = true});
    // The routes are in place before the origin is printed, so whoever waits for that line can
    // send requests at once and find them answered.
    route_sample(fake);
    // Needs the running server's origin, so it follows the server's making. The organisation is
    // the "o1" that the routes are written for.
    quorvel::testing::signed_in_home(argv[1], fake.origin(), {.token = "sample-token", .org = "o1"});
    // The flush is needed because standard output is buffered in blocks when it is a pipe: without
    // it, a script waiting for the origin would wait while this program waits on it.
    std::cout << fake.origin() << "\n" << std::flush;
    char buf[256];
    // Holds the main thread while the server answers; whatever is typed or sent is thrown away.
    // read gives 0 at the end of input and -1 on an error, and either ends the loop, so the server
    // stops when the script that holds the other end of the pipe goes away.
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel_sample_org: %s\n", e.what());
    return 1;
  }
  return 0;
}
