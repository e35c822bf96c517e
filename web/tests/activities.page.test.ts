// The activity and proposal blocks in Chromium: in a test page holding review cards as a list does
// (built here from tests/activities-host), and the proposal card inside the real page's agent chats.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { notify, openPage, serveWorking, sharedHarness, UNTIMED } from "./browser";
import { FakeBackend, refuse } from "./fake-backend";
import { sampleStatus } from "./fixtures";
import { activity, attempt, card, commentSchedule, images, proposal, reactionEngagement, transcript } from "./activities.fixtures";
import type { ActivityCard, CardPage, Message } from "../src/ipc/generated";

// The comment box is an editor, not a form field: its value is the text it shows.
const boxText = async (box: Locator) => (await box.innerText()).trim();

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const HOST_ROOT = join(dirname(fileURLToPath(import.meta.url)), "activities-host");
let hostDist = "";
let host: FakeBackend;
let hostOrigin = "";

beforeAll(async () => {
  hostDist = await mkdtemp(join(tmpdir(), "activities-host-"));
  await build({
    root: HOST_ROOT,
    base: "./",
    configFile: false,
    logLevel: "silent",
    plugins: [react(), tailwindcss()],
    build: { outDir: hostDist, emptyOutDir: true, target: "es2022" },
  });
  host = new FakeBackend(hostDist);
  hostOrigin = await host.start();
});

afterAll(async () => {
  await host?.stop();
  if (hostDist) await rm(hostDist, { recursive: true, force: true });
});

beforeEach(() => host.reset());

const page1 = (...cards: ActivityCard[]): CardPage => ({ activities: cards, next: null });

