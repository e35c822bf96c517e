// The layers over the views at 200 % and at 320 CSS px, as a member with a magnifier has them: the
// docked agent goes over the view where the two do not both fit, a dialog fits or scrolls down to its
// buttons and no toast covers them, a menu draws above the view it opens over, a tooltip stays while
// pointed at and Escape dismisses it alone, and a menu holds nothing but menu items. The screens that
// show what the org wrote reflow on records with long words too (a seeded crowd of them).
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { notify, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { openScreen, SCREENS, type Screen } from "./screens";
import { axeViolations, describe as describeViolations, failing } from "./axe";

declare global {
  interface Window {
    reflowFaults: () => string[];
    unreachable: (selector: string) => string[];
  }
}

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const screen = (name: string) => SCREENS.find((s) => s.name === name)!;
const FAULTS = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "reflow-faults.js"), "utf8");

// The window's first size at 200 %, and 1280×1024 at 400 %: 320 CSS px wide.
const ZOOMED = [
  { name: "200 %", width: 640, height: 410 },
  { name: "320 CSS px", width: 320, height: 256 },
] as const;
type Size = (typeof ZOOMED)[number];

async function openAt(shown: Screen, size: Size): Promise<Page> {
  const page = await openScreen(get(), shown, "light");
  await page.setViewportSize({ width: size.width, height: size.height });
  await expect.poll(() => page.evaluate(() => innerWidth)).toBe(size.width);
  return page;
}

/** What the page loses, read until two reads a few frames apart agree. */
async function faults(page: Page): Promise<string[]> {
  if (!(await page.evaluate(() => typeof window.reflowFaults === "function"))) await page.addScriptTag({ content: FAULTS });
  const read = () =>
    page.evaluate(async () => {
      for (let frame = 0; frame < 4; frame++) await new Promise((done) => requestAnimationFrame(done));
      return window.reflowFaults();
    });
  let found = await read();
  for (let again = await read(); JSON.stringify(again) !== JSON.stringify(found); again = await read()) found = again;
  return found;
}

/** The controls inside `selector` that a press cannot reach once scrolled to (reflow-faults.js). */
async function unreachable(page: Page, selector: string): Promise<string[]> {
  if (!(await page.evaluate(() => typeof window.unreachable === "function"))) await page.addScriptTag({ content: FAULTS });
  return page.evaluate(async (selector) => {
    for (let frame = 0; frame < 2; frame++) await new Promise((done) => requestAnimationFrame(done));
    return window.unreachable(selector);
  }, selector);
}

const DIALOGS = ["the new issue dialog", "the new project dialog", "the skill dialog", "the add leads dialog", "the palette"];

