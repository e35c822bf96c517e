import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { DIST, notify, openPage, serveWorking, sharedHarness, UNTIMED } from "./browser";
import { refuse } from "./fake-backend";
import { moved, signedIn } from "./fixtures";
import type { Standing } from "../src/ipc/generated";
import type { MoveReport } from "../src/api/move";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

async function toast(page: Page): Promise<string> {
  const alert = page.locator("[data-toast=error]").last();
  await alert.waitFor();
  return (await alert.textContent()) ?? "";
}

describe("opening", () => {
  it("draws the opening frame in the stored theme and text size before the page's script has run", async () => {
    const context = await get().browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(() => {
      localStorage.setItem("theme", "dark");
      localStorage.setItem("text-size", "16");
    });
    // The page's scripts are never answered, so nothing but index.html itself draws.
    await context.route("**/assets/*.js", () => undefined);
    const page = await context.newPage();
    page.setDefaultTimeout(UNTIMED);
    await page.goto(get().origin, { waitUntil: "commit" });
    await page.getByRole("status", { name: "Loading your account" }).waitFor();
    expect(await page.getByText("Opening your account.").isVisible()).toBe(true);
    expect(await page.evaluate(() => [document.documentElement.dataset.theme, document.documentElement.style.getPropertyValue("--text-scale")])).toEqual(["dark", String(16 / 14)]);
    await expect.poll(() => get().backend.calls).toEqual([]);
  });

  // Frames are held until the test lets them go: the page's script must wait for the opening frame's
  // first frame, yet start without one where the page is hidden and draws none.
  it.each([
    { when: "its first frame has been drawn", hidden: false, then: "frames" },
    { when: "it is hidden from the start", hidden: true, then: "nothing" },
    { when: "it is hidden before a frame is drawn", hidden: false, then: "hide" },
  ] as const)("starts the page's script once $when", async ({ hidden, then }) => {
    serveWorking(get().backend);
    get().backend.on("account", { state: "signed-out" }).on("sessions", []);
    const context = await get().browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript((startHidden: boolean) => {
      const held: FrameRequestCallback[] = [];
      let state: DocumentVisibilityState = startHidden ? "hidden" : "visible";
      Object.defineProperty(document, "visibilityState", { get: () => state });
      window.requestAnimationFrame = (callback) => held.push(callback);
      const w = window as unknown as Record<string, () => void>;
      w.__let_frames_go = () => {
        while (held.length > 0) held.splice(0).forEach((callback) => callback(performance.now()));
      };
      w.__hide = () => {
        state = "hidden";
        document.dispatchEvent(new Event("visibilitychange"));
      };
    }, hidden);
    const page = await context.newPage();
    page.setDefaultTimeout(UNTIMED);
    await page.goto(get().origin, { waitUntil: "load" });
    if (then !== "nothing") {
      expect(await page.evaluate(() => typeof window.__quorvel_event)).toBe("undefined");
      expect(await page.getByText("Opening your account.").isVisible()).toBe(true);
      await page.evaluate((name) => (window as unknown as Record<string, () => void>)[name]!(), then === "frames" ? "__let_frames_go" : "__hide");
    }
    await page.getByRole("button", { name: "Sign in", exact: true }).waitFor();
    await context.close();
  });

  it("loads no script but the first screen's own until a screen that needs one opens", async () => {
    const named = [...new Set([...readFileSync(join(DIST, "index.html"), "utf8").matchAll(/"\.\/(assets\/[^"]+\.js)"/g)].map((m) => m[1]))].sort();
    serveWorking(get().backend);
    get().backend.on("account", { state: "signed-out" }).on("sessions", []);
    const context = await get().browser.newContext({ viewport: { width: 1280, height: 800 } });
    const scripts = new Set<string>();
    context.on("request", (request) => {
      const path = new URL(request.url()).pathname.replace(/^\//, "");
      if (path.endsWith(".js")) scripts.add(path);
    });
    const page = await context.newPage();
    page.setDefaultTimeout(UNTIMED);
    await page.goto(get().origin);
    await page.getByRole("button", { name: "Sign in", exact: true }).waitFor();
    expect(named.length).toBeGreaterThan(0);
    expect([...scripts].sort()).toEqual(named);

    // Settings › Account is a chunk of its own: it loads when it is opened, and shows the account.
    get().backend.on("account", signedIn());
    await page.evaluate(() => localStorage.setItem("remembered:screen", '"settings"'));
    await page.reload();
    await page.getByText("Your Quorvel account, which your org knows you by.").waitFor();
    expect([...scripts].some((path) => /\/AccountPage-[^/]+\.js$/.test(path))).toBe(true);
  });
});

describe("signing in", () => {
  it("keeps what was typed when the server refuses, and moves on when it accepts", async () => {
    let account: Standing = { state: "signed-out" };
    serveWorking(get().backend);
    get().backend.on("account", () => account).on("backup", moved());
    get().backend.on("sign_in", refuse("That e-mail and password don't match an account."));
    const page = await openPage(get());
    const button = page.getByRole("button", { name: "Sign in", exact: true });
    expect(await button.isDisabled()).toBe(true);
    await page.getByLabel("Email").fill("   ");
    await page.getByLabel("Password", { exact: true }).fill("pw");
    expect(await button.isDisabled()).toBe(true);
    await page.getByLabel("Email").fill("ada@example.com");
    await button.click();
    expect(await toast(page)).toContain("That e-mail and password don't match an account.");
    expect(await page.getByLabel("Email").inputValue()).toBe("ada@example.com");
    expect(await button.isEnabled()).toBe(true);
    await expect.poll(() => get().backend.calls.find((c) => c.command === "sign_in")?.args).toEqual({ email: "ada@example.com", password: "pw" });

    get().backend.on("sign_in", signedIn(true));
    await button.click();
    account = signedIn(true);
    await notify(page, ["members", "settings"]);
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
  });

  it("checks the invitation code, reports a refused code and accepts an invitation as admin", async () => {
    let account: Standing = { state: "signed-out" };
    serveWorking(get().backend);
    get().backend.on("account", () => account).on("backup", moved());
    const page = await openPage(get());
    await page.getByRole("button", { name: "Have an invitation code? Create an account" }).click();
    const code = page.getByLabel("Invitation code");
    const go = page.getByRole("button", { name: "Continue" });
    for (const typed of ["1234", "1234a"]) {
      await code.fill(typed);
      expect(await go.isDisabled(), typed).toBe(true);
    }
    await code.fill("123456");
    expect(await code.inputValue()).toBe("12345"); // the field holds at most five characters
    await code.fill(" 4821");
    expect(await go.isDisabled()).toBe(true);
    await code.fill("48213");
    expect(await go.isEnabled()).toBe(true);

    get().backend.on("look_up_invitation", refuse("That code has expired. Ask for a new one."));
    await go.click();
    expect(await toast(page)).toContain("That code has expired. Ask for a new one.");
    expect(await code.inputValue()).toBe("48213");
    expect(await go.isEnabled()).toBe(true);

    get().backend.on("look_up_invitation", { email: "new@example.com", org: { id: "o-north", name: "Northwind" }, role: "admin", hasAccount: false });
    await go.click();
    await page.getByText("You're invited to join Northwind as admin.").waitFor();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "look_up_invitation").at(-1)?.args).toEqual({ code: "48213" });
    expect(await page.getByLabel("Email").inputValue()).toBe("new@example.com");
    expect(await page.getByLabel("Email").isDisabled()).toBe(true);
    await page.getByText("At least 12 characters.").waitFor();
    const create = page.getByRole("button", { name: "Create account" });
    const password = page.getByLabel("Password", { exact: true });
    await password.fill("a".repeat(11));
    expect(await create.isDisabled()).toBe(true);
    await password.fill("a".repeat(12));
    expect(await create.isEnabled()).toBe(true);

    get().backend.on("accept_invitation", signedIn(false));
    await create.click();
    await expect.poll(() => get().backend.count("accept_invitation")).toBe(1);
    account = signedIn(false);
    await notify(page, ["members"]);
    await page.getByRole("heading", { name: "Name your org" }).waitFor();
    await page.getByText("Signed in as ada@example.com").waitFor();

    get().backend.on("create_org", signedIn(true));
    await page.getByLabel("Org name").fill("Northwind");
    await page.getByRole("button", { name: "Create" }).click();
    await expect.poll(() => get().backend.calls.find((c) => c.command === "create_org")?.args).toEqual({ name: "Northwind" });
    account = signedIn(true);
    await notify(page, ["everything"]);
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
  });

  it("reads an invitation for an existing account without an org as a plain sign-in", async () => {
    get().backend.on("account", { state: "signed-out" });
    get().backend.on("look_up_invitation", { email: "ada@example.com", org: null, role: null, hasAccount: true });
    const page = await openPage(get());
    await page.getByRole("button", { name: "Have an invitation code? Create an account" }).click();
    await page.getByLabel("Invitation code").fill("11111");
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByText("You already have an account: sign in to it.").waitFor();
    await page.getByLabel("Password", { exact: true }).fill("x");
    expect(await page.getByRole("button", { name: "Sign in", exact: true }).isEnabled()).toBe(true);
    expect(await page.getByText("At least 12 characters.").count()).toBe(0);
    await page.getByRole("button", { name: "Use another code" }).click();
    expect(await page.getByLabel("Invitation code").inputValue()).toBe("");
  });
});

// Painted in software, a blur under a form is drawn again at each key that fills or empties a field
// over it, which made such a key many times slower than a plain text area's.
describe("the gates' look", () => {
  it("draws nothing blurred on the sign-in, invitation code and org gates", async () => {
    let account: Standing = { state: "signed-out" };
    serveWorking(get().backend);
    get().backend.on("account", () => account);
    const page = await openPage(get());
    const blurred = () =>
      page.evaluate(() =>
        [...document.querySelectorAll("*")].flatMap((element) => {
          const style = getComputedStyle(element);
          // Each shadow's lengths are x, y, blur and spread; its colour is taken out first.
          const shadows = style.boxShadow === "none" ? [] : style.boxShadow.replace(/rgba?\([^)]*\)/g, "").split(",");
          const blurs = shadows.filter((shadow) => parseFloat(shadow.trim().split(/\s+/)[2] ?? "0") > 0);
          const filters = [style.filter, style.backdropFilter].filter((filter) => filter && filter !== "none");
          return blurs.length > 0 || filters.length > 0 ? [`${element.tagName.toLowerCase()}.${element.getAttribute("class") ?? ""}: ${style.boxShadow} ${filters.join(" ")}`] : [];
        }),
      );
    await page.getByLabel("Email").waitFor();
    expect(await blurred(), "signing in").toEqual([]);
    await page.getByRole("button", { name: "Have an invitation code? Create an account" }).click();
    await page.getByLabel("Invitation code").waitFor();
    expect(await blurred(), "the invitation code").toEqual([]);
    account = signedIn(false);
    await notify(page, ["members"]);
    await page.getByLabel("Org name").waitFor();
    expect(await blurred(), "naming the org").toEqual([]);
  });
});

