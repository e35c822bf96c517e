// Where the keyboard's focus goes as layers open and close over one another: Tab and Shift+Tab (as
// WebKitGTK sends it, its key "Unidentified") kept to the topmost layer, the docked agent open or not;
// a dialog whose content loads takes the focus once it is shown; Escape closes the topmost layer only;
// a control that leaves hands the focus on; menu items and search fields show where the focus is.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { card, queueStatus } from "./queue.fixtures";
import { atPage, openScreen, SCREENS, THEMES, type Screen } from "./screens";
import { SKILL } from "./screens.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const screen = (name: string) => SCREENS.find((s) => s.name === name)!;

/** What holds the focus: its role or tag and name, and whether it sits inside `selector`. */
function focused(page: Page, selector = "body") {
  return page.evaluate((within) => {
    const el = document.activeElement as HTMLElement | null;
    if (!el || el === document.body) return { name: "<body>", inside: false };
    const name = `${el.getAttribute("role") ?? el.tagName.toLowerCase()} "${(el.getAttribute("aria-label") ?? el.textContent ?? "").trim().slice(0, 40)}"`;
    return { name, inside: el.closest(within) !== null };
  }, selector);
}
const focusedName = (page: Page) => focused(page).then((f) => f.name);

/**
 * Shift+Tab as WebKitGTK hands it to the page: key "Unidentified", code "Tab". A synthetic key moves
 * no focus of itself, so what the page does not take (not prevented) is done here as the window does
 * it: the focus goes to the stop before in the document, or out of the page from its first.
 */
async function webkitShiftTab(page: Page): Promise<void> {
  await page.evaluate(() => {
    const active = document.activeElement as HTMLElement | null;
    const event = new KeyboardEvent("keydown", { key: "Unidentified", code: "Tab", keyCode: 9, shiftKey: true, bubbles: true, cancelable: true });
    (active ?? document.body).dispatchEvent(event);
    if (event.defaultPrevented) return;
    const stops = [...document.querySelectorAll<HTMLElement>('a[href], button, input, select, textarea, [tabindex], [contenteditable="true"]')].filter(
      (el) => el.tabIndex >= 0 && !(el as HTMLButtonElement).disabled && el.closest("[inert]") === null && el.checkVisibility({ visibilityProperty: true }),
    );
    const at = active ? stops.indexOf(active) : -1;
    if (at > 0) stops[at - 1].focus();
    else if (at < 0 && stops.length > 0) stops[stops.length - 1].focus();
    else active?.blur();
  });
}

const LAYERS: { screen: string; layer: string; tab: boolean }[] = [
  { screen: "the add leads dialog", layer: '[role="dialog"][aria-modal="true"]', tab: true },
  { screen: "the new issue dialog", layer: '[role="dialog"][aria-modal="true"]', tab: true },
  { screen: "the new project dialog", layer: '[role="dialog"][aria-modal="true"]', tab: true },
  { screen: "the skill dialog", layer: '[role="dialog"][aria-modal="true"]', tab: true },
  // In the palette, Tab hands the question to the agent.
  { screen: "the palette", layer: '[role="dialog"][aria-modal="true"]', tab: false },
  { screen: "an idea's tag picker", layer: '[role="dialog"][aria-label="Tags"]', tab: true },
  { screen: "a draft's tag picker", layer: '[role="dialog"][aria-label="Tags"]', tab: true },
];

/** Opens the docked agent (Ctrl+J) before the screen's layer, so that it stands beside it. */
function withAgent(s: Screen): Screen {
  return {
    ...s,
    open: async (page) => {
      await page.getByRole("navigation", { name: "Where you are" }).waitFor();
      await page.keyboard.press("Control+j");
      await page.getByRole("complementary", { name: "Agent" }).getByRole("textbox").waitFor();
      await s.open(page);
    },
  };
}

