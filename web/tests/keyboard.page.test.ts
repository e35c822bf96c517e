// The keyboard through three busy screens: every Tab stop is shown, inside the window, in reading
// order, and drawn with a ring it has only while it holds the focus; Escape gives the focus back.
// Tab keeps to an open dialog or popover, an action that takes its control away leaves the focus
// where the work goes on, and a skip link and F6 lead past the sidebar.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { card, queueStatus } from "./queue.fixtures";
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

describe("a text field", () => {
  it.each([
    { name: "the palette", field: "Search" },
    { name: "the agent panel, empty", field: "Message the Quorvel agent" },
  ])("draws a ring while it holds the focus, in $name", async ({ name, field }) => {
    const page = await openScreen(get(), screen(name), "light");
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(field);
    expect(await page.evaluate(() => getComputedStyle(document.activeElement!).outlineStyle)).not.toBe("none");
    await page.context().close();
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
    // The page the dialog made inert is as it was.
    expect(await page.evaluate(() => document.querySelectorAll("[inert]").length)).toBe(0);
  });
});

/** What holds the focus: its role or tag, its name, and whether it sits inside `selector`. */
function focusedIn(page: Page, selector: string) {
  return page.evaluate((within) => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return { name: "<body>", inside: false };
    const name = `${el.getAttribute("role") ?? el.tagName.toLowerCase()} "${(el.getAttribute("aria-label") ?? el.textContent ?? "").trim().slice(0, 40)}"`;
    return { name, inside: el.closest(within) !== null };
  }, selector);
}

describe("an open dialog or popover", () => {
  const HELD = [
    { screen: "the add leads dialog", layer: '[role="dialog"][aria-modal="true"]', modal: true, keys: ["Tab", "Shift+Tab"] },
    { screen: "the new issue dialog", layer: '[role="dialog"][aria-modal="true"]', modal: true, keys: ["Tab", "Shift+Tab"] },
    { screen: "the skill dialog", layer: '[role="dialog"][aria-modal="true"]', modal: true, keys: ["Tab", "Shift+Tab"] },
    // In the palette, Tab hands the question to the agent.
    { screen: "the palette", layer: '[role="dialog"][aria-modal="true"]', modal: true, keys: ["Shift+Tab"] },
    { screen: "an idea's tag picker", layer: '[role="dialog"][aria-label="Tags"]', modal: false, keys: ["Tab", "Shift+Tab"] },
  ];
  it.each(HELD)("keeps Tab and Shift+Tab inside $screen, round and round", async ({ screen: name, layer, modal, keys }) => {
    const page = await openScreen(get(), screen(name), "light");
    const stops = await page.locator(layer).evaluate((el) => el.querySelectorAll("button:not([disabled]), input, textarea, [tabindex='0'], [contenteditable='true'], a[href]").length);
    for (const key of keys) {
      const left: string[] = [];
      const seen: string[] = [];
      // Past the layer's last stop and round again: every press lands inside it.
      for (let press = 0; press < stops + 3; press++) {
        await page.keyboard.press(key);
        const focused = await focusedIn(page, layer);
        seen.push(focused.name);
        if (!focused.inside) left.push(`${key} ${press + 1}: ${focused.name}`);
      }
      expect(left, `${name}: ${seen.join(", ")}`).toEqual([]);
    }
    if (modal) {
      // Behind a modal dialog, the sidebar and the view neither take the focus nor reach a screen
      // reader; the toasts, drawn over it, are still heard.
      expect(await page.evaluate(() => ['nav[aria-label="Sidebar"]', "main", "[data-toasts]"].map((at) => document.querySelector(at)?.closest("[inert]") !== null))).toEqual([true, true, false]);
    }
    await page.context().close();
  });
});

const REVIEW_AT = {
  "remembered:screen": JSON.stringify("leads"),
  "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
  "remembered:views": JSON.stringify({ activities: "review", schedules: "queue" }),
};

