// The keyboard through three busy screens: every Tab stop is shown, inside the window, in reading
// order, and drawn with a ring it has only while it holds the focus; Escape gives the focus back.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { sharedHarness } from "./browser";
import { openScreen, SCREENS, THEMES } from "./screens";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const screen = (name: string) => SCREENS.find((s) => s.name === name)!;

type Stop = { name: string; shown: boolean; inside: boolean; ring: string; inert: boolean; after: boolean };

/** What the focused element is and shows; it is marked, so that the next stop reads its resting look. */
function readStop(page: Page): Promise<Stop | null> {
  return page.evaluate(() => {
    const focused = document.activeElement as HTMLElement | null;
    if (!focused || focused === document.body) return null;
    const look = (el: Element) => {
      const style = getComputedStyle(el);
      const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0 ? `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}` : "";
      return [outline, style.boxShadow === "none" ? "" : style.boxShadow].join("|");
    };
    const previous = document.querySelector<HTMLElement>("[data-tab-stop]");
    const after = !previous || previous === focused || (previous.compareDocumentPosition(focused) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
    previous?.removeAttribute("data-tab-stop");
    focused.setAttribute("data-tab-stop", "");
    // The part of it the window shows: its box cut by the window and every ancestor that clips.
    const box = focused.getBoundingClientRect();
    let [left, top, right, bottom] = [Math.max(0, box.left), Math.max(0, box.top), Math.min(innerWidth, box.right), Math.min(innerHeight, box.bottom)];
    for (let up = focused.parentElement; up; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowX === "visible" && style.overflowY === "visible") continue;
      const clip = up.getBoundingClientRect();
      [left, top, right, bottom] = [Math.max(left, clip.left), Math.max(top, clip.top), Math.min(right, clip.right), Math.min(bottom, clip.bottom)];
    }
    const name = `${focused.tagName.toLowerCase()} "${(focused.getAttribute("aria-label") ?? focused.textContent ?? "").trim().slice(0, 40)}"`;
    return {
      name,
      shown: focused.checkVisibility({ opacityProperty: true, visibilityProperty: true }) && box.width > 0 && box.height > 0,
      inside: right - left >= 1 && bottom - top >= 1,
      ring: look(focused),
      inert: focused.closest("[inert], [aria-hidden='true']") !== null,
      after,
    };
  });
}

/** The resting look of the stop before, now that the focus has moved on from it. */
function restingLook(page: Page): Promise<string | null> {
  return page.evaluate(() => {
    const previous = document.querySelector("[data-tab-stop]");
    if (!previous || previous === document.activeElement) return null;
    const style = getComputedStyle(previous);
    const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0 ? `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}` : "";
    return [outline, style.boxShadow === "none" ? "" : style.boxShadow].join("|");
  });
}

/** Tabs from the window's start until the focus comes round again, and tells what is wrong at each stop. */
async function walk(page: Page, most = 120): Promise<{ stops: number; faults: string[] }> {
  const faults: string[] = [];
  const seen = new Set<string>();
  let last: Stop | null = null;
  let wrapped = false;
  let stops = 0;
  for (; stops < most; stops++) {
    await page.keyboard.press("Tab");
    const resting = await restingLook(page);
    if (last && resting !== null && resting === last.ring) faults.push(`${last.name}: its ring is its resting look (${resting || "none"})`);
    const stop = await readStop(page);
    if (!stop) break;
    if (seen.has(stop.name) && stops > 0 && !stop.after) break;
    if (!stop.after) {
      if (wrapped) faults.push(`${stop.name}: out of reading order`);
      wrapped = true;
    }
    seen.add(stop.name);
    if (!stop.shown) faults.push(`${stop.name}: hidden while it holds the focus`);
    if (!stop.inside) faults.push(`${stop.name}: outside the window`);
    if (stop.inert) faults.push(`${stop.name}: inert or hidden from screen readers, yet focused`);
    if (stop.ring === "|") faults.push(`${stop.name}: no ring`);
    last = stop;
  }
  return { stops, faults };
}

describe("the Tab order", () => {
  it.each(["Leads › Activities › To review", "the draft editor", "the pull request's review"])("of %s shows every stop with its ring, in both themes", async (name) => {
    for (const theme of THEMES) {
      const page = await openScreen(get(), screen(name), theme);
      await page.locator("body").focus();
      const { stops, faults } = await walk(page);
      console.log(`${name} (${theme}): ${stops} stops`);
      expect(stops, `${name} (${theme})`).toBeGreaterThan(5);
      expect(faults, `${name} (${theme})`).toEqual([]);
      await page.context().close();
    }
  });
});

describe("Escape", () => {
  it("closes a menu, a picker and a dialog and gives the focus back to what opened it", async () => {
    const page = await openScreen(get(), screen("Leads › Leads"), "light");
    const focusedName = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");

    const org = page.getByRole("button", { name: "Northwind, Org" });
    await org.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("menu", { name: "Org" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("menu").count()).toBe(0);
    expect(await focusedName()).toBe("Northwind, Org");

    const owner = page.getByRole("button", { name: "Owned by Grace Hopper: give to…" });
    await owner.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("searchbox", { name: "Give to…" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("searchbox").count()).toBe(0);
    await expect.poll(focusedName).toBe("Owned by Grace Hopper: give to…");

    const add = page.getByRole("button", { name: "Add leads" });
    await add.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("dialog", { name: "Add leads" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("dialog").count()).toBe(0);
    expect(await focusedName()).toBe("Add leads");
  });
});
