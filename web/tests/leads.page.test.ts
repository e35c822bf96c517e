import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import type { Counts, Lead, Query } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness, textsWithoutTooltips } from "./browser";
import { refuse } from "./fake-backend";
import { signedIn } from "./fixtures";
import { AT_LEADS, counts, lead, note, page, profile, stage } from "./leads.fixtures";
import { orgMembers } from "./org.fixtures";
import { activity, card, reactionEngagement } from "./activities.fixtures";
import { subjectTag } from "./tags.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const ANN = lead("l-ann", "Ann Lee", { stage: "connected" });
const BEN = lead("l-ben", "Ben Okafor", { stage: "abandoned", ownerId: "u-grace" });
const CAT = lead("l-cat", null, { stage: null, headline: null, location: null });
const THREE = [ANN, BEN, CAT];

type Served = {
  leads?: Lead[] | ((query: Query) => Lead[]);
  counted?: (query: Query) => Counts;
  archived?: Lead[];
  role?: "admin" | "member";
  storage?: Record<string, string>;
};

/** The Leads page over a back end whose list answers every query with the given leads. */
async function openLeads({ leads = THREE, counted = () => counts(), archived = [], role = "admin", storage = {} }: Served = {}): Promise<Page> {
  const backend = get().backend;
  serveWorking(backend);
  const account = signedIn();
  account.orgs[0].role = role;
  backend
    .on("account", account)
    .on("org_members", orgMembers())
    .on("list_leads", ({ query }) => {
      const shown = typeof leads === "function" ? leads(query as Query) : leads;
      return page(shown);
    })
    .on("archived_leads", page(archived))
    .on("count_leads", ({ query }) => counted(query as Query))
    .on("subject_tags", [])
    .on("set_lead_marks", null)
    .on("archive_leads", 1)
    .on("unarchive_leads", 1)
    .on("remove_leads", 1)
    .on("assign_leads", 1);
  const opened = await openPage(get(), { ...AT_LEADS, ...storage });
  await opened.getByRole("list", { name: "Leads" }).or(opened.locator("[data-list-header]")).first().waitFor();
  return opened;
}

const calls = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
const lastQuery = () => (calls("list_leads").at(-1)?.query ?? null) as Query | null;
const rowNames = (p: Page) => p.locator("[data-lead] bdi.font-medium").allTextContents();
const header = (p: Page) => p.locator("[data-list-header]");

async function tick(p: Page, group: string, option: string) {
  await p.getByRole("button", { name: "Filter", exact: true }).click();
  const menu = p.getByRole("menu", { name: "Filters" });
  const item = menu.getByRole("menuitemcheckbox", { name: new RegExp(`^${option}\\s*[\\d,]*$`) });
  if (!(await item.first().isVisible())) await menu.getByRole("menuitem", { name: new RegExp(`^${group}`) }).click();
  await item.click();
  await p.keyboard.press("Escape");
}

async function find(p: Page, text: string) {
  await p.keyboard.press("Control+f");
  await p.getByRole("searchbox", { name: "Find in view" }).fill(text);
}

