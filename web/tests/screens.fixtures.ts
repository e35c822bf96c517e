// An org with something on every screen, for the checks that walk them all (accessibility, the
// keyboard): a few records of each kind, as the domains' own fixtures build them.
import { refuse, type FakeBackend } from "./fake-backend";
import { serveWorking } from "./browser";
import { member, sampleStatus } from "./fixtures";
import { lead, counts, page as leadPage, profile, note, stage } from "./leads.fixtures";
import { card, proposal, proposalCard, schedule, activity } from "./queue.fixtures";
import { company, details, run, usage, coverage } from "./runs.fixtures";
import { sampleAnalytics } from "./analytics.fixtures";
import { group, idea, contentTag, comment } from "./ideas.fixtures";
import { fits, northwind, northwindX } from "./drafts.fixtures";
import { listed, insights, publication, postMetrics, stats } from "./lists.fixtures";
import { savedRef, asset } from "./assets.fixtures";
import { payroll, published, version } from "./strategy.fixtures";
import { issue, project, LABELS } from "./issues.fixtures";
import { memberVisits, openInvitation, savedRule } from "./org.fixtures";
import { zezarirAccount, zezarirKey } from "./publications.fixtures";
import { tag, subjectTag, levels } from "./tags.fixtures";
import type { Chat, ChatView, Member, Message, Skill } from "../src/ipc/generated";

export const MEMBERS: Member[] = [member("u-ada", "Ada Lovelace", "admin"), member("u-grace", "Grace Hopper"), member("u-alan", "Alan Turing"), member("u-ben", "Ben Ito")];

const DAY = 86_400_000;

export const LEADS = [
  lead("l-ann", "Ann Lee", { headline: "Head of People at Fabrikam", location: "Lisbon", tagIds: ["t-dm"], stage: "warm" }),
  lead("l-bo", "Bo Chen", { ownerId: "u-grace", headline: "Founder, Contoso" }),
  lead("l-cy", "Cy Mora", { ownerId: "u-alan", stage: "new" }),
  lead("l-dee", null),
];

export const COMPANIES = [
  company("c-fab", { name: "Fabrikam", tagline: "Payroll for small teams", industries: ["Software"], employeeRange: "51-200", leadCount: 2, assigneeId: "u-ada", lookedUpAt: 1 }),
  company("c-con", { name: "Contoso", industries: ["Retail", "Logistics"], leadCount: 1, lookedUpAt: 1 }),
  company("c-new"),
];

export const SKILL: Skill = {
  id: "s-pdf",
  name: "pdf",
  description: "Reads and fills PDF forms.",
  license: null,
  compatibility: null,
  source: "upload",
  sourceUrl: null,
  enabled: true,
  scripts: false,
  version: "3",
  bytes: 40,
  createdBy: "u-ada",
  updatedBy: "u-ada",
  createdAt: 1_700_000_000_000,
  updatedAt: 1_700_000_000_000,
};

export const CHAT: Chat = { id: "c1", title: "Who should we follow up with?", createdAt: 1, updatedAt: Date.now() - 3_600_000 };

function message(id: string, role: Message["role"], text: string, extra: Partial<Message> = {}): Message {
  return { id, chatId: CHAT.id, role, text, toolInput: null, toolStatus: null, toolOutput: null, proposalId: null, images: [], files: [], page: null, attachments: [], compacted: null, createdAt: 1, ...extra };
}

export const CHAT_VIEW: ChatView = {
  chat: CHAT,
  messages: [
    message("m1", "user", "Who should we follow up with this week?"),
    message("m2", "tool", "list_leads", { toolStatus: "done", toolInput: { stage: "warm" }, toolOutput: '{"leads":1}' }),
    message("m3", "claude", "**Ann Lee** at Fabrikam posted twice about hiring: a short note on her post about onboarding would land well."),
  ],
  answering: false,
};