describe.each(ZOOMED.map((size) => [size.name, size] as const))("at %s", (_name, size) => {
  it.each(["Leads › Leads", "Work › All issues", "Settings › Account", "the issue page"])("the agent opened on %s goes over the view, which keeps its width, and closes with Escape", async (name) => {
    const page = await openAt(screen(name), size);
    const main = () => page.locator("main").evaluate((el) => Math.round(el.getBoundingClientRect().width));
    const wide = await main();
    await page.keyboard.press("Control+j");
    const agent = page.getByRole("complementary", { name: "Agent" });
    await agent.getByRole("textbox").waitFor();
    // Over the whole window, the focus inside it, the view behind as wide as it was.
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest("[data-agent-panel]") !== null)).toBe(true);
    expect(await agent.evaluate((el) => Math.round(el.getBoundingClientRect().width))).toBeGreaterThanOrEqual(size.width - 16);
    expect(await main()).toBe(wide);
    expect(await faults(page), "with the agent open").toEqual([]);
    expect(await unreachable(page, "[data-agent-panel]")).toEqual([]);
    // The page behind takes no Tab.
    for (let press = 0; press < 12; press++) {
      await page.keyboard.press("Tab");
      expect(await page.evaluate(() => (document.activeElement?.closest("[data-agent-layer]") ? "inside" : (document.activeElement?.outerHTML ?? "none").slice(0, 200)))).toBe("inside");
    }
    await page.keyboard.press("Escape");
    await expect.poll(() => agent.count()).toBe(0);
    expect(await faults(page)).toEqual([]);
    await page.context().close();
  });

  it.each(DIALOGS)("%s fits or scrolls down to its buttons, and no toast covers them", async (name) => {
    const page = await openAt(screen(name), size);
    const dialog = '[role="dialog"][aria-modal="true"]';
    expect(await faults(page), "with the dialog open").toEqual([]);
    expect(await unreachable(page, dialog)).toEqual([]);
    // A toast comes while the dialog is open: the dialog's buttons stay out from under it.
    get().backend.on("status", refuse("Quorvel couldn't reach its server, check your connection: timed out", 503));
    await notify(page, ["runs"]);
    await page.locator("[data-toast]").first().waitFor();
    expect(await unreachable(page, dialog)).toEqual([]);
    await page.context().close();
  });

  it("the org menu of the folded sidebar draws above the view", async () => {
    const page = await openAt(screen("Leads › Leads"), size);
    await page.getByRole("button", { name: /Org$/ }).click();
    const menu = page.getByRole("menu", { name: "Org" });
    await menu.waitFor();
    expect(await unreachable(page, '[role="menu"][aria-label="Org"]')).toEqual([]);
    expect(await faults(page), "with the menu open").toEqual([]);
    await page.context().close();
  });

  it("a picker and the Filters menu draw inside the window above the view", async () => {
    const page = await openAt(screen("Leads › Leads"), size);
    await page.getByRole("button", { name: "Filter", exact: true }).click();
    await page.getByRole("dialog", { name: "Filters" }).waitFor();
    expect(await unreachable(page, '[role="dialog"][aria-label="Filters"]')).toEqual([]);
    expect(await faults(page), "with the Filters menu open").toEqual([]);
    await page.context().close();
  });
});

describe("a tooltip", () => {
  it("is dismissed alone by Escape in a dialog, the dialog and what was typed kept, then Escape closes the dialog", async () => {
    const page = await openScreen(get(), screen("Settings › Account"), "light");
    await page.getByRole("button", { name: "Change password" }).click();
    const dialog = page.getByRole("dialog", { name: "Change password" });
    await dialog.getByLabel("Current password").fill("old secret");
    await page.keyboard.press("Tab");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Show it");
    const tip = page.getByRole("tooltip");
    await tip.waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => tip.count()).toBe(0);
    expect(await dialog.count()).toBe(1);
    expect(await dialog.getByLabel("Current password").inputValue()).toBe("old secret");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Show it");
    // Dismissed, it stays away while the focus stays; the next Escape is the dialog's.
    await page.keyboard.press("Escape");
    await expect.poll(() => dialog.count()).toBe(0);
    await page.context().close();
  });

  it("stays while the pointer moves from its anchor onto it, and goes once the pointer leaves both", async () => {
    const page = await openScreen(get(), screen("Leads › Leads"), "light");
    await page.clock.install();
    const anchor = page.getByRole("button", { name: "Filter", exact: true });
    const at = (await anchor.boundingBox())!;
    await page.mouse.move(at.x + at.width / 2, at.y + at.height / 2);
    await page.clock.runFor(400);
    const tip = page.getByRole("tooltip");
    await tip.waitFor();
    const bubble = (await tip.boundingBox())!;
    // Across the gap and onto it, in steps as a hand moves it.
    await page.mouse.move(bubble.x + bubble.width / 2, bubble.y + bubble.height / 2, { steps: 8 });
    expect(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.closest("[role=tooltip]") !== null, { x: bubble.x + bubble.width / 2, y: bubble.y + bubble.height / 2 })).toBe(true);
    await page.clock.runFor(2_000);
    expect(await tip.count()).toBe(1);
    await page.mouse.move(bubble.x + bubble.width / 2, bubble.y + bubble.height + 120, { steps: 4 });
    await page.clock.runFor(2_000);
    await expect.poll(() => tip.count()).toBe(0);
    await page.context().close();
  });
});