async function openHost(cards: ActivityCard[] | (() => CardPage), query = ""): Promise<Page> {
  host.on("review", typeof cards === "function" ? cards : page1(...cards));
  const context = await get().browser.newContext({ viewport: { width: 900, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(`${hostOrigin}${query}`);
  await page.locator("[data-card]").first().waitFor();
  return page;
}

const argsOf = (command: string) => host.calls.filter((c) => c.command === command).map((c) => c.args);

describe("the proposal view's draft", () => {
  it.each([
    {
      name: "a reply starts with the picked reply and has no reaction picker",
      p: proposal("a1", { kind: "reply" }),
      box: "Your reply",
      text: "What did you drop to get there?",
      picker: false,
    },
    {
      name: "a comment whose action is none starts with the suggested reaction, no repost and an empty box",
      p: proposal("a1", { suggestion: { reaction: "insightful", action: "none", reason: "Worth a nod." } }),
      box: "Your comment",
      text: "",
      picker: true,
    },
  ])("$name", async ({ p, box, text, picker }) => {
    const page = await openHost([card("a1", { proposal: p })]);
    expect(await boxText(page.getByRole("textbox", { name: box }))).toBe(text);
    expect(await page.getByRole("group", { name: "Reaction" }).count()).toBe(picker ? 1 : 0);
    if (picker) {
      expect(await page.getByRole("button", { name: "Reacts with Insightful" }).getAttribute("aria-pressed")).toBe("true");
      expect(await page.getByRole("switch", { name: "Repost too" }).getAttribute("aria-checked")).toBe("false");
    }
    // The picked choice is the selected radio with its reason; choosing another puts its text in the
    // box, replacing what was typed, and shows only its own reason.
    expect(await page.getByRole("radio", { name: /What did you drop/ }).isChecked()).toBe(true);
    const reasons = () => page.locator("[data-choice]").evaluateAll((rows) => rows.map((r) => r.textContent ?? ""));
    expect((await reasons()).map((t) => t.includes("Asks what they learnt"))).toEqual([false, true]);
    await page.getByRole("textbox", { name: box }).fill("typed");
    await page.getByRole("radio", { name: /Two days is remarkable/ }).check();
    expect(await boxText(page.getByRole("textbox", { name: box }))).toBe("Two days is remarkable.");
    expect((await reasons()).map((t) => t.includes("Praises the result") || t.includes("Asks what they learnt"))).toEqual([true, false]);
  });

  it("clears the reaction when it is pressed again, and disables both sends while the draft is empty", async () => {
    const p = proposal("a1", { suggestion: { reaction: "insightful", action: "none", reason: "Worth a nod." } });
    const page = await openHost([card("a1", { proposal: p })]);
    const post = page.getByRole("button", { name: "Post now" });
    const schedule = page.getByRole("button", { name: "Schedule" });
    expect(await schedule.isEnabled()).toBe(true);
    await page.getByRole("button", { name: "Reacts with Insightful" }).click();
    const plain = page.getByRole("button", { name: "Insightful", exact: true });
    expect(await plain.getAttribute("aria-pressed")).toBe("false");
    expect(await page.getByRole("button", { name: /^Reacts with/ }).count()).toBe(0);
    expect([await post.isDisabled(), await schedule.isDisabled()]).toEqual([true, true]);
    await page.getByRole("textbox", { name: "Your comment" }).fill("   ");
    expect(await schedule.isDisabled()).toBe(true);
    await page.getByRole("switch", { name: "Repost too" }).click();
    await page.getByRole("switch", { name: "Reposts it" }).waitFor();
    expect([await post.isEnabled(), await schedule.isEnabled()]).toEqual([true, true]);
  });

  it("keeps an edited draft over a re-read of the same proposal and starts afresh when it is rewritten", async () => {
    let current = card("a1");
    const page = await openHost(() => page1(current));
    const box = page.getByRole("textbox", { name: "Your comment" });
    await box.fill("My own words");
    await notify(page, ["activities"]);
    await expect.poll(() => host.count("review")).toBe(2);
    expect(await boxText(box)).toBe("My own words");
    current = card("a1", { proposal: proposal("a1", { updatedAt: 200, choices: [{ id: "c9", position: 0, text: "Rewritten by the agent.", reason: "Shorter", pick: true }] }) });
    await notify(page, ["activities"]);
    await expect.poll(() => boxText(box)).toBe("Rewritten by the agent.");
  });
});

describe("sending a proposal", () => {
  it.each([
    { button: "Schedule", now: false, marked: "Queued" },
    { button: "Post now", now: true, marked: "Sending now…" },
  ])("$button sends the draft and shows its parts as $marked until the re-read", async ({ button, now, marked }) => {
    let release: () => void = () => {};
    const answered = new Promise<void>((done) => (release = done));
    let sent = false;
    host.on("schedule_engagement", async () => {
      await answered;
      sent = true;
      return card("a1");
    });
    const page = await openHost(() => page1(sent ? card("a1", { schedules: [commentSchedule("s1", { text: "What did you drop to get there? " })] }) : card("a1")));
    await page.getByRole("switch", { name: "Repost too" }).click();
    await page.getByRole("textbox", { name: "Your comment" }).fill("  What did you drop to get there?  ");
    await page.getByRole("button", { name: button }).click();
    const pending = page.locator("[data-pending]");
    await expect.poll(() => pending.allTextContents()).toEqual([`Reacts with Insightful${marked}`, `Reposts it${marked}`, `What did you drop to get there?${marked}`]);
    // Each part's mark is an icon, never an emoji.
    expect(await pending.evaluateAll((parts) => parts.map((part) => part.querySelectorAll("svg").length))).toEqual([1, 1, 1]);
    expect(await page.getByRole("button", { name: "Schedule" }).isDisabled()).toBe(true);
    release();
    await page.locator("[data-schedule=s1]").waitFor();
    await expect.poll(() => pending.count()).toBe(0);
    expect(argsOf("schedule_engagement")).toEqual([
      { activityId: "a1", engage: { reaction: "insightful", repost: true, comment: "  What did you drop to get there?  " }, now },
    ]);
  });

  it("opens the agent with the revise draft and the proposal", async () => {
    const a = activity("a1", { kind: "comment", leadName: null, leadUrl: "https://www.linkedin.com/in/j%C3%BCrgen", occurredAt: null, target: { url: "https://www.linkedin.com/feed/update/9", text: null, author: null, authorPicture: null, authorUrl: null } });
    const page = await openHost([card("a1", { activity: a, proposal: proposal("a1", { kind: "reply" }) })]);
    await page.getByRole("button", { name: "Revise with Quorvel" }).click();
    expect(JSON.parse((await page.locator("[data-agent-draft]").textContent()) ?? "")).toEqual({
      text: "Let's revise the suggested replies to jürgen's comment. ",
      proposal: "p-a1",
    });
  });
});

describe("the activity view", () => {
  it.each([
    { n: 1, shown: 1, more: null },
    { n: 4, shown: 4, more: null },
    { n: 6, shown: 4, more: "+2" },
  ])("shows $shown of $n images", async ({ n, shown, more }) => {
    const page = await openHost([card("a1", { activity: activity("a1", { media: { images: images(n), card: null } }) })]);
    const pictures = page.getByRole("button", { name: "Open the post on LinkedIn" }).filter({ has: page.locator("img") });
    await expect.poll(() => pictures.count()).toBe(shown);
    expect(await page.locator("[data-play]").count()).toBe(1);
    if (more) expect(await pictures.nth(3).locator("..").textContent()).toBe(more);
    else expect(await page.getByText(/^\+\d+$/).count()).toBe(0);
    host.on("open_linkedin", null);
    await pictures.first().click();
    await expect.poll(() => argsOf("open_linkedin")).toEqual([{ url: "https://www.linkedin.com/feed/update/urn:li:activity:a1" }]);
  });

  it("names a lead from their address, titles each reaction kind with its share and counts in words", async () => {
    const counted = { reactions: 201, comments: 1, shares: 0, kinds: [{ reaction: "like" as const, count: 150 }, { reaction: "love" as const, count: 50 }, { reaction: "funny" as const, count: 1 }], countedAt: Date.now() - 60_000 };
    const page = await openHost([card("a1", { activity: activity("a1", { leadName: null, leadUrl: "https://www.linkedin.com/in/ren%C3%A9-dupont/", engagement: counted }) })]);
    await page.getByRole("button", { name: "rené-dupont", exact: true }).waitFor();
    const counts = page.getByRole("group", { name: "How the post is doing" });
    expect(await counts.getByRole("img").evaluateAll((marks) => marks.map((m) => m.getAttribute("aria-label")))).toEqual([
      "Like: 150 of 201, 75%",
      "Love: 50 of 201, 25%",
      "Funny: 1 of 201, <1%",
    ]);
    await counts.locator("span[tabindex]").nth(1).hover();
    await page.getByRole("tooltip", { name: "1 comment" }).waitFor();
  });

  it("clamps a long text to three lines with Show more, and leaves a short one whole", async () => {
    const long = activity("a1", { text: Array.from({ length: 12 }, (_, i) => `Line ${i + 1} of a long post.`).join("\n") });
    const page = await openHost([card("a1", { activity: long, proposal: null }), card("a2", { proposal: null })]);
    const first = page.locator("[data-card=a1]");
    await first.getByRole("button", { name: "Show more" }).click();
    await first.getByRole("button", { name: "Show less" }).waitFor();
    expect(await page.locator("[data-card=a2]").getByRole("button", { name: /^Show / }).count()).toBe(0);
  });

  it("offers Show more once a narrower window wraps a text past three lines, and not once a wider one fits it again", async () => {
    const text = "A post of a few sentences that takes two lines in a wide window. ".repeat(3).trim();
    const page = await openHost([card("a1", { activity: activity("a1", { text }), proposal: null })]);
    const more = page.locator("[data-card=a1]").getByRole("button", { name: "Show more" });
    expect(await more.count()).toBe(0);
    await page.setViewportSize({ width: 360, height: 900 });
    await more.waitFor();
    await page.setViewportSize({ width: 900, height: 900 });
    await more.waitFor({ state: "detached" });
  });

  it.each([
    { name: "a comment on a known author's post", author: "Bo Chen", line: "Bo Chen's post", verb: "commented" },
    { name: "a comment on a post of an unknown author", author: null, line: "On a post", verb: "commented" },
  ])("shows $name in a box that opens the post it was made on", async ({ author, line, verb }) => {
    const target = { url: "https://www.linkedin.com/feed/update/urn:li:activity:t1", text: "The post they commented on.", author, authorPicture: null, authorUrl: author ? "https://www.linkedin.com/in/bo" : null };
    const page = await openHost([card("a1", { activity: activity("a1", { kind: "comment", target }), proposal: null })]);
    const box = page.locator("[data-target]");
    expect(await box.locator("[data-author-line]").textContent()).toBe(line);
    expect(await page.locator("[data-card=a1] header").textContent()).toContain(`· ${verb}`);
    host.on("open_linkedin", null);
    await page.locator("[data-card]").hover();
    await page.locator("header").getByRole("button", { name: "Open the post on LinkedIn" }).click();
    await expect.poll(() => argsOf("open_linkedin")).toEqual([{ url: target.url }]);
  });

  it("draws a card's hover actions only while the card is hovered or holds the focus, and Tab reaches them", async () => {
    const page = await openHost([card("a1", { proposal: null }), card("a2", { proposal: null })]);
    await page.mouse.move(0, 0);
    const actions = (id: string) => page.locator(`[data-card=${id}] header`).getByRole("button", { name: "Save as ref" }).locator("xpath=..").locator("xpath=..");
    // Drawn means the box is shown, not clipped to nothing; it keeps its place either way.
    const drawn = (id: string) => actions(id).evaluate((el) => getComputedStyle(el).clipPath === "none");
    expect([await drawn("a1"), await drawn("a2")]).toEqual([false, false]);
    await page.locator("[data-card=a2] article").hover();
    expect([await drawn("a1"), await drawn("a2")]).toEqual([false, true]);
    await page.mouse.move(0, 0);
    await page.locator("[data-card=a1] header time").focus();
    expect([await drawn("a1"), await drawn("a2")]).toEqual([true, false]);
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Save as ref");
    await page.keyboard.press("Tab");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Open the post on LinkedIn");
  });

  it("saves the post as a ref and turns back when the save is refused", async () => {
    host.on("add_refs", refuse("Refs are full for this org."));
    const page = await openHost([card("a1")]);
    await page.locator("[data-card]").hover();
    await page.getByRole("button", { name: "Save as ref" }).click();
    await page.getByText("Refs are full for this org.").waitFor();
    await page.getByRole("button", { name: "Save as ref" }).waitFor();
    expect(argsOf("add_refs")).toEqual([{ refs: { posts: [], activities: [{ id: "a1", note: null }], links: [], texts: [], files: [], tagIds: [] } }]);
    host.on("add_refs", []);
    await page.getByRole("button", { name: "Save as ref" }).click();
    await page.getByRole("button", { name: "Saved as a ref" }).waitFor();
    await expect.poll(() => argsOf("add_refs").length).toBe(2);
    expect(await page.getByRole("button", { name: "Saved as a ref" }).count()).toBe(1);
  });
});

describe("schedules and engagements", () => {
  it("puts a refused Retry back to failed after the re-read, with the error reported", async () => {
    const failed = commentSchedule("s1", { status: "failed", error: "Zezarir refused the comment." });
    host.on("retry_schedule", refuse("The schedule cannot be retried now."));
    const page = await openHost([card("a1", { schedules: [failed] })]);
    const row = page.locator("[data-schedule=s1]");
    expect(await row.locator("[data-status-line]").textContent()).toBe("Failed: Zezarir refused the comment.");
    await row.getByRole("button", { name: "Retry" }).click();
    await page.getByText("The schedule cannot be retried now.").waitFor();
    await expect.poll(() => host.count("review")).toBe(2);
    await expect.poll(() => row.getAttribute("data-status")).toBe("failed");
    expect(await row.locator("[data-status-line]").textContent()).toBe("Failed: Zezarir refused the comment.");
    expect(argsOf("retry_schedule")).toEqual([{ id: "s1" }]);
  });

  it("shows a cancelled row at once and keeps the card after the re-read", async () => {
    let cancelled = false;
    host.on("cancel_schedule", () => {
      cancelled = true;
      return null;
    });
    const page = await openHost(() => page1(card("a1", { schedules: [commentSchedule("s1", { status: cancelled ? "cancelled" : "scheduled" })] })));
    const row = page.locator("[data-schedule=s1]");
    await row.getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => row.locator("[data-status-line]").textContent()).toBe("Cancelled");
    await expect.poll(() => host.count("review")).toBe(2);
    expect(await row.getByRole("button").count()).toBe(0);
    expect(argsOf("cancel_schedule")).toEqual([{ id: "s1" }]);
    expect(await page.locator("[data-card=a1]").count()).toBe(1);
  });

  it("strikes through an engagement taken back and names each source", async () => {
    const page = await openHost([card("a1", { engagements: [reactionEngagement("e1"), reactionEngagement("e2", Date.now())] })]);
    const done = page.getByRole("region", { name: "Done on LinkedIn" });
    await done.waitFor();
    expect(await done.locator("[data-engagement]").evaluateAll((rows) => rows.map((r) => [r.querySelector("div > span")?.textContent, r.hasAttribute("data-undone")]))).toEqual([
      ["Reacted with Love", false],
      ["Reacted with Love", true],
    ]);
    expect(await done.locator("[data-engagement=e2]").textContent()).toContain("by you, seen by the extension");
  });
});

describe("the transcript", () => {
  it.each([
    { advanced: false, shown: 0 },
    { advanced: true, shown: 1 },
  ])("shows its button with the advanced flag $advanced", async ({ advanced, shown }) => {
    const page = await openHost([card("a1")], advanced ? "?advanced" : "");
    expect(await page.getByRole("button", { name: "Transcript" }).count()).toBe(shown);
  });

  it("takes the focus into its dialog once the transcript is read", async () => {
    let release: () => void = () => {};
    const held = new Promise<void>((done) => (release = done));
    host.on("proposal_transcript", async () => {
      await held;
      return null;
    });
    const page = await openHost([card("a1")], "?advanced");
    await page.getByRole("button", { name: "Transcript" }).click();
    const dialog = page.getByRole("dialog", { name: "Transcript" });
    await dialog.getByRole("status", { name: "Loading the transcript" }).waitFor();
    release();
    await dialog.getByText("No transcript yet", { exact: false }).waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("aria-labelledby") ?? null)).not.toBe(null);
  });

  it("opens only the last of three attempts, with the outcome, facts, steps and answer", async () => {
    host.on("proposal_transcript", transcript([attempt("failed", "The answer was cut short."), attempt("refused", "Two choices were the same."), attempt("accepted")]));
    const page = await openHost([card("a1")], "?advanced");
    await page.getByRole("button", { name: "Transcript" }).click();
    const dialog = page.getByRole("dialog", { name: "Transcript" });
    const sections = dialog.locator("details[data-attempt]");
    await expect.poll(() => sections.count()).toBe(3);
    expect(await sections.evaluateAll((all) => all.map((d) => [d.querySelector("summary")?.textContent, (d as HTMLDetailsElement).open]))).toEqual([
      ["Attempt 1", false],
      ["Attempt 2", false],
      ["Attempt 3", true],
    ]);
    const third = sections.nth(2);
    expect(await third.locator("p").first().textContent()).toBe("accepted · claude-opus · 3 turns · 8 s · $0.04");
    expect(await third.locator("[data-said=System]").first().textContent()).toContain("tools: get_lead_notes, read_page");
    expect(await third.locator("[data-said=Tool]").nth(1).locator("pre").textContent()).toBe("not json");
    expect(await third.locator("[data-said=Assistant]").last().textContent()).toContain("answer");
    expect(await dialog.locator("details[data-schema]").evaluate((d) => (d as HTMLDetailsElement).open)).toBe(false);
    expect(argsOf("proposal_transcript")).toEqual([{ id: "p-a1" }]);
  });

  it("says so when no transcript is kept", async () => {
    host.on("proposal_transcript", null);
    const page = await openHost([card("a1")], "?advanced");
    await page.getByRole("button", { name: "Transcript" }).click();
    await page.getByText("No transcript yet: it is kept once the proposal is written, and was not for proposals written before.").waitFor();
  });
});

