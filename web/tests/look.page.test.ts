// How the window's frame holds up where space runs short: the trail beside a long title, tooltips and
// menus near the window's edges, the sidebar taller than the window, and the view's rounded corners.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { northwind, northwindX } from "./drafts.fixtures";
import { screenshot, shades } from "./shots";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const AT_DRAFTS = {
  "remembered:screen": JSON.stringify("content"),
  "remembered:pages": JSON.stringify({ leads: "leads", content: "drafts", work: "mine", settings: "account" }),
};

function serveDrafts() {
  serveWorking(get().backend);
  get()
    .backend.on("channels", [northwind, northwindX])
    .on("content_tags", [])
    .on("publications", { publications: [], next: null });
}

/** The part of an element the window shows: its box cut by the window and by every ancestor that clips. */
function shownPart(element: Locator) {
  return element.evaluate((node) => {
    const box = node.getBoundingClientRect();
    let [left, top, right, bottom] = [Math.max(0, box.left), Math.max(0, box.top), Math.min(innerWidth, box.right), Math.min(innerHeight, box.bottom)];
    for (let up = node.parentElement; up; up = up.parentElement) {
      const style = getComputedStyle(up);
      if (style.overflowX === "visible" && style.overflowY === "visible") continue;
      const clip = up.getBoundingClientRect();
      [left, top, right, bottom] = [Math.max(left, clip.left), Math.max(top, clip.top), Math.min(right, clip.right), Math.min(bottom, clip.bottom)];
    }
    return { width: box.width, height: box.height, shownWidth: Math.max(0, right - left), shownHeight: Math.max(0, bottom - top) };
  });
}

async function expectWhollyShown(element: Locator) {
  const part = await shownPart(element);
  expect(part.width).toBeGreaterThan(0);
  expect(part.shownWidth).toBeCloseTo(part.width, 0);
  expect(part.shownHeight).toBeCloseTo(part.height, 0);
}

/** Each name of the trail with whether it shows whole. */
const trailNames = (page: Page) =>
  page.getByRole("navigation", { name: "Where you are" }).evaluate((nav) =>
    [...nav.querySelectorAll("bdi")].map((name) => {
      // The text's own extent against the box that cuts it, to the fraction of a pixel that an ellipsis needs.
      const text = document.createRange();
      text.selectNodeContents(name);
      const box = (name.closest("button") ?? name).getBoundingClientRect();
      return { name: name.textContent ?? "", whole: box.width > 0 && text.getBoundingClientRect().width <= box.width + 0.01 };
    }),
  );

describe("the trail", () => {
  it("cuts a long draft title first and keeps the section and page names whole", async () => {
    serveDrafts();
    for (const width of [1280, 1600]) {
      const page = await openPage(get(), AT_DRAFTS, { width, height: 800 });
      await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).click();
      const post = page.getByRole("textbox", { name: "The post" });
      await post.click();
      await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("The post");
      const title = "Hiring is a team sport, and the people who make it one are the ones who never stop asking who else should be in the room with them";
      await page.keyboard.type(title);
      await expect.poll(async () => (await trailNames(page)).at(-1)?.name).toContain("Hiring is a team sport");
      expect(await screenshot(page, `look-trail-${width}`)).toBeNull();
      const names = await trailNames(page);
      expect(names.slice(0, -1).map((n) => n.name)).toEqual(["Content", "Drafts"]);
      expect(names.slice(0, -1).every((n) => n.whole), JSON.stringify(names)).toBe(true);
      expect(names.at(-1)?.whole).toBe(false);
    }
  });
});

describe("tooltips and menus", () => {
  it("keeps the Preview hint inside the window under the window's top edge", async () => {
    serveDrafts();
    const page = await openPage(get(), AT_DRAFTS);
    await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).click();
    await page.getByRole("textbox", { name: "The post" }).waitFor();
    await page.getByRole("button", { name: "Preview", exact: true }).hover();
    const tip = page.getByRole("tooltip", { name: /Preview/ });
    await tip.waitFor();
    expect(await tip.innerText()).toContain("As each of its platforms would show it");
    expect(await screenshot(page, "look-preview-hint")).toBeNull();
    await expectWhollyShown(tip);
    // It still says what it names.
    expect(await page.getByRole("button", { name: "Preview", exact: true }).getAttribute("aria-describedby")).toBe(await tip.getAttribute("id"));
  });

  it("keeps a tooltip at the window's right edge and a menu at its bottom inside it", async () => {
    serveWorking(get().backend);
    const page = await openPage(get(), {}, { width: 1280, height: 800 });
    // The org switcher sits at the bottom of the sidebar: its menu cannot open downwards.
    await page.getByRole("button", { name: "Org" }).click();
    const menu = page.getByRole("menu", { name: "Org" });
    await menu.waitFor();
    expect(await screenshot(page, "look-org-menu")).toBeNull();
    await expectWhollyShown(menu);
    // Nothing scrolled to make room for it: the top of the sidebar is where it was.
    await expectWhollyShown(page.getByRole("button", { name: "Collapse the sidebar" }));
    expect(await page.evaluate(() => [document.documentElement.scrollTop, document.body.scrollTop, document.querySelector("nav[aria-label=Sidebar]")!.scrollTop])).toEqual([0, 0, 0]);
    await page.keyboard.press("Escape");
    await expect.poll(() => menu.count()).toBe(0);

    // The Agent button in the window's bottom right corner: its tooltip cannot be centred over it.
    await page.locator("footer").getByRole("button", { name: "Agent" }).hover();
    const tip = page.getByRole("tooltip", { name: /Ask Quorvel/ });
    await tip.waitFor();
    await expectWhollyShown(tip);
  });
});