describe("menus hold only menu items", () => {
  it("the Filters menu keeps its field beside the menu, in a dialog, and says when nothing is found", async () => {
    const page = await openScreen(get(), screen("Leads › Leads"), "light");
    await page.getByRole("button", { name: "Filter", exact: true }).click();
    const filters = page.getByRole("dialog", { name: "Filters" });
    await filters.getByRole("menu", { name: "Filters" }).getByRole("menuitem").first().waitFor();
    let violations = (await axeViolations(page)).filter(failing);
    expect(violations, describeViolations("the Filters menu", violations).join("\n")).toEqual([]);
    await filters.getByLabel("Add filter").fill("zzzz");
    await filters.getByRole("status").getByText("No filters found").waitFor();
    expect(await filters.getByRole("menu").count()).toBe(0);
    violations = (await axeViolations(page)).filter(failing);
    expect(violations, describeViolations("the Filters menu, nothing found", violations).join("\n")).toEqual([]);
    await page.context().close();
  });

  it("a picker with nothing to choose says so in a status line, with no menu", async () => {
    const page = await openScreen(get(), screen("the issue page"), "light");
    const properties = page.getByRole("complementary", { name: "The issue's properties" });
    await properties.locator('button[aria-haspopup="menu"]').first().click();
    const field = page.locator("[data-choice-menu] input[type=search]");
    await field.fill("nothing is called this");
    const picker = page.locator("[data-choice-menu]");
    await picker.getByRole("status").getByText("Nothing matches.").waitFor();
    expect(await picker.getByRole("menu").count()).toBe(0);
    const violations = (await axeViolations(page)).filter(failing);
    expect(violations, describeViolations("an empty picker", violations).join("\n")).toEqual([]);
    await page.context().close();
  });
});

// ---- Records with long words ----------------------------------------------------------------------

/** A seeded generator of numbers in [0, 1) (mulberry32): the same crowd every run. */
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The texts a member or the org writes; ids, kinds and states keep theirs.
const WRITTEN = new Set(["title", "content", "name", "description", "text", "note", "device", "body", "fullName", "headline", "location"]);
const LETTERS = "abcdefghijklmnopqrstuvwxyz";

/**
 * Gives each written text of an answer a word 24 to 72 letters long, and each email address a long name.
 * A repository's name (beside its owner) is GitHub's key for it, not what the org wrote.
 */
function lengthened(random: () => number) {
  const word = () => Array.from({ length: 24 + Math.floor(random() * 48) }, () => LETTERS[Math.floor(random() * 26)]).join("");
  const walk = (value: unknown, key: string | null): unknown => {
    if (Array.isArray(value)) return value.map((item) => walk(item, key));
    if (value !== null && typeof value === "object") return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, k === "name" && "owner" in value ? v : walk(v, k)]));
    if (typeof value !== "string" || value === "" || key === null) return value;
    if (key === "email" && value.includes("@")) return `${word()}.${value}`;
    if (WRITTEN.has(key)) return random() < 0.5 ? `${word()} ${value}` : `${value} ${word()}`;
    return value;
  };
  return walk;
}

// Every screen but the pickers: a picker stays where its trigger was at the window's first size, before
// the window is narrowed under it.
const LONG_WORDS = SCREENS.filter((s) => !/ picker$/.test(s.name)).map((s) => s.name);

describe.each(ZOOMED.map((size) => [size.name, size] as const))("on records with long words at %s", (_name, size) => {
  it.each(LONG_WORDS)("%s keeps every text readable and scrolls only up and down", async (name) => {
    const shown = screen(name);
    const walk = lengthened(seeded(130 + size.width));
    const page = await openScreen(get(), { ...shown, serve: (backend) => (shown.serve?.(backend), backend.alter((_command, answer) => walk(answer, null))) }, "light");
    await page.setViewportSize({ width: size.width, height: size.height });
    await expect.poll(() => page.evaluate(() => innerWidth)).toBe(size.width);
    expect((await faults(page)).join("\n")).toBe("");
    await page.context().close();
  });
});