describe("the move to the cloud", () => {
  it("starts the move once, shows each state in its words, and opens the window when done", async () => {
    let move: MoveReport = { needed: true, status: { state: "needed" }, tables: [] };
    serveWorking(get().backend);
    get().backend.on("backup", () => move).on("back_up", null);
    const page = await openPage(get());
    await page.getByRole("heading", { name: "Moving your data to the cloud" }).waitFor();
    await page.getByText("Quorvel now keeps your work in the cloud, with your org. What is on this computer is copied there once; nothing here is changed or deleted.").waitFor();
    const line = page.locator("[data-move-status]");
    expect(await line.textContent()).toBe("Starting.");
    await expect.poll(() => get().backend.count("back_up")).toBe(1);

    move = { needed: true, status: { state: "waiting", on: ["run", "chat"] }, tables: [] };
    await notify(page, ["everything"]);
    await expect
      .poll(() => line.textContent())
      .toBe("Waiting for the run collecting your leads' activity and Claude finishing an answer in a chat to finish first.");

    move = {
      needed: true,
      status: { state: "sending", table: "activities", sent: 1500, total: 12000 },
      tables: [{ table: "leads", total: 4, sent: 4, merged: 2, skipped: [{ id: "l1", reason: "Not a LinkedIn profile" }, { id: "l2", reason: "Twice" }] }],
    };
    await notify(page, ["everything"]);
    await expect.poll(() => line.textContent()).toBe("Sending activities · 1,500 of 12,000");
    const bar = page.getByRole("progressbar", { name: "Sending activities" });
    expect(await bar.getAttribute("aria-valuenow")).toBe("1500");
    expect(await bar.getAttribute("aria-valuemax")).toBe("12000");
    await page.getByText("Leads: 2 · Not a LinkedIn profile").waitFor();

    move = { needed: true, status: { state: "sending", table: "refs", sent: 0, total: 0 }, tables: [] };
    await notify(page, []);
    const emptyBar = page.getByRole("progressbar", { name: "Sending refs" });
    await expect.poll(() => emptyBar.evaluate((el) => (el.firstElementChild as HTMLElement).style.width)).toBe("100%");

    get().backend.on("back_up", refuse("Quorvel couldn't make the safety copy: the disk is full"));
    move = { needed: true, status: { state: "failed", reason: "The server refused the import: it is too large" }, tables: [] };
    await notify(page, ["everything"]);
    const callout = page.getByRole("alert").filter({ hasText: "The backup stopped" });
    await callout.waitFor();
    expect(await callout.textContent()).toContain("The server refused the import: it is too large");
    expect(await page.locator("[data-toast]").count()).toBe(0);
    await page.getByRole("button", { name: "Try again" }).click();
    expect(await toast(page)).toContain("Quorvel couldn't make the safety copy");
    await expect.poll(() => get().backend.count("back_up")).toBe(2);

    move = { needed: true, status: { state: "done" }, tables: [] };
    await notify(page, ["everything"]);
    await expect.poll(() => line.textContent()).toBe("Done. Opening Quorvel.");
    move = moved();
    await notify(page, ["everything"]);
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
    await expect.poll(() => get().backend.count("back_up")).toBe(2);
  });
});