describe("the view's frame", () => {
  it("keeps its corners round over what it holds without clipping to them", async () => {
    serveDrafts();
    const page = await openPage(get(), AT_DRAFTS);
    const frame = page.locator("div.view-frame:has(header nav[aria-label='Where you are'])");
    await frame.waitFor();
    // A rounded clip makes the engine draw all the frame holds through a mask: it clips square.
    expect(await frame.evaluate((el) => [getComputedStyle(el).overflow, getComputedStyle(el).borderRadius])).toEqual(["hidden", "0px"]);
    // What the view holds, coloured to its edges, stays inside the rounding at every corner.
    await page.addStyleTag({ content: ".view-scroll { position: relative } .view-scroll::after { content: ''; position: absolute; inset: 0; background: #ff0000 }" });
    const { x, y, width, height } = (await frame.boundingBox())!;
    const near = async (left: number, top: number, colour: string) => (await shades(page, await page.screenshot({ clip: { x: left, y: top, width: 3, height: 3 } }), colour)).near;
    for (const [left, inward] of [
      [x, 1],
      [x + width - 3, -1],
    ] as const) {
      expect(await near(left, y + height - 3, "#f5f6f8"), `the corner at ${left}`).toBe(1);
      expect(await near(left + inward * 12, y + height - 15, "#ff0000"), `inside the corner at ${left}`).toBe(1);
    }
    expect(await near(x, y, "#f5f6f8")).toBe(1);
    expect(await near(x + width - 3, y, "#f5f6f8")).toBe(1);
  });
  it("draws its corners over what it holds in two strips as tall as its rounding, not in layers as large as the view", async () => {
    serveDrafts();
    const page = await openPage(get(), AT_DRAFTS);
    const frame = page.locator("div.view-frame:has(header nav[aria-label='Where you are'])");
    await frame.waitFor();
    // What is drawn over a scrolled view is composited again on every frame it scrolls: in the
    // window's software compositing, a layer the size of the view cost as much as the list's painting.
    const drawn = await frame.evaluate((el) => {
      const radius = parseFloat(getComputedStyle(el).getPropertyValue("--frame-radius")) * parseFloat(getComputedStyle(document.documentElement).fontSize);
      const box = el.getBoundingClientRect();
      const strip = (pseudo: string) => {
        const style = getComputedStyle(el, pseudo);
        return { height: parseFloat(style.height), width: parseFloat(style.width), top: style.top, bottom: style.bottom };
      };
      return { radius, width: box.width, before: strip("::before"), after: strip("::after") };
    });
    expect(drawn.radius).toBeGreaterThan(4);
    for (const strip of [drawn.before, drawn.after]) {
      expect(strip.height).toBeCloseTo(drawn.radius, 1);
      expect(strip.width).toBeCloseTo(drawn.width, 0);
    }
    expect(drawn.before.top).toBe("0px");
    expect(drawn.after.bottom).toBe("0px");
  });
});

describe("the sidebar", () => {
  const settingsAt = (page: string) => ({
    "remembered:screen": JSON.stringify("settings"),
    "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: page }),
  });

  it("brings the chosen entry into view when the window reopens too short for all of it", async () => {
    serveWorking(get().backend);
    const page = await openPage(get(), settingsAt("app"), { width: 1280, height: 820 });
    const screens = page.getByRole("navigation", { name: "Screens" });
    const chosen = screens.locator('[aria-current="page"]');
    await expect.poll(() => chosen.textContent()).toBe("App");
    expect(await screenshot(page, "look-sidebar-820")).toBeNull();
    // The list is taller than its place, or the test proves nothing.
    expect(await screens.evaluate((nav) => nav.scrollHeight > nav.clientHeight)).toBe(true);
    await expect.poll(async () => (await shownPart(chosen)).shownHeight).toBeGreaterThan(0);
    await expectWhollyShown(chosen);
  });
});

describe("where the focus is", () => {
  it("rings the draft's text fields while they hold the focus, as the other fields do", async () => {
    serveDrafts();
    const page = await openPage(get(), AT_DRAFTS);
    await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).click();
    const frameOf = (label: string) => page.getByRole("textbox", { name: label, exact: true }).locator("xpath=ancestor::div[contains(@class, 'ring-1')][1]");
    const ring = (label: string) => frameOf(label).evaluate((frame) => getComputedStyle(frame).boxShadow);
    await page.getByRole("textbox", { name: "The post" }).waitFor();
    // A new draft's post takes the focus once its editor is made: a blur before that left it focused
    // while its resting ring was read.
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("The post");
    for (const label of ["The post", "First comment"]) {
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      const resting = await ring(label);
      await page.getByRole("textbox", { name: label, exact: true }).click();
      await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(label);
      await expect.poll(() => ring(label), { message: label }).not.toBe(resting);
    }
  });
});
