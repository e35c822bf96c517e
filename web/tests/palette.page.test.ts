import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness, until } from "./browser";
import { refuse } from "./fake-backend";
import type { Found, Publication } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const palette = (page: Page) => page.getByRole("dialog", { name: "Search" });
const field = (page: Page) => palette(page).getByRole("combobox", { name: "Search" });
const trail = (page: Page) => page.getByRole("navigation", { name: "Where you are" });

async function opened(storage: Record<string, string> = {}): Promise<Page> {
  serveWorking(get().backend);
  const page = await openPage(get(), storage);
  await trail(page).waitFor();
  await page.keyboard.press("Control+k");
  await field(page).waitFor();
  return page;
}

/** The groups as shown: each title with its rows' texts. */
async function groups(page: Page): Promise<Record<string, string[]>> {
  return palette(page).evaluate((dialog) =>
    Object.fromEntries(
      [...dialog.querySelectorAll("[role=group]")].map((group) => [
        group.getAttribute("aria-label"),
        [...group.querySelectorAll("[role=option]")].map((row) => row.textContent?.replace("→", "").trim()),
      ]),
    ),
  );
}

const highlighted = async (page: Page) => (await palette(page).locator("[role=option][aria-selected=true]").textContent())?.replace("→", "").trim();

const found = (kind: Found["kind"], id: string, title: string, detail: string | null = null): Found => ({ kind, id, title, detail });