describe("the lead list", () => {
  it("asks for 50 leads a page in run order and heads them with their count and description", async () => {
    const p = await openLeads();
    expect(await rowNames(p)).toEqual(["Ann Lee", "Ben Okafor", "l-cat"]);
    await expect.poll(() => lastQuery()).toEqual({
      profiles: null, search: null, regex: null, tiers: [], importance: [], owners: [], leadTags: [], companyTags: [], stages: [], order: "run", cursor: null, limit: 50,
    });
    expect(await header(p).innerText()).toContain("3 leads");
    expect(await header(p).innerText()).toContain("Every lead. In the order a run checks them.");
    expect(await p.locator('[data-lead="l-cat"]').innerText()).toContain("linkedin.com/in/l-cat");
    expect(await p.locator('[data-lead="l-ann"] [data-stage]').getAttribute("data-stage")).toBe("connected");
  });

  it("switches to the archived leads with Archived, and back with a tier ticked there", async () => {
    const p = await openLeads({ archived: [lead("l-old", "Old Friend")] });
    await tick(p, "Status", "Archived");
    await expect.poll(() => rowNames(p)).toEqual(["Old Friend"]);
    await expect.poll(() => calls("archived_leads").at(-1)).toEqual({ search: null, from: null });
    expect(await header(p).innerText()).toContain("Left out of runs and the review until unarchived. Oldest added first.");
    await p.getByRole("button", { name: "Filter", exact: true }).click();
    const menu = p.getByRole("menu", { name: "Filters" });
    expect(await menu.getByRole("menuitem", { name: /^(Status|Importance|Stage|Assignee)/ }).allTextContents()).toEqual([expect.stringContaining("Status")]);
    await menu.getByRole("menuitem", { name: /Status/ }).click();
    expect(await menu.getByRole("menuitemcheckbox", { checked: true }).allTextContents()).toEqual([expect.stringContaining("Archived")]);
    await menu.getByRole("menuitemcheckbox", { name: /Quiet/ }).click();
    await p.keyboard.press("Escape");
    await expect.poll(() => lastQuery()?.tiers).toEqual(["quiet"]);
    await expect.poll(() => rowNames(p)).toEqual(["Ann Lee", "Ben Okafor", "l-cat"]);
    expect(await header(p).innerText()).toContain("Last posted 15 to 60 days ago. In the order a run checks them.");
  });

  it.each([
    ["Active with High", "", "No active leads with a high-importance post."],
    ["Active with High and a search", "ann", "No active leads with a high-importance post match “ann”."],
  ])("says what is missing: %s", async (_, search, line) => {
    const p = await openLeads({ leads: (query) => (query.tiers.length > 0 ? [] : THREE) });
    await tick(p, "Status", "Active");
    await tick(p, "Importance", "High");
    if (search) await find(p, search);
    await expect.poll(() => p.getByText(line, { exact: true }).count()).toBe(1);
    await expect.poll(() => lastQuery()).toMatchObject({ tiers: ["active"], importance: ["high"], search: search || null });
    // Every lead counted with only the search: the filters hide all 12.
    expect(await p.getByText("12 leads hidden by filters").count()).toBe(1);
  });

  it("counts each band over the chosen tiers", async () => {
    const p = await openLeads();
    await tick(p, "Status", "Fresh");
    await p.getByRole("button", { name: "Filter", exact: true }).click();
    const menu = p.getByRole("menu", { name: "Filters" });
    await menu.getByRole("menuitem", { name: /Importance/ }).click();
    // Fresh leads have no band: all 2 count as Other.
    expect(await menu.getByRole("menuitemcheckbox").allInnerTexts()).toEqual([expect.stringMatching(/High\s*0/), expect.stringMatching(/Medium\s*0/), expect.stringMatching(/Other\s*2/)]);
    await expect.poll(() => calls("count_leads").at(-1)?.query).toMatchObject({ tiers: [], importance: [] });
  });

  it("keeps the filters for the next start, reading a stored value without stages as none", async () => {
    const stored = { tiers: ["dormant"], importance: [], owners: [], leadTags: [], companyTags: [] };
    const p = await openLeads({ storage: { "remembered:lead-filters": JSON.stringify(stored) } });
    await expect.poll(() => lastQuery()).toMatchObject({ tiers: ["dormant"], stages: [] });
    await tick(p, "Stage", "Warm");
    await expect.poll(() => p.evaluate(() => JSON.parse(localStorage.getItem("remembered:lead-filters") ?? "null"))).toEqual({ ...stored, stages: ["warm"] });
    expect(await header(p).innerText()).toContain("Matching the filters.");
  });

  it("ticks every shown row with select-all, and unticks them all when all were ticked", async () => {
    const p = await openLeads();
    const all = p.getByRole("checkbox", { name: "Select all leads loaded" });
    await p.getByRole("checkbox", { name: "Select Ann Lee" }).check();
    expect(await header(p).innerText()).toContain("1 selected");
    await all.click();
    expect(await header(p).innerText()).toContain("3 selected");
    await all.click();
    expect(await p.getByRole("checkbox", { checked: true }).count()).toBe(0);
    expect(await header(p).innerText()).toContain("3 leads");
  });

  it.each([
    ["a connected lead marked messaged shows Messaged", "Ann Lee", "I sent 1 the first message", "messaged", "Messaged"],
    ["an abandoned lead marked converted stays Abandoned", "Ben Okafor", "Mark 1 converted", "converted", "Abandoned"],
  ])("%s at once", async (_, name, button, mark, shown) => {
    let answer: () => void = () => {};
    const p = await openLeads();
    get().backend.on("set_lead_marks", () => new Promise<null>((resolve) => (answer = () => resolve(null))));
    await p.getByRole("checkbox", { name: `Select ${name}` }).check();
    await p.getByRole("button", { name: button }).click();
    const row = p.locator("[data-lead]", { hasText: name });
    await expect.poll(() => row.getByRole("img", { name: /^Stage: / }).getAttribute("aria-label")).toBe(`Stage: ${shown}`);
    await expect.poll(() => calls("set_lead_marks")).toEqual([{ leadIds: [row === null ? "" : name === "Ann Lee" ? "l-ann" : "l-ben"], mark }]);
    answer();
  });

  it.each([
    ["archives", "Archive 2", "archive_leads"],
    ["deletes", "Delete 2", "remove_leads"],
  ])("%s the picked rows at once and unpicks them", async (_, button, command) => {
    let answer: () => void = () => {};
    const p = await openLeads();
    get().backend.on(command as "archive_leads", () => new Promise<number>((resolve) => (answer = () => resolve(2))));
    await p.getByRole("checkbox", { name: "Select Ann Lee" }).check();
    await p.getByRole("checkbox", { name: "Select l-cat" }).check();
    await p.getByRole("button", { name: button }).click();
    await expect.poll(() => rowNames(p)).toEqual(["Ben Okafor"]);
    await expect.poll(() => calls(command)).toEqual([{ ids: ["l-ann", "l-cat"] }]);
    expect(await header(p).innerText()).not.toContain("selected");
    answer();
  });

  it.each([
    ["an admin", "admin", true],
    ["a member", "member", false],
  ])("%s sees the owner picker and Assign to…: %s", async (_, role, seen) => {
    const p = await openLeads({ role: role as "admin" | "member" });
    await p.getByRole("checkbox", { name: "Select Ann Lee" }).check();
    expect(await p.getByRole("button", { name: "Assign the picked leads to" }).count()).toBe(seen ? 1 : 0);
    const ann = p.locator('[data-lead="l-ann"]');
    expect(await ann.getByRole("button", { name: "Owned by Ada Lovelace: give to…" }).count()).toBe(seen ? 1 : 0);
    if (seen) {
      await ann.getByRole("button", { name: "Owned by Ada Lovelace: give to…" }).click();
      await p.getByRole("menuitemradio", { name: "Grace Hopper" }).click();
      await expect.poll(() => calls("assign_leads")).toEqual([{ ids: ["l-ann"], owner: "u-grace" }]);
    } else {
      expect(await ann.getByRole("button", { name: /give to/ }).count()).toBe(0);
    }
  });

  it("opens a lead's notes under its row, adds one and deletes one", async () => {
    const p = await openLeads();
    let notes = [note("n-1", "Reply in Egyptian Arabic")];
    get().backend
      .on("lead_notes", () => notes)
      .on("add_note", ({ text }) => {
        const added = note("n-2", text as string);
        notes = [...notes, added];
        return added;
      })
      .on("remove_note", ({ id }) => {
        notes = notes.filter((n) => n.id !== id);
        return true;
      });
    const row = p.locator('[data-lead="l-ann"]');
    await row.hover();
    await row.getByRole("button", { name: "Notes about Ann Lee" }).click();
    await row.getByText("Reply in Egyptian Arabic").waitFor();
    await row.getByRole("textbox", { name: "A new note" }).fill("  Met at the summit  ");
    await row.getByRole("textbox", { name: "A new note" }).press("Enter");
    await expect.poll(() => row.locator("[data-note]").allInnerTexts()).toEqual(["Reply in Egyptian Arabic", "Met at the summit"]);
    await expect.poll(() => calls("add_note")).toEqual([{ leadId: "l-ann", text: "Met at the summit" }]);
    await row.locator("[data-note]").first().hover();
    await row.getByRole("button", { name: "Delete this note" }).first().click();
    // The note left comes under the pointer: its tooltip is no part of its text.
    await expect.poll(() => textsWithoutTooltips(row.locator("[data-note]"), "innerText")).toEqual(["Met at the summit"]);
    await expect.poll(() => calls("remove_note")).toEqual([{ id: "n-1" }]);
  });
});