describe("the focus after an action", () => {
  it.each([
    { button: "Settled", command: "settle_activity" as const },
    { button: "Snooze until tomorrow", command: "snooze_activity" as const },
    { button: "Archive", command: "archive_activity" as const },
  ])("goes to the next card's row when $button takes a card out of To review", async ({ button, command }) => {
    const { backend } = get();
    let list = [card("a"), card("b"), card("c")];
    serveWorking(backend, queueStatus());
    backend
      .on("review", () => ({ activities: list, next: null }))
      .on(command, ({ activityId }: { activityId: string }) => {
        const taken = list.find((c) => c.activity.id === activityId);
        if (!taken) return refuse("That activity is no longer there.");
        list = list.filter((c) => c !== taken);
        return taken;
      });
    const page = await openPage(get(), REVIEW_AT);
    await page.getByRole("article", { name: "Lead A posted" }).waitFor();
    await page.getByRole("button", { name: button, exact: true }).focus();
    await page.keyboard.press("Enter");
    await page.getByRole("article", { name: "Lead B posted" }).waitFor();
    await expect.poll(() => page.evaluate(() => (document.activeElement as HTMLElement).dataset.id ?? document.activeElement?.tagName)).toBe("b");
    expect(await page.evaluate(() => document.activeElement?.getAttribute("role"))).toBe("option");
    await page.context().close();
  });

  it("stays on Schedule while it sends, and after", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus());
    let release: () => void = () => {};
    const held = new Promise<void>((done) => (release = done));
    backend.on("review", () => ({ activities: [card("a")], next: null })).on("schedule_engagement", async () => {
      await held;
      return card("a");
    });
    const page = await openPage(get(), REVIEW_AT);
    // Held by its element: while busy, its spinner is part of its name.
    const schedule = (await page.getByRole("button", { name: "Schedule", exact: true }).elementHandle())!;
    const holdsFocus = () => schedule.evaluate((el) => el === document.activeElement);
    await schedule.focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => schedule.getAttribute("aria-busy")).toBe("true");
    expect(await schedule.getAttribute("aria-disabled")).toBe("true");
    expect(await holdsFocus()).toBe(true);
    // A press while it sends sends nothing more.
    await page.keyboard.press("Enter");
    release();
    await expect.poll(() => schedule.getAttribute("aria-busy")).toBe(null);
    expect(await holdsFocus()).toBe(true);
    await expect.poll(() => backend.count("schedule_engagement")).toBe(1);
    await page.context().close();
  });

  it("goes to the post's text when a draft opens from its row", async () => {
    const page = await openScreen(get(), screen("Content › Drafts"), "light");
    const row = page.locator("[data-publication] button").first();
    await row.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("textbox", { name: "The post" }).waitFor();
    await expect.poll(() => focusedIn(page, "main").then((f) => f.name)).toBe('textbox "The post"');
    await page.context().close();
  });
});

describe("the way past the sidebar", () => {
  /** Tabs from the window's start until the focus is inside the view, or `most`. */
  async function tabsIntoView(page: Page, most = 80): Promise<number> {
    for (let tabs = 1; tabs <= most; tabs++) {
      await page.keyboard.press("Tab");
      if ((await focusedIn(page, "main")).inside) return tabs;
    }
    return most;
  }

  it("is a skip link shown as the first stop, which leads to the view's first control", async () => {
    const page = await openScreen(get(), screen("Leads › Activities › To review"), "light");
    await page.locator("body").focus();
    await page.keyboard.press("Tab");
    const skip = page.getByRole("link", { name: "Skip to the main content" });
    expect(await skip.evaluate((el) => el === document.activeElement)).toBe(true);
    const box = await skip.boundingBox();
    expect(box && box.width > 20 && box.height > 10 && box.x >= 0 && box.y >= 0, JSON.stringify(box)).toBe(true);
    await page.keyboard.press("Enter");
    expect((await focusedIn(page, "main")).inside).toBe(true);
    // Once it has let the focus go, the link is out of sight again.
    // (after the page's transitions, which the tests shorten but still run to the next frame)
    await expect.poll(() => skip.evaluate((el) => el.getBoundingClientRect().width)).toBeLessThanOrEqual(1);
    await skip.focus();
    const walked = await tabsIntoView(page);
    console.log(`Tabs from the first stop to the view's first control: ${walked - 1} past the sidebar without the link, Enter on it with the link`);
    expect(walked).toBeGreaterThan(10);
    await page.context().close();
  });

  it("is F6 and Shift+F6 from one landmark to the next, round the window", async () => {
    const page = await openScreen(get(), screen("Leads › Activities › To review"), "light");
    await page.locator("body").focus();
    const landmark = () =>
      page.evaluate(() => {
        const el = document.activeElement;
        const mark = el?.closest('nav[aria-label="Sidebar"], main, footer, aside');
        return mark ? (mark.getAttribute("aria-label") ?? mark.tagName.toLowerCase()) : "none";
      });
    const seen: string[] = [];
    for (let press = 0; press < 4; press++) {
      await page.keyboard.press("F6");
      seen.push(await landmark());
    }
    expect(seen).toEqual(["Sidebar", "main", "footer", "Sidebar"]);
    await page.keyboard.press("Shift+F6");
    expect(await landmark()).toBe("footer");
    await page.keyboard.press("Shift+F6");
    expect(await landmark()).toBe("main");
    await page.context().close();
  });
});
