// Shared editing in the page editor, on a page of its own: two members' pages on one idea over the
// fake relay, their carets, and a skill's room opened on top of the idea's.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import type { FakeBackend } from "./fake-backend";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { startLab, type Lab } from "./sharing-lab/serve";
import { tintOf } from "../src/lib/people";
import { UNTIMED } from "./browser";
import { shades } from "./shots";

const idea = { kind: "idea", id: "i1" } as const;
let browser: Browser;
let backend: FakeBackend;
let origin: string;
let lab: Lab;
let relay: FakeRelay;

beforeAll(async () => {
  lab = await startLab();
  ({ browser, backend, origin } = lab);
});
afterAll(async () => {
  await lab?.stop();
});
beforeEach(() => {
  backend.reset();
  relay = new FakeRelay();
  relayThrough(backend, relay);
});
afterEach(async () => {
  for (const context of browser.contexts()) await context.close();
});

async function open(name: string, member: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 }, extraHTTPHeaders: pageHeader(name) });
  const page = await context.newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  joinRelay(relay, name, page);
  await page.goto(`${origin}?member=${member}`);
  await expect.poll(() => body(page).getAttribute("contenteditable")).toBe("true");
  return page;
}

const body = (page: Page) => page.getByRole("textbox", { name: "Body" });
const value = (page: Page) => page.getByRole("status", { name: "Body value" }).textContent();
const caret = (page: Page) => page.locator(".shared-caret");

describe("an idea's body on two pages", () => {
  it("is filled once and carries typing both ways", async () => {
    const ada = await open("ada", "u-ada");
    const ben = await open("ben", "u-ben");
    await expect.poll(() => body(ben).textContent()).toBe("The saved body");
    await body(ben).click();
    await ben.keyboard.press("Control+End");
    await ben.keyboard.type(", and more");
    await expect.poll(() => value(ada)).toBe("The saved body, and more");
    await body(ada).click();
    await ada.keyboard.type("!");
    await expect.poll(() => value(ben)).toBe("The saved body, and more!");
    expect(await value(ada)).toBe("The saved body, and more!");
  });

  it("shows the other member's caret in their colour until the presence list drops them", async () => {
    const ada = await open("ada", "u-ada");
    const ben = await open("ben", "u-ben");
    await expect.poll(() => body(ben).textContent()).toBe("The saved body");
    await body(ben).click();
    await expect.poll(() => caret(ada).count()).toBe(1);
    expect(await caret(ada).evaluate((el) => getComputedStyle(el).borderInlineStartColor)).toBe(rgb(tintOf("u-ben")));
    expect(await caret(ada).textContent()).toBe("Ben");
    // The label stands above the line, outside its block: it is drawn whole, in the member's colour.
    await ada.evaluate(() => document.querySelector(".shared-caret-label")!.getAnimations().forEach((shown) => shown.pause()));
    const label = await shades(ada, await ada.locator(".shared-caret-label").screenshot(), tintOf("u-ben"));
    expect(label.near).toBeGreaterThan(0.5);
    const here = (member: string) => ({ member, email: `${member}@example.com`, item: idea });
    relay.presence([here("u-ada"), here("u-ben")]);
    await relay.settled();
    expect(await caret(ada).count()).toBe(1);
    relay.presence([here("u-ada")]);
    await expect.poll(() => caret(ada).count()).toBe(0);
  });

  it("goes quiet while a skill's room is open on top, and sends what changed once it closes", async () => {
    const ada = await open("ada", "u-ada");
    const ben = await open("ben", "u-ben");
    await expect.poll(() => body(ben).textContent()).toBe("The saved body");
    await ada.getByRole("button", { name: "Open the skill" }).click();
    const skillText = ada.getByRole("textbox", { name: "SKILL.md" });
    await expect.poll(() => skillText.inputValue()).toBe("skill text");
    await body(ada).click();
    await ada.keyboard.press("Control+End");
    await ada.keyboard.type(" typed under the dialog");
    await skillText.press("Control+End");
    await skillText.pressSequentially("!");
    // The skill's update went out after the body's typing, so the body's would have gone too.
    await expect.poll(() => relay.saidBy("ada", "update").length).toBe(2);
    expect(await value(ben)).not.toContain("typed under the dialog");
    await ada.getByRole("button", { name: "Close the skill" }).click();
    await expect.poll(() => value(ben)).toBe("The saved body typed under the dialog");
    expect(relay.saidBy("ada", "open").map((said) => said.type === "open" && said.item.kind)).toEqual(["idea", "skill", "idea"]);
  });
});

function rgb(hex: string): string {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}