describe("the proposal card in a chat", () => {
  const toolMessage = (proposalId: string): Message => ({
    id: "m1", chatId: "c1", role: "tool", text: "revise_proposal", toolInput: {}, toolStatus: "done", toolOutput: "{}", proposalId,
    images: [], files: [], page: null, attachments: [], compacted: null, createdAt: 1,
  });

  async function openChatWith(proposalId: string) {
    serveWorking(get().backend, sampleStatus());
    const chat = { id: "c1", title: "Chat c1", createdAt: 1, updatedAt: Date.now() };
    get().backend.on("chats", [chat]).on("chat", { chat, messages: [toolMessage(proposalId)], answering: false });
    const page = await openPage(get(), { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    await panel.getByRole("button", { name: "Chat c1" }).click();
    return panel;
  }

  it("shows the activity, the status and the choices read-only with my pick", async () => {
    get().backend.on("proposal", { proposal: proposal("a1"), activity: activity("a1") });
    const panel = await openChatWith("p-a1");
    const shown = panel.locator("[data-proposal-card=p-a1]");
    await shown.waitFor();
    expect(await shown.locator("[data-proposal-status]").textContent()).toBe("Written");
    expect(await shown.locator("[data-choice=c2]").textContent()).toBe("What did you drop to get there?My pickAsks what they learnt");
    expect(await shown.locator("[data-choice=c1]").textContent()).not.toContain("My pick");
    expect(await shown.getByRole("radio").count()).toBe(0);
    expect(await shown.locator("[data-activity=a1]").count()).toBe(1);
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "proposal").map((c) => c.args)).toEqual([{ id: "p-a1" }]);
  });

  it.each([
    { name: "a proposal that is gone", answer: null, line: "These suggestions are no longer there." },
    { name: "a proposal whose post is gone", answer: { proposal: proposal("a1", { status: "writing", choices: [] }), activity: null }, line: "The post is gone." },
  ])("shows $name", async ({ answer, line }) => {
    get().backend.on("proposal", answer);
    const panel = await openChatWith("p-a1");
    await panel.getByText(line).waitFor();
  });
});
