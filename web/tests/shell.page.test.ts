import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleOrg, sampleStatus, sampleUser } from "./fixtures";
import type { Status } from "../src/api/status";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const org = sampleOrg();
const working = (status?: Status) => serveWorking(get().backend, status);

describe("the page shell", () => {
  it("shows the sidebar's counts and the trail, and reopens where the window was", async () => {
    working({ ...sampleStatus(), leads: 42, toReview: { ...sampleStatus().toReview, total: 250 }, failed: 3, queued: 5 });
    const page = await openPage(get());
    const screens = page.getByRole("navigation", { name: "Screens" });
    await screens.waitFor();
    await expect.poll(() => screens.getByRole("button", { name: /^Leads/ }).textContent()).toBe("Leads42 monitored");
    expect(await screens.getByRole("button", { name: /^Activities/ }).textContent()).toBe("Activities99+ to review");
    expect(await screens.getByRole("button", { name: /^Schedules/ }).textContent()).toBe("Schedules3 failed");

    await screens.getByRole("button", { name: /^Schedules/ }).click();
    const trail = page.getByRole("navigation", { name: "Where you are" });
    await expect.poll(() => trail.textContent()).toBe("LeadsSchedulesQueue");
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: /^Failed/ }).click();
    await expect.poll(() => trail.textContent()).toBe("LeadsSchedulesFailed");

    await screens.getByRole("button", { name: /^Refs/ }).click();
    await expect.poll(() => trail.textContent()).toBe("ContentRefs");
    await screens.getByRole("button", { name: "Leads" }).first().click();
    await screens.getByRole("button", { name: /^Content/ }).click();
    await expect.poll(() => trail.textContent()).toBe("ContentIdeas");
    await screens.getByRole("button", { name: /^Refs/ }).click();

    await page.reload();
    await expect.poll(() => page.getByRole("navigation", { name: "Where you are" }).textContent()).toBe("ContentRefs");
  });

  it("collapses the sidebar with Ctrl-B, dots counts that ask for attention and keeps it collapsed", async () => {
    working({ ...sampleStatus(), failed: 0, queued: 5 });
    const page = await openPage(get());
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
    await page.keyboard.press("Control+b");
    const screens = page.getByRole("navigation", { name: "Screens" });
    await screens.getByRole("button", { name: "Schedules · 5" }).waitFor();
    expect(await screens.getByRole("button", { name: "Schedules · 5" }).locator("[data-dot]").count()).toBe(0);
    expect(await screens.getByRole("button", { name: "Activities · 12" }).locator("[data-dot]").count()).toBe(1);
    await page.reload();
    await page.getByRole("button", { name: "Expand the sidebar" }).waitFor();
    await page.getByRole("button", { name: "Expand the sidebar" }).click();
    await page.getByRole("button", { name: "Collapse the sidebar" }).waitFor();
  });

  it("applies a stored theme and text size, and ignores foreign values", async () => {
    working();
    const dark = await openPage(get(), { theme: "dark", "text-size": "30" });
    await dark.getByRole("navigation", { name: "Screens" }).waitFor();
    expect(await dark.evaluate(() => document.documentElement.dataset.theme)).toBe("dark");
    expect(await dark.evaluate(() => document.documentElement.style.getPropertyValue("--text-scale"))).toBe("1");
    const large = await openPage(get(), { theme: "purple", "text-size": "21", "remembered:screen": "\"garden\"" });
    await large.getByRole("navigation", { name: "Screens" }).waitFor();
    expect(await large.evaluate(() => document.documentElement.style.getPropertyValue("--text-scale"))).toBe("1.5");
    expect(await large.getByRole("navigation", { name: "Where you are" }).textContent()).toBe("LeadsLeads");
  });

  it("offers a ready update and installs it through the back end", async () => {
    working({ ...sampleStatus(), update: { state: "ready", version: "2.18.0" } });
    get().backend.on("install_update", null);
    const page = await openPage(get());
    await page.getByRole("button", { name: "Update to 2.18.0" }).click();
    await expect.poll(() => get().backend.count("install_update")).toBe(1);
    await page.getByRole("button", { name: "Updating…" }).waitFor();
  });
});

describe("the organisation switcher and show requests", () => {
  it("joins an org from the sidebar's dialog, which closes on success", async () => {
    working();
    get().backend.on("join_org", { user: sampleUser(), orgs: [org], org: org.id });
    const page = await openPage(get());
    await page.getByRole("button", { name: "Org" }).click();
    await page.getByRole("menuitem", { name: "Join or create an org" }).click();
    const dialog = page.getByRole("dialog", { name: "Join or create an org" });
    await dialog.getByText("Join one with the code an admin sent you, or start your own.").waitFor();
    await dialog.getByLabel("Name of your new org").waitFor();
    await dialog.getByLabel("Invitation code").fill(" 4821");
    await dialog.getByRole("button", { name: "Join" }).click();
    await expect.poll(() => dialog.count()).toBe(0);
    await expect.poll(() => get().backend.calls.find((c) => c.command === "join_org")?.args).toEqual({ code: "4821" });
  });

  it("opens the page of an item another part of the page asks to show, and ignores foreign requests", async () => {
    working();
    const page = await openPage(get());
    const trail = page.getByRole("navigation", { name: "Where you are" });
    await trail.waitFor();
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "issue", id: "i1", page: "all" } })));
    await expect.poll(() => trail.textContent()).toBe("WorkAll issues");
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "idea", id: "", page: "ideas" } })));
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await trail.textContent()).toBe("WorkAll issues");
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "publication", id: "p1", page: "drafts" } })));
    await expect.poll(() => trail.textContent()).toBe("ContentDrafts");
  });
});