describe("Tab and Shift+Tab in the topmost layer", () => {
  it.each(LAYERS.flatMap((l) => [{ ...l, agent: false }, { ...l, agent: true }]))("stay inside $screen (docked agent open: $agent), Shift+Tab as WebKitGTK sends it", async ({ screen: name, layer, tab, agent }) => {
    const s = screen(name);
    const page = await openScreen(get(), agent ? withAgent(s) : s, "light");
    await page.locator(layer).waitFor();
    // Inside the layer once its content is shown.
    await expect.poll(() => focused(page, layer).then((f) => f.inside)).toBe(true);
    const stops = await page.locator(layer).evaluate((el) => el.querySelectorAll("button:not([disabled]), input, textarea, [tabindex='0'], [contenteditable='true'], a[href]").length);
    const left: string[] = [];
    for (let press = 0; press < stops + 3; press++) {
      await webkitShiftTab(page);
      const now = await focused(page, layer);
      if (!now.inside) left.push(`Shift+Tab ${press + 1}: ${now.name}`);
    }
    if (tab) {
      for (let press = 0; press < stops + 3; press++) {
        await page.keyboard.press("Tab");
        const now = await focused(page, layer);
        if (!now.inside) left.push(`Tab ${press + 1}: ${now.name}`);
      }
    }
    expect(left).toEqual([]);
    await page.context().close();
  });

  it("take the focus from the window's body into an open modal dialog, not to the agent or a toast", async () => {
    const page = await openScreen(get(), withAgent(screen("the add leads dialog")), "light");
    const dialog = '[role="dialog"][aria-modal="true"]';
    for (const key of ["Tab", "shift"] as const) {
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      if (key === "Tab") await page.keyboard.press("Tab");
      else await webkitShiftTab(page);
      expect((await focused(page, dialog)).inside, `${key}: ${await focusedName(page)}`).toBe(true);
    }
    // Given the focus (a press), the agent is still at hand; the next Tab goes back to the dialog.
    await page.getByRole("complementary", { name: "Agent" }).getByRole("textbox").focus();
    await page.keyboard.press("Tab");
    expect((await focused(page, dialog)).inside, await focusedName(page)).toBe(true);
    await page.context().close();
  });
});

describe("a dialog whose content loads", () => {
  it("takes the focus into itself once its content is shown, and is read by its name", async () => {
    const page = await openScreen(get(), { name: "skills", at: atPage("settings", "skills"), open: (p) => p.getByRole("button", { name: "pdf", exact: true }).waitFor() }, "light");
    let release: () => void = () => {};
    const held = new Promise<void>((done) => (release = done));
    get().backend.on("skill", async () => {
      await held;
      return { skill: SKILL, text: "---\nname: pdf\n---\nFill the form.\n", files: [{ path: "SKILL.md", bytes: 40, executable: false }], folder: null };
    });
    await page.getByRole("button", { name: "pdf", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "pdf" });
    await dialog.getByRole("status", { name: "Loading pdf" }).waitFor();
    release();
    await dialog.getByLabel("SKILL.md").waitFor();
    await expect.poll(() => focused(page, '[role="dialog"]').then((f) => f.inside)).toBe(true);
    // The dialog the focus is in has a name, which a screen reader reads as the focus enters it.
    expect(await page.evaluate(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("aria-labelledby"))).toBeTruthy();
    expect(await dialog.getAttribute("aria-modal")).toBe("true");
    await page.context().close();
  });
});

describe("Escape", () => {
  it("closes only the palette over New issue, and the typed title stays", async () => {
    const page = await openScreen(get(), screen("the new issue dialog"), "light");
    const title = page.getByRole("dialog").getByRole("textbox").first();
    await title.click();
    await page.keyboard.type("Keep this title");
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox", { name: "Search" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("combobox", { name: "Search" }).count()).toBe(0);
    expect(await page.getByRole("dialog").count()).toBe(1);
    expect(await page.getByRole("dialog").textContent()).toContain("Keep this title");
    // The focus is back in the dialog, in the field it was in.
    await expect.poll(() => focused(page, '[role="dialog"]').then((f) => f.inside)).toBe(true);
    await page.context().close();
  });
});

const REVIEW_AT = {
  "remembered:screen": JSON.stringify("leads"),
  "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
  "remembered:views": JSON.stringify({ activities: "review", schedules: "queue" }),
};