export const IDEA_GROUPS = [group("g-new", "New", 0, 2), group("g-next", "Next up", 1, 1), group("g-done", "Done", 2, 0)];
export const IDEAS = [
  idea("i1", "g-new", "Why small teams should skip the payroll spreadsheet", { tags: [contentTag("ct-how", "How-to")] }),
  idea("i2", "g-new", "Three onboarding mistakes we made", { position: 1 }),
  idea("i3", "g-next", "A year of remote hiring, in numbers"),
];

export const ISSUES = [
  issue(12, "Write the launch post", { status: "in-progress", priority: "high", assigneeId: "u-ada", labels: [LABELS[1]], project: { id: "p-launch", name: "Launch", status: "in-progress" } }),
  issue(11, "Fix the pricing table on mobile", { status: "todo", priority: "urgent", assigneeId: "u-ada", labels: [LABELS[0]] }),
  issue(10, "Interview three customers", { status: "backlog", assigneeId: "u-grace", labels: [LABELS[2]] }),
  issue(9, "Ship the referral page", { status: "done", assigneeId: "u-alan" }),
];

/** The working screens' answers, each list with a few records; `org_members` answers MEMBERS. */
export function serveOrg(backend: FakeBackend): void {
  serveWorking(backend, { ...sampleStatus(), visits: null });
  const leadsPage = leadPage(LEADS, null, 4);
  backend
    .on("org_members", MEMBERS)
    .on("count_leads", counts())
    .on("list_leads", leadsPage)
    .on("archived_leads", leadPage([]))
    .on("subject_tags", ({ subject }) => (subject === "lead" ? [subjectTag("t-dm", "Decision maker")] : [subjectTag("t-client", "Client")]))
    .on("companies", { companies: COMPANIES, total: COMPANIES.length, next: null })
    .on("review", { activities: [card("a1", { activity: activity("a1", { leadName: "Ann Lee", importance: "high" }) }), card("a2"), card("a3", { activity: activity("a3", { importance: "low" }) })], next: null })
    .on("proposals", { proposals: [proposalCard("a4", "writing"), proposalCard("a5", "failed", { error: "The engine stopped." })], next: null })
    .on("feed", { activities: [activity("a6", { leadName: "Bo Chen" }), activity("a7", { kind: "comment", importance: "high" })], next: null })
    .on("count_feed", { high: 1, medium: 1, low: 0 })
    .on("leads", LEADS)
    .on("schedules", ({ statuses }) => ({
      schedules: statuses.includes("failed")
        ? [{ schedule: schedule("s3", "failed"), activity: activity("a3") }]
        : statuses.includes("done")
          ? [{ schedule: schedule("s2", "done"), activity: activity("a2") }]
          : [{ schedule: schedule("s1", "scheduled"), activity: activity("a1") }],
      next: null,
    }))
    .on("usage", usage({ runs: [{ runId: "r1", startedAt: Date.now() - DAY, spentUsd: 1.5 }] }))
    .on("coverage", coverage())
    .on("runs", { runs: [run("r1"), run("r2", { status: "failed", trigger: "manual" })], next: null })
    .on("analytics", sampleAnalytics())
    .on("idea_groups", IDEA_GROUPS)
    .on("ideas", ({ filter }) => ({ ideas: IDEAS.filter((i) => i.groupId === filter.group), next: null }))
    .on("content_tags", [contentTag("ct-how", "How-to"), contentTag("ct-story", "Story")])
    .on("channels", [northwind, northwindX])
    .on("publications", ({ status }) => ({
      publications: [
        listed("pub1", "Hiring is a team sport: here is how we run our interviews.", { status: status ?? "draft", channels: ["linkedin-north"], scheduledAt: status === "draft" ? null : Date.now() + DAY }),
        listed("pub2", "Payroll in minutes, not days.", { status: status ?? "draft", channels: ["twitter-north"], scheduledAt: status === "draft" ? null : Date.now() - DAY }),
      ],
      next: null,
    }))
    .on("check_publication", fits)
    .on("publication", publication("pub1", "Hiring is a team sport: here is how we run our interviews.", { channels: ["linkedin-north"] }))
    .on("content_insights", insights())
    .on("refs", { refs: [savedRef("r1", "text", { text: "Keep it short", note: "Quote it in the launch post." }), savedRef("r2", "link", { url: "https://example.com/pricing", title: "Pricing" })], next: null })
    .on("assets", { assets: [asset("as1", "team.png", "image/png"), asset("as2", "deck.pdf", "application/pdf")], next: null })
    .on("strategy", published(payroll(), version(3)))
    .on("strategy_draft", null)
    .on("issue_labels", LABELS)
    .on("issues", ({ filter }) => ({ issues: ISSUES.filter((i) => !filter.statuses.length || filter.statuses.includes(i.status)), next: null }))
    .on("projects", { projects: [project("p-launch", "Launch", { status: "in-progress", leadId: "u-ada", issues: { done: 1, total: 3 } }), project("p-site", "New site")], next: null })
    .on("sessions", [{ id: "se1", device: "Quorvel on Linux", createdAt: Date.now() - 30 * DAY, usedAt: Date.now(), current: true }])
    .on("org_invitations", [openInvitation()])
    .on("read_stage_rule", savedRule())
    .on("zezarir_keys", [zezarirKey("k1", "Main key")])
    .on("zezarir_accounts", [zezarirAccount("za1", "Northwind")])
    .on("importance_levels", levels())
    .on("tags", [tag("t-job", "Job post", 1), tag("t-fund", "Funding news", 2)])
    .on("claude_code", { version: "2.1.0", signedIn: true })
    .on("skills", [SKILL])
    .on("repositories", [{ id: "repo1", owner: "northwind", name: "site", description: "The public site", context: null, createdAt: 1, updatedAt: 1 }])
    .on("count_member_visits", memberVisits())
    .on("repository_layers", [{ id: "y-ui", name: "UI", description: "What the page draws" }, { id: "y-api", name: "API", description: "The server's routes" }])
    // The move gate's safety copy, refused as a full disk refuses it: the move waits on it.
    .on("back_up", refuse("Quorvel couldn't make the safety copy: the disk is full"))
    .on("claude_desktop", { installed: true, added: true, current: true })
    .on("extension_versions", { bundled: "1.4.0", installed: "1.4.0", current: true })
    .on("chats", [CHAT])
    .on("chat", CHAT_VIEW);
  // The pages opened from the lists.
  backend
    .on("presences", [])
    .on("channel_stats", ({ channel }) => stats(channel, 1_250, { impressions: 15_300, reactions: 42 }))
    .on("publication_metrics", ({ id }) => postMetrics(id, { impressions: 1_200, reactions: 3 }))
    .on("activity_proposal", ({ activityId }) => proposal(activityId))
    .on("run_details", ({ runId }) => details(runId, { found: 9, added: 2 }))
    .on("issue", ({ key }) => ISSUES.find((i) => i.id === key || String(i.number) === key) ?? ISSUES[0])
    .on("issue_comments", { comments: [], next: null })
    .on("lead_profile", ({ id }) => profile(LEADS.find((l) => l.id === id) ?? LEADS[0]))
    .on("read_lead_stage", stage())
    .on("lead_activities", { activities: [card("a1", { activity: activity("a1", { leadId: "l-ann", leadName: "Ann Lee" }) }), card("a7", { activity: activity("a7", { leadId: "l-ann", leadName: "Ann Lee", kind: "comment" }) })], next: null })
    .on("issue_pulls", { pulls: [], problem: null })
    .on("lead_notes", [note("n1", "Met her at the payroll meetup; wants a demo in March.")])
    .on("lead_companies", [COMPANIES[0]])
    .on("company", ({ id }) => COMPANIES.find((c) => c.id === id) ?? COMPANIES[0])
    .on("company_leads", { leads: LEADS.slice(0, 2), total: 2, next: null })
    .on("idea", ({ id }) => IDEAS.find((i) => i.id === id) ?? IDEAS[0])
    .on("idea_comments", { comments: [comment("ic1", Date.now() - DAY, { ideaId: "i1", body: "Lead with the numbers." })], next: null })
    .on("skill", { skill: SKILL, text: "---\nname: pdf\n---\nFill the form.\n", files: [{ path: "SKILL.md", bytes: 40, executable: false }], folder: null });
}
