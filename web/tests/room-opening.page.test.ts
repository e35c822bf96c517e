// Shared texts while their room opens, the room held back by a change stream that does not answer:
// each shows the text as last saved, read-only and framed at full contrast, says it is opening and,
// after the wait, that shared editing is away; nothing of it is saved, sent or published until the
// room opens. axe-core checks each while it waits.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { axeViolations, describe as described, failing } from "./axe";
import type { Page } from "playwright-core";
import type { Item, Said } from "../src/ipc/generated";
import { serveWorking, sharedHarness } from "./browser";
import type { FakeBackend } from "./fake-backend";
import { atContent, savedRef } from "./assets.fixtures";
import { draft, fits, northwind } from "./drafts.fixtures";
import { AT_IDEAS, group, idea } from "./ideas.fixtures";
import { issue, LABELS, MEMBERS } from "./issues.fixtures";
import type { Opened, Skill } from "../src/ipc/generated";
import { signedIn } from "./fixtures";
import { draftOf, MEMBERS as STRATEGY_MEMBERS, payroll, published, version } from "./strategy.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

const OPENING = "Opening for shared editing…";
const UNAVAILABLE = "Shared editing is not available right now: the text is read-only until it reconnects.";

/** Opens the page on a clock the test can move, so that the room's wait passes without waiting it. */
async function openHeld(storage: Record<string, string>): Promise<Page> {
  const h = get();
  const context = await h.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.clock.install();
  await context.addInitScript((items) => {
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  }, storage);
  const page = await context.newPage();
  page.setDefaultTimeout(10_000);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(h.origin);
  return page;
}

/** The back end as a member of the org sees it, with a change stream that takes `open` and never answers. */
function serveHeld(backend: FakeBackend): void {
  serveWorking(backend);
  backend.on("org_members", MEMBERS).on("presences", []).on("content_tags", []).on("say", null);
}

const opens = () => argsOf("say").map((args) => args.said as Said).filter((said) => said.type === "open");

/** What the stream would answer at last: the room, empty, with this page as its keeper. */
async function answerOpen(page: Page, item: Item): Promise<void> {
  await page.evaluate((message) => window.__quorvel_event?.("monitor-live", message), { type: "opened", item, keeper: true, updates: [], seq: 0 });
}

type Field = { label: string; text: string };

const notes = (page: Page) => page.locator("[data-room-note]").allInnerTexts();

/** A field shown as last saved: read-only, framed, with the saved text. */
async function shownAsSaved(page: Page, field: Field): Promise<void> {
  const box = page.getByRole("textbox", { name: field.label, exact: true });
  await expect.poll(() => box.innerText(), { message: field.label }).toContain(field.text);
  expect(await box.getAttribute("aria-readonly"), field.label).toBe("true");
  expect(await box.getAttribute("contenteditable"), field.label).not.toBe("true");
  await shownUndimmed(box, field.label);
}

/** The waiting look: the text drawn at full strength (no opacity on the way up), a dashed frame round it,
 * which gives way to the focus ring while the text holds the focus (a draft opened gives it the focus). */
async function shownUndimmed(box: ReturnType<Page["locator"]>, what: string): Promise<void> {
  const look = await box.evaluate((el) => {
    let opacity = 1;
    for (let up: Element | null = el; up; up = up.parentElement) opacity *= Number(getComputedStyle(up).opacity);
    const focused = el.matches(":focus-visible");
    return { opacity, frame: getComputedStyle(el).outlineStyle, focused };
  });
  expect(look, what).toEqual({ opacity: 1, frame: look.focused ? "solid" : "dashed", focused: look.focused });
}

/** axe-core on the page as it waits, in the light and the dark look (the page follows the system's). */
async function waitingViolations(page: Page): Promise<string[]> {
  const found: string[] = [];
  for (const colorScheme of ["light", "dark"] as const) {
    await page.emulateMedia({ colorScheme });
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(colorScheme);
    expect(await page.locator("[aria-busy=true]").count(), colorScheme).toBeGreaterThan(0);
    found.push(...described(`waiting (${colorScheme})`, (await axeViolations(page)).filter(failing)));
  }
  return found;
}

type View = {
  name: string;
  item: Item;
  fields: Field[];
  open: () => Promise<Page>;
  /** What must stay unpressable until the room opens. */
  held?: (page: Page) => ReturnType<Page["locator"]>;
};

