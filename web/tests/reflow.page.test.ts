// The page at 200 % and in a narrow window: below the window's smallest width at its text size the
// sidebar is collapsed, the review queue's rows go above the chosen card and the issue's properties
// below the issue, and no control is cut off at the side; at the window's first size the layout is
// the one it was designed with.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { sharedHarness } from "./browser";
import { openScreen, SCREENS } from "./screens";
import { axeViolations, describe as describeViolations, failing } from "./axe";

declare global {
  interface Window {
    reflowFaults: () => string[];
  }
}

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const screen = (name: string) => SCREENS.find((s) => s.name === name)!;

type Size = { name: string; width: number; height: number; textSize?: number; narrow: boolean };

const SIZES: Size[] = [
  { name: "1280×820 at 100 %", width: 1280, height: 820, narrow: false },
  { name: "1280×820 at 200 %", width: 640, height: 410, narrow: true },
  { name: "320 CSS px", width: 320, height: 480, narrow: true },
  { name: "720×480 at the largest text size", width: 720, height: 480, textSize: 24, narrow: true },
];

/** The controls in the main column cut off at the side by the window or a box that clips them. */
function cutControls(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const cut: string[] = [];
    const main = document.querySelector("main")!;
    for (const el of main.querySelectorAll<HTMLElement>("button, a[href], input, textarea, select, [role=textbox], [role=option], [tabindex]")) {
      if (!el.checkVisibility({ visibilityProperty: true }) || el.closest("[hidden], .sr-only")) continue;
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0) continue;
      let [left, right] = [Math.max(0, box.left), Math.min(innerWidth, box.right)];
      for (let up = el.parentElement; up; up = up.parentElement) {
        if (getComputedStyle(up).overflowX === "visible") continue;
        const clip = up.getBoundingClientRect();
        [left, right] = [Math.max(left, clip.left), Math.min(right, clip.right)];
      }
      if (right - left < Math.min(box.width, 24) - 1) cut.push(`${el.tagName.toLowerCase()} "${(el.getAttribute("aria-label") ?? el.textContent ?? "").trim().slice(0, 30)}": ${Math.max(0, Math.round(right - left))} of ${Math.round(box.width)} px shown`);
    }
    return cut;
  });
}

/** The boxes of the parts whose places the layout gives way with, in CSS pixels. */
function boxes(page: Page, parts: Record<string, string>): Promise<Record<string, { left: number; right: number; top: number; bottom: number; width: number }>> {
  return page.evaluate((parts) => {
    const out: Record<string, { left: number; right: number; top: number; bottom: number; width: number }> = {};
    for (const [name, selector] of Object.entries(parts)) {
      const { left, right, top, bottom, width } = document.querySelector(selector)!.getBoundingClientRect();
      out[name] = { left, right, top, bottom, width };
    }
    return out;
  }, parts);
}

async function openAt(name: string, size: Size): Promise<Page> {
  const shown = screen(name);
  const page = await openScreen(get(), size.textSize ? { ...shown, at: { ...shown.at, "text-size": String(size.textSize) } } : shown, "light");
  await page.setViewportSize({ width: size.width, height: size.height });
  return page;
}

describe("reflow", () => {
  it.each(SIZES.map((size) => [size.name, size] as const))("To review at %s", async (_name, size) => {
    const page = await openAt("Leads › Activities › To review", size);
    const sidebar = page.getByRole("navigation", { name: "Sidebar" });
    await expect.poll(() => sidebar.evaluate((el) => el.getBoundingClientRect().width)).toBe(size.narrow ? 56 : 224);
    const list = page.getByRole("listbox", { name: "To review" });
    await list.getByRole("option").first().waitFor();
    const at = await boxes(page, { rows: ':has(> [role="listbox"][aria-label="To review"])', card: '[role="toolbar"][aria-label="Shelf"]' });
    if (size.narrow) expect(at.card.top, JSON.stringify(at)).toBeGreaterThanOrEqual(at.rows.bottom - 1);
    else expect(at.card.left, JSON.stringify(at)).toBeGreaterThanOrEqual(at.rows.right - 1);
    expect(await cutControls(page)).toEqual([]);
    await page.context().close();
  });

  it("opens the folded sidebar with Ctrl+B for the while, leaving the member's own choice as it was", async () => {
    const page = await openAt("Leads › Activities › To review", SIZES[1]);
    const width = () => page.getByRole("navigation", { name: "Sidebar" }).evaluate((el) => el.getBoundingClientRect().width);
    const kept = () => page.evaluate(() => localStorage.getItem("remembered:sidebar-collapsed"));
    await expect.poll(width).toBe(56);
    const before = await kept();
    await page.locator("body").press("Control+b");
    await expect.poll(width).toBe(224);
    await page.locator("body").press("Control+b");
    await expect.poll(width).toBe(56);
    expect(await kept()).toBe(before);
    // Wide again, the sidebar is as the member left it.
    await page.setViewportSize({ width: 1280, height: 820 });
    await expect.poll(width).toBe(224);
    await page.context().close();
  });

  it.each(SIZES.map((size) => [size.name, size] as const))("the issue page at %s", async (_name, size) => {
    const page = await openAt("the issue page", size);
    const at = await boxes(page, { issue: "main article", properties: "main aside[aria-label=\"The issue's properties\"]" });
    if (size.narrow) expect(at.properties.top, JSON.stringify(at)).toBeGreaterThanOrEqual(at.issue.bottom - 1);
    else expect(at.properties.left, JSON.stringify(at)).toBeGreaterThanOrEqual(at.issue.right - 1);
    const title = await boxes(page, { title: "main [role=textbox][aria-label=\"The issue's title\"]" });
    expect(title.title.width, "the title's width").toBeGreaterThan(size.width / 2);
    expect(await cutControls(page)).toEqual([]);
    await page.context().close();
  });
});

const FAULTS = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "reflow-faults.js"), "utf8");

// The window's first size at 200 %, and 1280×1024 at 400 %: 320 CSS px wide.
const ZOOMED = [
  { name: "200 %", width: 640, height: 410 },
  { name: "320 CSS px", width: 320, height: 256 },
] as const;

// The sidebar's views and the pages opened from them; the layers above them and the gates are not
// looked at here.
const WORKING = SCREENS.filter((s) => !/ gate$|dialog|picker|^the palette|^the agent panel/.test(s.name));

describe.each(ZOOMED.map((size) => [size.name, size] as const))("at %s", (_name, size) => {
  it.each(WORKING.map((s) => [s.name, s] as const))("%s keeps every text readable, scrolls only up and down and holds what axe-core asks", async (_screen, shown) => {
    const page = await openScreen(get(), shown, "light");
    await page.setViewportSize({ width: size.width, height: size.height });
    await page.addScriptTag({ content: FAULTS });
    // The layout follows the new width in the next frames, and the charts theirs once told of it: the
    // faults are read until two reads a few frames apart agree.
    await expect.poll(() => page.evaluate(() => innerWidth)).toBe(size.width);
    const read = () =>
      page.evaluate(async () => {
        for (let frame = 0; frame < 4; frame++) await new Promise((done) => requestAnimationFrame(done));
        return window.reflowFaults();
      });
    let faults = await read();
    for (let again = await read(); JSON.stringify(again) !== JSON.stringify(faults); again = await read()) faults = again;
    expect(faults, faults.join("\n")).toEqual([]);
    // Laid out again, the screen holds what axe-core asks of it as at the window's first size.
    const violations = (await axeViolations(page)).filter(failing);
    expect(violations, describeViolations(shown.name, violations).join("\n")).toEqual([]);
    await page.context().close();
  });
});