describe("a lead row's actions", () => {
  it("draws their icons only while the row is hovered or holds the focus, and names each in the list's one tooltip", async () => {
    const p = await openLeads();
    const row = p.locator('[data-lead="l-ann"]');
    const remove = row.getByRole("button", { name: "Delete Ann Lee" });
    const icon = () =>
      remove.evaluate((el) => {
        const drawn = getComputedStyle(el, "::before");
        return { content: drawn.content, width: drawn.width, mask: /^url\("data:image\/(svg\+xml|png)/.test(drawn.maskImage) };
      });
    const tip = p.getByRole("tooltip");
    expect((await icon()).content).toBe("none");

    await remove.hover();
    expect(await icon()).toEqual({ content: '""', width: "14px", mask: true });
    await tip.waitFor();
    expect(await tip.innerText()).toBe("Delete Ann Lee");
    expect(await remove.getAttribute("aria-describedby")).toBe(await tip.getAttribute("id"));
    // The next anchor in the row takes the tooltip over.
    await row.getByText(/^[A-Z][a-z]{2} \d+$/).hover();
    await expect.poll(() => tip.innerText()).toMatch(/^Added /);
    expect(await remove.getAttribute("aria-describedby")).toBeNull();
    // The stage is one box drawn by the style sheet, named the same way.
    const mark = row.getByRole("img", { name: "Stage: Connected" });
    expect(await mark.evaluate((el) => [el.tagName, /^url\("data:image\/(svg\+xml|png)/.test(getComputedStyle(el).maskImage)])).toEqual(["SPAN", true]);
    // Once the page has drawn it into a bitmap, it paints from the bitmap.
    await expect.poll(() => mark.evaluate((el) => getComputedStyle(el).maskImage.slice(0, 22))).toBe('url("data:image/png;ba');
    await mark.hover();
    await expect.poll(() => tip.innerText()).toBe("Stage: Connected");

    // Scrolling moves the anchor from under the pointer: its tooltip closes.
    await p.evaluate(() => window.dispatchEvent(new Event("scroll")));
    await tip.waitFor({ state: "detached" });
    // Off the list: no tooltip, no icons.
    await p.mouse.move(1, 1);
    expect((await icon()).content).toBe("none");

    // From the keyboard: the focus in the row draws them, and the focused action is named.
    await row.locator("[data-open]").focus();
    expect((await icon()).content).toBe('""');
    await p.keyboard.press("Tab");
    await expect.poll(() => tip.innerText()).toBe("Ann Lee on LinkedIn");
    // Focus scrolls a row at the view's edge into view: the focused action's tooltip stays.
    await p.evaluate(() => window.dispatchEvent(new Event("scroll")));
    await p.keyboard.press("Tab");
    await expect.poll(() => tip.innerText()).toBe("Notes about Ann Lee");
    // Closing takes the description off its anchor at once.
    const described = await p.evaluate(() => {
      window.dispatchEvent(new Event("scroll"));
      return document.activeElement?.getAttribute("aria-describedby") ?? null;
    });
    expect(described).toBe(await tip.getAttribute("id"));
  });

  it("keeps the focused action's tooltip beside it as the list scrolls under it", async () => {
    const many = Array.from({ length: 60 }, (_, i) => lead(`l-${i}`, `Lead ${i}`));
    const p = await openLeads({ leads: many });
    const box = p.locator("[data-list-header]").locator("xpath=ancestor::div[contains(@class,'overflow-auto')][1]");
    await box.evaluate((el) => (el.scrollTop = 600));
    const row = p.locator('[data-lead="l-25"]');
    await row.locator("[data-open]").focus();
    await p.keyboard.press("Tab");
    const tip = p.getByRole("tooltip");
    await expect.poll(() => tip.innerText()).toBe("Lead 25 on LinkedIn");
    const focused = p.locator(":focus");
    // How far the tip sits from its anchor, and where the anchor is in the window.
    const apart = async () => {
      const [at, shown] = [await focused.boundingBox(), await tip.boundingBox()];
      return { anchorTop: Math.round(at!.y), above: Math.round(at!.y - (shown!.y + shown!.height)), centred: Math.round(at!.x + at!.width / 2 - (shown!.x + shown!.width / 2)) };
    };
    const before = await apart();
    expect(before.above).toBe(8);
    expect(Math.abs(before.centred)).toBeLessThanOrEqual(1);
    await box.evaluate((el) => (el.scrollTop += 90));
    await expect.poll(async () => (await apart()).anchorTop).toBe(before.anchorTop - 90);
    await expect.poll(() => apart()).toEqual({ ...before, anchorTop: before.anchorTop - 90 });
  });
});

describe("the lead list's notes and clearing", () => {
  it("edits a note in place, keeping it on Escape and saving it on Enter", async () => {
    const p = await openLeads();
    let notes = [note("n-1", "Reply in Arabic")];
    get().backend
      .on("lead_notes", () => notes)
      .on("update_note", ({ id, text }) => {
        notes = notes.map((n) => (n.id === id ? { ...n, text: text as string } : n));
        return notes[0];
      });
    const row = p.locator('[data-lead="l-ann"]');
    await row.hover();
    await row.getByRole("button", { name: "Notes about Ann Lee" }).click();
    await row.locator("[data-note]").hover();
    await row.getByRole("button", { name: "Edit this note" }).click();
    const field = row.getByRole("textbox", { name: "Edit the note" });
    await field.fill("Something else");
    await field.press("Escape");
    expect(await row.locator("[data-note]").innerText()).toBe("Reply in Arabic");
    await row.locator("[data-note]").hover();
    await row.getByRole("button", { name: "Edit this note" }).click();
    await field.fill("Reply in Egyptian Arabic");
    await field.press("Enter");
    await expect.poll(() => row.locator("[data-note]").innerText()).toBe("Reply in Egyptian Arabic");
    await expect.poll(() => calls("update_note")).toEqual([{ id: "n-1", text: "Reply in Egyptian Arabic" }]);
  });

  it("offers the notes to the agent with its draft", async () => {
    const p = await openLeads();
    get().backend.on("lead_notes", []).on("chats", []);
    const row = p.locator('[data-lead="l-ann"]');
    await row.hover();
    await row.getByRole("button", { name: "Notes about Ann Lee" }).click();
    await row.getByText('How Quorvel should engage with them, e.g. "Reply in Egyptian Arabic".').waitFor();
    await row.getByRole("button", { name: "Improve with Quorvel" }).click();
    await expect.poll(() => p.getByRole("textbox", { name: "Message the Quorvel agent" }).innerText()).toBe("Help me improve my notes about Ann Lee.");
  });

  it("ends a filtered list with the leads the filters hide, and clears every filter there", async () => {
    const stored = { tiers: ["quiet"], importance: ["high"], owners: [], leadTags: [], companyTags: [], stages: ["cold"] };
    const p = await openLeads({
      leads: (query) => (query.stages.length > 0 ? [ANN] : THREE),
      counted: (query) => counts({ all: query.stages.length === 0 ? 3 : 1 }),
      storage: { "remembered:lead-filters": JSON.stringify(stored) },
    });
    await p.getByText("2 leads hidden by filters").waitFor();
    await p.getByRole("button", { name: "Clear Filters" }).click();
    await expect.poll(() => lastQuery()).toMatchObject({ tiers: [], importance: [], stages: [] });
    await expect.poll(() => rowNames(p)).toEqual(["Ann Lee", "Ben Okafor", "l-cat"]);
    expect(await p.getByText(/hidden by filters/).count()).toBe(0);
  });
});

describe("adding leads", () => {
  async function openDialog(p: Page) {
    await p.getByRole("button", { name: "Add leads" }).click();
    return p.getByRole("dialog", { name: "Add leads" });
  }

  it("asks for a profile before sending a blank text", async () => {
    const p = await openLeads();
    const dialog = await openDialog(p);
    await dialog.getByRole("button", { name: "Add leads" }).click();
    expect(await dialog.getByRole("alert").innerText()).toBe("Paste at least one LinkedIn profile to add.");
    await dialog.getByRole("textbox", { name: "LinkedIn profiles" }).fill("x");
    expect(await dialog.getByRole("alert").count()).toBe(0);
    await expect.poll(() => calls("add_leads")).toEqual([]);
  });

  it.each([
    ["everything added: a toast and the dialog closed", { leads: [ANN, BEN], rejected: [], blocked: [] }, null, "Added 2 leads."],
    [
      "a rejected text: the dialog stays with what was refused",
      { leads: [ANN], rejected: ["hello"], blocked: ["linkedin.com/in/spam"] },
      "Added 1 lead. Not a LinkedIn profile: hello On your blocklist, not added: linkedin.com/in/spam",
      null,
    ],
  ])("%s", async (_, answer, kept, toast) => {
    const p = await openLeads();
    get().backend.on("add_leads", answer);
    const dialog = await openDialog(p);
    const field = dialog.getByRole("textbox", { name: "LinkedIn profiles" });
    await field.fill("linkedin.com/in/ann hello");
    await field.press("Control+Enter");
    await expect.poll(() => calls("add_leads")).toEqual([{ text: "linkedin.com/in/ann hello" }]);
    if (kept) {
      await expect.poll(() => dialog.locator("[data-added]").innerText()).toBe(kept);
      expect(await field.inputValue()).toBe("");
    } else {
      await dialog.waitFor({ state: "detached" });
      expect(await p.locator('[data-toast="done"]').innerText()).toContain(toast);
    }
  });

  it("keeps the dialog and the text when adding fails", async () => {
    const p = await openLeads();
    get().backend.on("add_leads", refuse("You're signed out. Sign in again."));
    const dialog = await openDialog(p);
    await dialog.getByRole("textbox", { name: "LinkedIn profiles" }).fill("linkedin.com/in/ann");
    await dialog.getByRole("button", { name: "Add leads" }).click();
    await p.locator('[data-toast="error"]').waitFor();
    expect(await dialog.getByRole("textbox", { name: "LinkedIn profiles" }).inputValue()).toBe("linkedin.com/in/ann");
  });
});

describe("a lead's page", () => {
  function serveLead(over: { stageFails?: boolean } = {}) {
    get()
      .backend.on("lead_profile", ({ id }) => profile(THREE.find((l) => l.id === id) ?? ANN))
      .on("read_lead_stage", over.stageFails ? refuse("The server is unreachable.", 503) : stage())
      .on("lead_activities", { activities: [], next: null })
      .on("lead_notes", [])
      .on("lead_companies", [])
      .on("companies", { companies: [], total: 0, next: null })
      .on("open_linkedin", null);
  }

  it("opens from a row with its year, standing and stage, and goes back to the list", async () => {
    const p = await openLeads();
    serveLead();
    await p.locator('[data-lead="l-ann"] [data-open]').click();
    await p.getByRole("heading", { name: "Ann Lee", level: 1 }).waitFor();
    await expect.poll(() => calls("lead_profile")).toEqual([{ id: "l-ann" }]);
    const year = p.getByRole("figure", { name: "Their activities each day over the last year: 4 activities" });
    expect(await year.locator("[data-day]").count()).toBe(365);
    expect(await year.locator('[data-day="2026-02-02"]').getAttribute("data-level")).toBe("4");
    expect(await year.locator('[data-day="2026-02-10"]').getAttribute("data-level")).toBe("2");
    expect(await p.locator('[data-row="Place"]').innerText()).toContain("3rd of 120 leads in the next run");
    expect(await p.locator('[data-row="Tier"]').innerText()).toContain("Active · High importance");
    await expect.poll(() => p.locator('[data-row="Stage"]').innerText()).toMatch(/Warm since/);
    expect(await p.locator('[data-row="Connected"]').innerText()).toContain("Not read yet");
    expect(await p.getByRole("region", { name: "How their activities went" }).locator("p").first().innerText()).toBe(
      "They responded to 1 of your 2 comments. Checking them cost $0.42 over 3 checks.",
    );
    await p.getByRole("navigation", { name: "Where you are" }).getByRole("button", { name: "Leads" }).last().click();
    await expect.poll(() => rowNames(p)).toEqual(["Ann Lee", "Ben Okafor", "l-cat"]);
  });

  it("reads Can't be read now in the Stage row when the stage fails, keeping the rest", async () => {
    const p = await openLeads();
    serveLead({ stageFails: true });
    await p.locator('[data-lead="l-ben"] [data-open]').click();
    await expect.poll(() => p.locator('[data-row="Stage"]').innerText()).toContain("Can't be read now");
    expect(await p.getByRole("region", { name: "Their year" }).count()).toBe(1);
  });

  it("says in words that a year without activity has none, drawing no empty grid", async () => {
    const p = await openLeads();
    serveLead();
    get().backend.on("lead_profile", ({ id }) => profile(THREE.find((l) => l.id === id) ?? ANN, { calendar: { first: "2025-03-01", today: "2026-02-28", days: [] } }));
    await p.locator('[data-lead="l-ann"] [data-open]').click();
    const year = p.getByRole("region", { name: "Their year" });
    await year.getByText("No activities in the last year. Each day they post or comment shows here once a run collects it.", { exact: true }).waitFor();
    expect(await year.locator("[data-year], [data-day]").count()).toBe(0);
    expect(await year.getByRole("figure").count()).toBe(0);
    expect(await year.getByRole("button", { name: "How it's counted" }).count()).toBe(1);
  });

  it("opens from a show-item request", async () => {
    const p = await openLeads();
    serveLead();
    await p.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "lead", id: "l-ben", page: "leads" } })));
    await p.getByRole("heading", { name: "Ben Okafor", level: 1 }).waitFor();
    await expect.poll(() => calls("lead_profile")).toEqual([{ id: "l-ben" }]);
  });

  it("keeps the row's checkbox and a pressed action unseen until the row is hovered or holds the focus", async () => {
    const p = await openLeads();
    get().backend.on("lead_notes", []);
    const row = p.locator('[data-lead="l-ann"]');
    const box = row.getByRole("checkbox", { name: "Select Ann Lee" });
    const notes = row.getByRole("button", { name: "Notes about Ann Lee" });
    // Whether anything of an element is painted: its frame or its fill, with no box around it faded out.
    const painted = (of: Locator) =>
      of.evaluate((el) => {
        for (let at: Element | null = el; at; at = at.parentElement) if (getComputedStyle(at).opacity === "0") return false;
        const { borderTopWidth, borderTopColor, backgroundColor } = getComputedStyle(el);
        const clear = "rgba(0, 0, 0, 0)";
        return (borderTopWidth !== "0px" && borderTopColor !== clear) || backgroundColor !== clear;
      });
    const seen = async () => ({ box: await painted(box), pressed: await painted(notes) });
    await row.hover();
    await notes.click();
    await row.getByRole("textbox", { name: "A new note" }).waitFor();
    expect(await notes.getAttribute("aria-pressed")).toBe("true");
    expect(await seen()).toEqual({ box: true, pressed: true });

    await p.mouse.move(1, 1);
    await notes.evaluate((el) => el.blur());
    expect(await seen()).toEqual({ box: false, pressed: false });
    // The keyboard reaches the hidden box, and the row then shows what it holds.
    await row.locator("[data-open]").focus();
    await p.keyboard.press("Shift+Tab");
    expect(await box.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await seen()).toEqual({ box: true, pressed: true });
    await p.keyboard.press("Space");
    await box.evaluate((el) => el.blur());
    // Once a lead is picked, every row's box stays drawn.
    expect(await box.isChecked()).toBe(true);
    expect(await painted(p.getByRole("checkbox", { name: "Select Ben Okafor" }))).toBe(true);
  });

  it.each([
    ["I sent them the first message", "messaged"],
    ["They became a customer", "converted"],
  ] as const)("presses %s at once, sends the mark, and shows the mark read back", async (label, mark) => {
    const p = await openLeads();
    serveLead();
    let answer: () => void = () => {};
    get().backend.on("set_lead_marks", () => new Promise<null>((resolve) => (answer = () => resolve(null))));
    await p.locator('[data-lead="l-ann"] [data-open]').click();
    const toggle = p.getByRole("button", { name: label });
    await expect.poll(() => toggle.getAttribute("aria-pressed")).toBe("false");
    await toggle.click();
    expect(await toggle.getAttribute("aria-pressed")).toBe("true");
    await expect.poll(() => calls("set_lead_marks")).toEqual([{ leadIds: ["l-ann"], mark }]);
    get().backend.on("read_lead_stage", stage({ marks: [{ mark, memberId: "u-ada", createdAt: Date.UTC(2026, 1, 4) }] }));
    answer();
    await expect.poll(() => calls("read_lead_stage").length).toBeGreaterThan(1);
    expect(await toggle.getAttribute("aria-pressed")).toBe("true");
  });

  it("shows each activity with your engagements and the responses to them", async () => {
    const p = await openLeads();
    serveLead();
    const reply = { part: "reply" as const, text: "Thanks, that helped!", urn: "urn:li:comment:9", id: "r-1", engagementId: "e-1", by: { name: "Ann Lee", url: null }, byLead: true, madeAt: Date.now() - 60_000, createdAt: Date.now() };
    const celebrate = { part: "reaction" as const, reaction: "celebrate" as const, id: "r-2", engagementId: "e-1", by: { name: "Sam Roe", url: null }, byLead: false, madeAt: Date.now() - 60_000, createdAt: Date.now() };
    const unknown = { ...celebrate, id: "r-3", reaction: null };
    get().backend.on("lead_activities", ({ from }) =>
      from ? { activities: [], next: null } : { activities: [card("a-1", { activity: activity("a-1", { leadId: "l-ann" }), engagements: [reactionEngagement("e-1")], responses: [reply, celebrate, unknown] })], next: null },
    );
    await p.locator('[data-lead="l-ann"] [data-open]').click();
    const cardBox = p.locator('[data-activity-card="a-1"]');
    await cardBox.waitFor();
    await expect.poll(() => calls("lead_activities")[0]).toEqual({ id: "l-ann", from: null });
    expect(await cardBox.getByRole("region", { name: "Your engagements" }).locator("[data-engagement]").count()).toBe(1);
    expect(await cardBox.locator("[data-response]").allInnerTexts()).toEqual([
      expect.stringMatching(/^Ann Lee \(the lead\) responded with a reply\s+Thanks, that helped!/),
      expect.stringMatching(/Sam Roe responded with Celebrate/),
      expect.stringMatching(/Sam Roe responded\n/),
    ]);
    // The reply's and the reactions' marks are icons, never emoji.
    expect(await cardBox.locator("[data-response]").evaluateAll((rows) => rows.map((row) => row.querySelector(":scope > span svg") !== null))).toEqual([true, true, true]);
  });

  it("tags the lead and links it to a company, each change at once", async () => {
    const p = await openLeads();
    serveLead();
    let tagged = ANN;
    const acme = { id: "c-acme", linkedinUrl: "https://www.linkedin.com/company/acme/", linkedinId: null, name: "Acme", tagline: null, description: null, website: null, logoUrl: null, industries: [], specialities: [], employeeCount: null, employeeRange: null, followerCount: null, foundedYear: null, headquarters: null, companyType: null, phone: null, assigneeId: null, createdBy: "u-ada", lookedUpAt: null, leadCount: 0, tagIds: [], createdAt: 0, updatedAt: 0 };
    const globex = { ...acme, id: "c-globex", name: null, linkedinUrl: "https://www.linkedin.com/company/globex-corp/" };
    get()
      .backend.on("subject_tags", [subjectTag("t-1", "Founders"), subjectTag("t-2", "Fintech")])
      .on("tag_lead", ({ tagIds }) => {
        // The lead read again carries the tags it was given.
        tagged = { ...ANN, tagIds: tagIds as string[] };
        return tagged;
      })
      .on("lead_profile", () => profile(tagged))
      .on("lead_companies", [acme])
      .on("companies", ({ filter }) => ({ companies: filter.search === "glob" ? [globex] : [acme, globex], total: 2, next: null }))
      .on("link_leads", 1)
      .on("unlink_leads", 1);
    await p.locator('[data-lead="l-ann"] [data-open]').click();
    const properties = p.getByRole("region", { name: "Properties" });
    // Named by what they show, then what they are for.
    const tags = properties.getByRole("button", { name: /(^|, )Tags$/ });
    await expect.poll(() => tags.innerText()).toBe("Add tags");
    await tags.click();
    await p.getByRole("menuitemcheckbox", { name: "Fintech" }).click();
    await expect.poll(() => tags.innerText()).toBe("Fintech");
    await expect.poll(() => calls("tag_lead")).toEqual([{ id: "l-ann", tagIds: ["t-2"] }]);
    await p.keyboard.press("Escape");

    const companies = properties.getByRole("button", { name: /(^|, )Companies$/ });
    await expect.poll(() => companies.innerText()).toBe("Acme");
    await companies.click();
    await p.getByRole("searchbox", { name: "Link to a company…" }).fill(" glob ");
    await expect.poll(() => calls("companies").map((c) => (c.filter as { search: string | null }).search)).toContain("glob");
    await p.getByRole("menuitemcheckbox", { name: "globex-corp" }).click();
    await p.getByRole("searchbox", { name: "Link to a company…" }).fill("");
    await p.getByRole("menuitemcheckbox", { name: "Acme" }).click();
    await expect.poll(() => calls("unlink_leads")).toEqual([{ id: "c-acme", leads: ["l-ann"] }]);
    await expect.poll(() => calls("link_leads")).toEqual([{ id: "c-globex", leads: ["l-ann"] }]);
  });

  it("goes back to the list where it was left", async () => {
    const many = Array.from({ length: 60 }, (_, i) => lead(`l-${i}`, `Lead ${i}`));
    const p = await openLeads({ leads: many });
    serveLead();
    get().backend.on("lead_profile", ({ id }) => profile(many.find((l) => l.id === id) ?? many[0]));
    const box = p.locator("[data-list-header]").locator("xpath=ancestor::div[contains(@class,'overflow-auto')][1]");
    await box.evaluate((el) => (el.scrollTop = 1200));
    const row = p.locator("[data-lead] [data-open]", { hasText: "Lead 30" });
    await row.click();
    await p.getByRole("heading", { name: "Lead 30", level: 1 }).waitFor();
    expect(await box.evaluate((el) => el.scrollTop)).toBe(0);
    await p.getByRole("navigation", { name: "Where you are" }).getByRole("button", { name: "Leads" }).last().click();
    await expect.poll(() => box.evaluate((el) => el.scrollTop)).toBe(1200);
  });
});