describe("the focus after its control leaves", () => {
  it("goes to the opened issue's title from All issues, and to the comment field after sending a comment", async () => {
    const page = await openScreen(get(), screen("Work › All issues"), "light");
    get().backend.on("comment_on_issue", ({ body }: { body: string }) => ({ id: "cm1", issueId: "i12", parentId: null, body, createdBy: "u-ada", createdAt: Date.now(), updatedAt: Date.now(), replies: [] }));
    const row = page.getByRole("button", { name: "Write the launch post" });
    await row.focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => focusedName(page)).toBe('textbox "The issue\'s title"');
    const comment = page.getByRole("textbox", { name: "Leave a comment" });
    await comment.click();
    await page.keyboard.type("Looks good");
    await page.getByRole("button", { name: "Comment", exact: true }).focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => focusedName(page)).toBe('textbox "Leave a comment"');
    await page.context().close();
  });

  it("goes back to the opener on Escape from the Filters menu and the draft's tag picker", async () => {
    const page = await openScreen(get(), screen("Leads › Leads"), "light");
    const filter = page.getByRole("button", { name: "Filter", exact: true });
    await filter.focus();
    await page.keyboard.press("Enter");
    await page.getByRole("menu", { name: "Filters" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("menu", { name: "Filters" }).count()).toBe(0);
    await expect.poll(() => focusedName(page)).toBe('button "Filter"');
    await page.context().close();

    const draft = await openScreen(get(), screen("a draft's tag picker"), "light");
    await draft.getByRole("dialog", { name: "Tags" }).getByRole("textbox").first().focus();
    await draft.keyboard.press("Escape");
    await expect.poll(() => draft.getByRole("dialog", { name: "Tags" }).count()).toBe(0);
    await expect.poll(() => focusedName(draft)).toBe('button "Add tags"');
    await draft.context().close();
  });

  it("goes to the view's heading when the last card leaves To review", async () => {
    const { backend } = get();
    let list = [card("a")];
    serveWorking(backend, queueStatus());
    backend.on("review", () => ({ activities: list, next: null })).on("settle_activity", ({ activityId }: { activityId: string }) => {
      const taken = list.find((c) => c.activity.id === activityId);
      if (!taken) return refuse("That activity is no longer there.");
      list = [];
      return taken;
    });
    const page = await openPage(get(), REVIEW_AT);
    await page.getByRole("article", { name: "Lead A posted" }).waitFor();
    await page.getByRole("button", { name: "Settled", exact: true }).focus();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.getByRole("article").count()).toBe(0);
    await expect.poll(() => page.evaluate(() => document.activeElement?.tagName)).toBe("H1");
    expect(await page.evaluate(() => document.activeElement?.closest("main") !== null)).toBe(true);
    await page.context().close();
  });

  it("goes to the post's text each time a draft opens from its row", async () => {
    const page = await openScreen(get(), screen("Content › Drafts"), "light");
    for (let open = 1; open <= 3; open++) {
      const row = page.locator("[data-publication] button").first();
      await row.waitFor();
      await row.focus();
      await page.keyboard.press("Enter");
      await page.getByRole("textbox", { name: "The post" }).waitFor();
      await expect.poll(() => focusedName(page), { message: `open ${open}` }).toBe('textbox "The post"');
      // Back to the list by the trail.
      await page.getByRole("navigation", { name: "Where you are" }).getByRole("button", { name: "Drafts" }).click();
      await page.locator("[data-publication]").first().waitFor();
      expect(await focusedName(page), `back ${open}`).not.toBe("<body>");
    }
    await page.context().close();
  });

  it("goes to the page a palette pick opens, not back to the sidebar", async () => {
    const page = await openScreen(get(), screen("Leads › Leads"), "light");
    await page.getByRole("navigation", { name: "Sidebar" }).getByRole("button").first().focus();
    await page.keyboard.press("Control+k");
    await page.getByRole("combobox", { name: "Search" }).waitFor();
    await page.keyboard.type("Drafts");
    await page.getByRole("option", { name: /Drafts/ }).first().waitFor();
    await page.keyboard.press("Enter");
    await page.getByRole("navigation", { name: "Where you are" }).getByText("Drafts").waitFor();
    await expect.poll(() => focused(page, "main").then((f) => f.inside)).toBe(true);
    await page.context().close();
  });
});