const VIEWS: View[] = [
  {
    name: "an issue's title and description",
    item: { kind: "issue", id: "i-7" },
    fields: [
      { label: "The issue's title", text: "Plan the launch" },
      { label: "The issue's description", text: "Book the hall first." },
    ],
    open: async () => {
      const shown = issue(7, "Plan the launch", { description: "Book the hall first." });
      get()
        .backend.on("issue_labels", LABELS)
        .on("projects", { projects: [], next: null })
        .on("issues", { issues: [shown], next: null })
        .on("issue", shown)
        .on("issue_comments", { comments: [], next: null })
        .on("issue_pulls", { pulls: [], problem: null })
        .on("ideas", { ideas: [], next: null });
      const page = await openHeld({ "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
      await page.locator('[data-issue="7"]').getByRole("button", { name: "Plan the launch" }).click();
      return page;
    },
  },
  {
    name: "an idea's body",
    item: { kind: "idea", id: "i1" },
    fields: [{ label: "The idea", text: "Hiring plan for the spring" }],
    open: async () => {
      const shown = idea("i1", "g1", "Hiring plan for the spring");
      get()
        .backend.on("idea_groups", [group("g1", "New", 0, 1)])
        .on("ideas", { ideas: [shown], next: null })
        .on("idea", shown)
        .on("idea_comments", { comments: [], next: null })
        .on("issues", { issues: [], next: null });
      const page = await openHeld(AT_IDEAS);
      await page.getByRole("button", { name: "Hiring plan for the spring", exact: true }).click();
      return page;
    },
  },
  {
    name: "a ref's note",
    item: { kind: "ref", id: "r1" },
    fields: [{ label: "Your note on this ref", text: "Quote it in the launch post." }],
    open: async () => {
      get().backend.on("refs", { refs: [savedRef("r1", "text", { text: "Keep it short", note: "Quote it in the launch post." })], next: null });
      const page = await openHeld(atContent("refs"));
      await page.getByRole("button", { name: /Keep it short/ }).click();
      return page;
    },
  },
  {
    name: "a draft's text and first comment",
    item: { kind: "publication", id: "p1" },
    fields: [
      { label: "The post", text: "Hiring is a team sport." },
      { label: "First comment", text: "Apply at the link." },
    ],
    open: async () => {
      get()
        .backend.on("channels", [northwind])
        .on("publications", { publications: [], next: null })
        .on("check_publication", fits)
        .on("publication", draft("p1", { content: "Hiring is a team sport.", firstComment: "Apply at the link.", channels: [northwind.platformId] }));
      const page = await openHeld({ "remembered:screen": JSON.stringify("content"), "remembered:pages": JSON.stringify({ leads: "leads", content: "drafts", work: "mine", settings: "account" }) });
      await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).waitFor();
      await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "publication", id: "p1", page: "drafts" } })));
      return page;
    },
    held: (page) => page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).locator("button[aria-haspopup=dialog]", { hasText: "Schedule" }),
  },
];

describe("a shared text while its room opens", () => {
  it.each(VIEWS.map((view) => [view.name, view] as const))("%s: shows as last saved, read-only, says why, and opens for editing once the room answers", async (_name, view) => {
    serveHeld(get().backend);
    const page = await view.open();
    await expect.poll(opens).toEqual([{ type: "open", item: view.item }]);
    for (const field of view.fields) await shownAsSaved(page, field);
    await expect.poll(() => notes(page)).toContain(OPENING);
    if (view.held) expect(await view.held(page).isDisabled()).toBe(true);

    await page.clock.fastForward(10_000);
    await expect.poll(() => notes(page)).toContain(UNAVAILABLE);
    expect(await notes(page)).not.toContain(OPENING);
    for (const field of view.fields) await shownAsSaved(page, field);

    // The keeper fills the room from the record, and the same text becomes editable.
    await answerOpen(page, view.item);
    for (const field of view.fields) {
      const box = page.getByRole("textbox", { name: field.label, exact: true });
      await expect.poll(() => box.getAttribute("contenteditable"), { message: field.label }).toBe("true");
      expect(await box.innerText()).toContain(field.text);
    }
    await expect.poll(() => notes(page)).toEqual([]);
    if (view.held) expect(await view.held(page).isDisabled()).toBe(false);
  });
});