describe("the search palette", () => {
  it("reads a scope from the query's prefix and sends the words to the search", async () => {
    const cases: { query: string; sent: { query: string; kind: string | null }; pages: boolean }[] = [
      { query: "LEADS: ann", sent: { query: "ann", kind: "lead" }, pages: false },
      { query: "note: x", sent: { query: "note: x", kind: null }, pages: false },
      { query: "posts:", sent: { query: "", kind: "publication" }, pages: false },
      { query: "run", sent: { query: "run", kind: null }, pages: true },
    ];
    get().backend.on("search_references", (args) => ({
      found: args.kind === "lead" ? [found("lead", "l1", "Ann Smith", "Acme"), found("asset", "a1", "ann.png")] : [],
      next: null,
    }));
    const page = await opened();
    for (const one of cases) {
      get().backend.calls.length = 0;
      await field(page).fill(one.query);
      await expect.poll(() => get().backend.calls.filter((call) => call.command === "search_references").map((call) => call.args), { message: one.query }).toEqual([{ ...one.sent, from: null }]);
      if (one.query === "LEADS: ann") await expect.poll(() => groups(page)).toEqual({ Leads: ["Ann Smith — Acme"] });
      if (one.query === "posts:") await expect.poll(() => palette(page).textContent()).toContain("Nothing found for “posts:”");
      expect("Pages" in (await groups(page)), one.query).toBe(one.pages);
    }
  });

  it("ranks the pages by how their titles meet the first word and shows five", async () => {
    get().backend.on("search_references", { found: [], next: null });
    const page = await opened();
    await field(page).fill("run");
    await expect.poll(async () => (await groups(page)).Pages?.[0]).toBe("Runs — Leads");
    await field(page).fill("e");
    await expect.poll(async () => (await groups(page)).Pages?.length).toBe(5);
  });

  it("opens an empty palette on recents, tips and pages, hiding a recent place that is gone", async () => {
    const recents = [
      { kind: "place", id: "content/refs", title: "Refs", detail: "Content" },
      { kind: "place", id: "work/garden", title: "Garden", detail: "Work" },
      { kind: "asset", id: "a1", title: "photo.png", detail: null },
      { kind: "lead", id: "l1", title: "Ann Smith", detail: "Acme" },
    ];
    const page = await opened({ "remembered:spotlight": JSON.stringify(recents) });
    const shown = await groups(page);
    expect(Object.keys(shown)).toEqual(["Recents", "Search tips", "Pages"]);
    expect(shown.Recents).toEqual(["Refs — Content", "Ann Smith — Acme"]);
    expect(shown["Search tips"]![0]).toBe("leads: — Search leads");
    await expect.poll(() => get().backend.count("search_references")).toBe(0);

    // ArrowUp on the first row wraps to the last.
    expect(await highlighted(page)).toBe("Refs — Content");
    await page.keyboard.press("ArrowUp");
    expect(await highlighted(page)).toBe(shown.Pages!.at(-1));
    await page.keyboard.press("ArrowDown");
    expect(await highlighted(page)).toBe("Refs — Content");

    // A tip puts its prefix in the field and keeps the palette open.
    await palette(page).getByRole("option", { name: "ideas: — Search ideas" }).click();
    expect(await field(page).inputValue()).toBe("ideas: ");
  });

  it("keeps a bad stored list as no recents, and remembers a place it opened first", async () => {
    get().backend.on("search_references", { found: [], next: null });
    const page = await opened({ "remembered:spotlight": "{\"not\":\"a list\"}" });
    expect(Object.keys(await groups(page))).toEqual(["Search tips", "Pages"]);
    await field(page).fill("insights");
    await expect.poll(async () => (await groups(page)).Pages?.[0]).toBe("Insights — Content");
    await page.keyboard.press("Enter");
    await expect.poll(() => trail(page).textContent()).toBe("ContentInsights");
    expect(await palette(page).count()).toBe(0);
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("remembered:spotlight")))!)).toEqual([{ kind: "place", id: "content/insights", title: "Insights", detail: "Content" }]);
    // Closing empties the query.
    await page.keyboard.press("Control+k");
    expect(await field(page).inputValue()).toBe("");
    await page.keyboard.press("Control+k");
    expect(await palette(page).count()).toBe(0);
  });

  it("opens things where they live: a post by its status, a lead on Leads", async () => {
    const post: Publication = { id: "p1", status: "scheduled", content: "Launch", channels: [], scheduledAt: Date.now() + 86_400_000, firstComment: null, media: [], posts: [], ideaId: null, refIds: [], tags: [], createdBy: null };
    get().backend.on("search_references", { found: [found("publication", "p1", "Launch"), found("lead", "l1", "Ann Smith")], next: null }).on("publication", post);
    const page = await opened();
    await field(page).fill("posts: launch");
    await palette(page).getByRole("option", { name: "Launch" }).click();
    // Each step waits for the page to get there, as long as a loaded machine takes.
    await until(() => trail(page).textContent(), (text) => text === "ContentScheduled");
    await expect.poll(() => get().backend.calls.find((call) => call.command === "publication")?.args).toEqual({ id: "p1" });

    await page.keyboard.press("Control+k");
    await field(page).fill("leads: ann");
    await palette(page).getByRole("option", { name: "Ann Smith" }).click();
    // The lead opens on its page under Leads › Leads.
    await until(() => trail(page).textContent(), (text) => /^LeadsLeads/.test(text ?? ""));
    const profiles = () => get().backend.calls.filter((call) => call.command === "lead_profile").map((call) => call.args);
    await until(profiles, (read) => read.length > 0);
    await expect.poll(() => profiles()).toEqual([{ id: "l1" }]);
  });

  it("finds nothing when the search fails, and hands the query to the agent with Tab", async () => {
    get().backend.on("search_references", refuse("The server is away."));
    const page = await opened();
    await field(page).fill("zzqx");
    await expect.poll(() => palette(page).textContent()).toContain("Nothing found for “zzqx”");
    await field(page).fill("insights ");
    await expect.poll(async () => (await groups(page)).Pages).toEqual(["Insights — Content"]);
    await page.keyboard.press("Tab");
    expect(await palette(page).count()).toBe(0);
    await expect.poll(() => page.getByRole("textbox", { name: "Message the Quorvel agent" }).textContent()).toBe("insights");
  });
});