describe("quoting to the agent", () => {
  it("offers a selection inside a quote source to the agent, but not one inside a text field", async () => {
    working();
    get().backend.on("sessions", []);
    const page = await openPage(get(), { "remembered:screen": "\"settings\"" });
    await page.getByRole("heading", { name: "Account" }).waitFor();
    const help = await page.getByText("Your Quorvel account, which your org knows you by.").boundingBox();
    if (!help) throw new Error("the help line is not shown");
    await page.mouse.move(help.x + 2, help.y + help.height / 2);
    await page.mouse.down();
    await page.mouse.move(help.x + help.width - 2, help.y + help.height / 2, { steps: 5 });
    await page.mouse.up();
    const toolbar = page.getByRole("toolbar", { name: "The selection" });
    await toolbar.waitFor();
    await toolbar.getByRole("button", { name: "Quote to the agent" }).click();
    await page.getByRole("complementary", { name: "Agent" }).waitFor();
    expect(await toolbar.count()).toBe(0);
    expect(await page.evaluate(() => document.getSelection()?.isCollapsed)).toBe(true);

    const name = await page.getByLabel("Your name").boundingBox();
    if (!name) throw new Error("the name field is not shown");
    await page.mouse.move(name.x + 4, name.y + name.height / 2);
    await page.mouse.down();
    await page.mouse.move(name.x + name.width - 4, name.y + name.height / 2, { steps: 5 });
    await page.mouse.up();
    expect(await page.evaluate(() => (document.activeElement as HTMLInputElement).selectionEnd)).toBeGreaterThan(0);
    expect(await toolbar.count()).toBe(0);
  });
});

describe("account settings", () => {
  const sessions = [
    { id: "s-laptop", device: "Quorvel laptop", createdAt: 1_700_000_000_000, usedAt: Date.now() - 3_600_000, current: false },
    { id: "s-here", device: "Quorvel desk", createdAt: 1_700_000_000_000, usedAt: Date.now(), current: true },
  ];

  async function accountPage() {
    working();
    get().backend.on("sessions", sessions);
    const page = await openPage(get(), { "remembered:screen": "\"settings\"" });
    await page.getByRole("heading", { name: "Account" }).waitFor();
    return page;
  }

  it("lists this device first without a sign-out, and brings back a row whose sign-out is refused", async () => {
    const page = await accountPage();
    const rows = page.locator("[data-session]");
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.nth(0).getAttribute("data-session")).toBe("s-here");
    expect(await rows.nth(0).getByText("This device").count()).toBe(1);
    expect(await rows.nth(0).getByRole("button", { name: "Sign out" }).count()).toBe(0);
    get().backend.on("end_session", refuse("That device is already signed out."));
    await rows.nth(1).getByRole("button", { name: "Sign out" }).click();
    await page.getByText("That device is already signed out.").waitFor();
    await expect.poll(() => rows.count()).toBe(2);
    await expect.poll(() => get().backend.calls.find((c) => c.command === "end_session")?.args).toEqual({ id: "s-laptop" });
  });

  it("saves a changed name trimmed, and sends nothing for the same name or spaces", async () => {
    get().backend.on("update_account", { ...sampleUser(), name: "Ada King" });
    const page = await accountPage();
    const name = page.getByLabel("Your name");
    await name.fill("Ada Lovelace");
    await name.press("Enter");
    await name.fill("   ");
    await name.press("Enter");
    expect(await name.inputValue()).toBe("Ada Lovelace");
    await name.fill("  Ada King ");
    await name.press("Enter");
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "update_account").map((c) => c.args)).toEqual([{ change: { name: "Ada King" } }]);
  });

  it("enables a password change at twelve characters and keeps what was typed on a refusal", async () => {
    const page = await accountPage();
    await page.getByRole("button", { name: "Change password" }).click();
    const dialog = page.getByRole("dialog", { name: "Change password" });
    await dialog.getByLabel("Current password").fill("old-secret");
    await dialog.getByLabel("New password").fill("b".repeat(11));
    const submit = dialog.getByRole("button", { name: "Change password" });
    expect(await submit.isDisabled()).toBe(true);
    await dialog.getByLabel("New password").fill("b".repeat(12));
    get().backend.on("change_password", refuse("Your current password is not right."));
    await submit.click();
    await page.getByText("Your current password is not right.").waitFor();
    expect(await dialog.getByLabel("New password").inputValue()).toBe("b".repeat(12));
    get().backend.on("change_password", null);
    await submit.click();
    await page.getByText("Password changed. Your other devices were signed out.").waitFor();
    expect(await dialog.count()).toBe(0);
  });

  it("changes nothing when the picture chooser is cancelled", async () => {
    get().backend.on("pick_picture", null);
    const page = await accountPage();
    await page.getByRole("button", { name: "Change your picture" }).click();
    await expect.poll(() => get().backend.count("pick_picture")).toBe(1);
    await notify(page, ["settings"]);
    expect(await page.locator("[data-toast]").count()).toBe(0);
  });
});