const SKILL: Skill = {
  id: "s1",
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
const SKILL_TEXT = "---\nname: pdf\n---\nFill the form.\n";

describe("a skill while its room opens", () => {
  it("shows SKILL.md as loaded, read-only, and offers no Save until the room holds it", async () => {
    serveHeld(get().backend);
    const opened: Opened = { skill: SKILL, text: SKILL_TEXT, files: [{ path: "SKILL.md", bytes: 40, executable: false }], folder: null };
    get().backend.on("skills", [SKILL]).on("skill", opened).on("edit_skill", SKILL);
    const page = await openHeld({ "remembered:screen": '"settings"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "skills" }) });
    await page.getByRole("button", { name: "pdf", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "pdf" });
    const text = dialog.getByLabel("SKILL.md");
    const save = dialog.getByRole("button", { name: "Save" });
    await expect.poll(opens).toEqual([{ type: "open", item: { kind: "skill", id: "s1" } }]);
    await expect.poll(() => text.inputValue()).toBe(SKILL_TEXT);
    expect(await text.getAttribute("readonly")).not.toBeNull();
    await expect.poll(() => notes(page)).toEqual([OPENING]);
    expect(await save.isDisabled()).toBe(true);
    // Neither the button forced nor the keys send anything.
    await save.click({ force: true });
    await text.press("Control+Enter");
    await page.clock.fastForward(10_000);
    await expect.poll(() => notes(page)).toEqual([UNAVAILABLE]);
    expect(await save.isDisabled()).toBe(true);
    await expect.poll(() => argsOf("edit_skill")).toEqual([]);

    await answerOpen(page, { kind: "skill", id: "s1" });
    await expect.poll(() => text.getAttribute("readonly")).toBeNull();
    expect(await text.inputValue()).toBe(SKILL_TEXT);
    await expect.poll(() => notes(page)).toEqual([]);
    expect(await save.isDisabled()).toBe(true);
    await text.fill(`${SKILL_TEXT}Twice.\n`);
    await save.click();
    await expect.poll(() => argsOf("edit_skill")).toEqual([{ name: "pdf", text: `${SKILL_TEXT}Twice.\n` }]);
  });
});

/** The org's strategy, its draft ahead of what is published, with its room held. */
async function openStrategy(): Promise<Page> {
  serveHeld(get().backend);
  get()
    .backend.on("org_members", STRATEGY_MEMBERS)
    .on("strategy", published(payroll()))
    .on("strategy_draft", draftOf({ ...payroll(), positioning: { ...payroll().positioning, oneLiner: "Payroll in minutes" } }, "v3"))
    .on("save_strategy_draft", (args) => draftOf(args.strategy, "v3"))
    .on("save_strategy", (args) => published(args.strategy, version(4)))
    .on("discard_strategy_draft", null);
  const page = await openHeld({ "remembered:screen": '"content"', "remembered:pages": JSON.stringify({ leads: "leads", content: "strategy", work: "mine", settings: "account" }) });
  await page.getByRole("heading", { name: "The org's strategy", level: 1 }).waitFor();
  return page;
}

describe("the org's strategy while its room opens", () => {
  it("shows the strategy read-only and framed, and publishes or discards nothing until the room holds it", async () => {
    const page = await openStrategy();
    const item = { kind: "org-strategy", id: signedIn().org! } as Item;
    await expect.poll(opens).toEqual([{ type: "open", item }]);
    await expect.poll(() => notes(page)).toEqual([OPENING]);
    // The draft shows as text, with no field to type in and no button to add with.
    const sections = page.locator("[aria-busy=true]");
    await expect.poll(() => sections.innerText()).toContain("Payroll in minutes");
    await shownUndimmed(sections, "the strategy");
    expect(await sections.locator('[contenteditable="true"]').count()).toBe(0);
    expect(await page.getByRole("button", { name: "Add a pillar" }).count()).toBe(0);
    const publish = page.getByRole("button", { name: "Publish", exact: true });
    const discard = page.getByRole("button", { name: "Discard changes" });
    expect(await publish.isDisabled()).toBe(true);
    expect(await discard.isDisabled()).toBe(true);
    await page.clock.fastForward(10_000);
    await expect.poll(() => notes(page)).toEqual([UNAVAILABLE]);

    await answerOpen(page, item);
    await expect.poll(() => page.getByRole("textbox", { name: "One-liner", exact: true }).getAttribute("contenteditable")).toBe("true");
    expect(await page.getByRole("textbox", { name: "One-liner", exact: true }).innerText()).toBe("Payroll in minutes");
    await expect.poll(() => notes(page)).toEqual([]);
    expect(await publish.isDisabled()).toBe(false);
    await expect.poll(() => argsOf("save_strategy_draft")).toEqual([]);
    await expect.poll(() => argsOf("save_strategy")).toEqual([]);
  });
});

describe("axe-core while a room opens", () => {
  const waiting: [string, () => Promise<Page>, (page: Page) => Promise<void>][] = [
    ...VIEWS.map((view) => [view.name, view.open, (page: Page) => shownAsSaved(page, view.fields[0])] as [string, () => Promise<Page>, (page: Page) => Promise<void>]),
    ["the org's strategy", openStrategy, async (page: Page) => void (await expect.poll(() => notes(page)).toEqual([OPENING]))],
  ];
  it.each(waiting)("%s: no serious violation in either look, before and after the wait", async (_name, open, shown) => {
    serveHeld(get().backend);
    const page = await open();
    await shown(page);
    const found = await waitingViolations(page);
    await page.clock.fastForward(10_000);
    await expect.poll(() => notes(page)).toContain(UNAVAILABLE);
    found.push(...(await waitingViolations(page)));
    expect(found, found.join("\n")).toEqual([]);
  });
});