/** The contrast of two CSS colours, as WCAG counts it. */
function contrastScript() {
  return `(() => {
    const rgb = (text) => (text.match(/[\\d.]+/g) ?? []).slice(0, 3).map(Number);
    const lum = ([r, g, b]) => [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; }).reduce((sum, v, i) => sum + v * [0.2126, 0.7152, 0.0722][i], 0);
    return (a, b) => { const [x, y] = [lum(rgb(a)), lum(rgb(b))].sort((p, q) => q - p); return (x + 0.05) / (y + 0.05); };
  })()`;
}

describe("where the focus is shows", () => {
  it.each(THEMES)("on a focused menu item, at 3:1 or more against the items beside it (%s)", async (theme) => {
    const page = await openScreen(get(), screen("Leads › Leads"), theme);
    await page.getByRole("button", { name: "Northwind, Org" }).focus();
    await page.keyboard.press("Enter");
    await page.getByRole("menu", { name: "Org" }).waitFor();
    await page.keyboard.press("ArrowDown");
    const mark = await page.evaluate((script) => {
      const contrast = eval(script) as (a: string, b: string) => number;
      const item = document.activeElement as HTMLElement;
      const style = getComputedStyle(item);
      const panel = getComputedStyle(item.closest('[role="menu"]')!).backgroundColor;
      const outline = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 ? contrast(style.outlineColor, panel) : 0;
      return { role: item.getAttribute("role"), outline, tint: contrast(style.backgroundColor, panel) };
    }, contrastScript());
    expect(mark.role).toMatch(/^menuitem/);
    expect(mark.outline, JSON.stringify(mark)).toBeGreaterThanOrEqual(3);
    await page.context().close();
  });

  it.each([
    { name: "the Filters menu's Add filter field", at: "Leads › Leads", trigger: { role: "button" as const, name: "Filter" }, field: "Add filter" },
    // The menu's button, not the sidebar's.
    { name: "the lead menu's search field", at: "Leads › Activities › Feed", trigger: 'button[aria-haspopup="menu"][aria-label$="Leads"]', field: "Search leads" },
  ])("as a ring on $name", async ({ at, trigger, field }) => {
    const page = await openScreen(get(), screen(at), "light");
    await (typeof trigger === "string" ? page.locator(trigger) : page.getByRole(trigger.role, { name: trigger.name, exact: true })).first().click();
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(field);
    const ring = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement!);
      return { outline: style.outlineStyle === "none" ? 0 : parseFloat(style.outlineWidth), shadow: style.boxShadow };
    });
    expect(ring.outline > 0 || ring.shadow !== "none", JSON.stringify(ring)).toBe(true);
    await page.context().close();
  });
});

describe("the review queue", () => {
  it("goes to its first and last rows on Home and End", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus());
    backend.on("review", () => ({ activities: [card("a"), card("b"), card("c"), card("d")], next: null }));
    const page = await openPage(get(), REVIEW_AT);
    await page.getByRole("article", { name: "Lead A posted" }).waitFor();
    await page.locator('[role="option"][data-id="a"]').focus();
    const at = () => page.evaluate(() => (document.activeElement as HTMLElement).dataset.id);
    await page.keyboard.press("End");
    await expect.poll(at).toBe("d");
    expect(await page.locator('[role="option"][aria-selected="true"]').getAttribute("data-id")).toBe("d");
    await page.keyboard.press("Home");
    await expect.poll(at).toBe("a");
    await page.context().close();
  });
});

describe("the gates", () => {
  it.each([
    { name: "the sign-in gate", title: "Sign in — Quorvel" },
    { name: "the move gate", title: "Moving your data to the cloud — Quorvel" },
  ])("name $name in the document's title", async ({ name, title }) => {
    const page = await openScreen(get(), screen(name), "light");
    await expect.poll(() => page.title()).toBe(title);
    await page.context().close();
  });
});
