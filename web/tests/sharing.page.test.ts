// Two members' pages on one skill over the fake relay: the room's keeper fills it once, typing
// reaches the other page, a reset re-sends what was typed, an outside change is put in once by the
// keeper, the keeper compacts, and the faces follow the presence list.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { accountPerPage, FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { refuse } from "./fake-backend";
import { member } from "./fixtures";
import type { Opened, Skill } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const ON_SKILLS = {
  "remembered:screen": '"settings"',
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "skills" }),
};
const item = { kind: "skill", id: "s1" } as const;
const TEXT = "---\nname: pdf\n---\nFill the form.\n";

const skill: Skill = {
  id: "s1",
  name: "pdf",
  description: "Reads and fills PDF forms.",
  license: null,
  compatibility: null,
  source: "written",
  sourceUrl: null,
  enabled: true,
  scripts: false,
  version: "1",
  bytes: 40,
  createdBy: "u-ada",
  updatedBy: "u-ada",
  createdAt: 1_700_000_000_000,
  updatedAt: 1_700_000_000_000,
};
const opened = (text = TEXT): Opened => ({ skill, text, files: [{ path: "SKILL.md", bytes: 40, executable: false }], folder: null });

const MEMBERS = [member("u-ada", "Ada Lovelace"), member("u-ben", "Ben Ito"), member("u-cy", "Cy Mora"), member("u-dee", "Dee Park"), member("u-eve", "Eve Stone"), member("u-fay", "Fay Lund")];
const USERS: Record<string, string> = { ada: "u-ada", ben: "u-ben" };

let relay: FakeRelay;
let saved = TEXT;

function serve(): void {
  const { backend } = get();
  serveWorking(backend);
  relay = new FakeRelay();
  saved = TEXT;
  relayThrough(backend, relay);
  accountPerPage(backend, USERS, MEMBERS);
  backend
    .on("org_members", MEMBERS)
    .on("presences", [])
    .on("skills", [skill])
    .on("skill", () => opened(saved));
}

async function skillOpen(name: string): Promise<Page> {
  const page = await openPage(get(), ON_SKILLS, undefined, pageHeader(name));
  joinRelay(relay, name, page);
  await page.getByRole("button", { name: "pdf" }).click();
  await page.getByRole("dialog", { name: "pdf" }).waitFor();
  // The dialog edits alone until the org's members are known; then it joins the room.
  await expect.poll(() => relay.saidBy(name, "open").length).toBe(1);
  return page;
}

const area = (page: Page) => page.getByRole("textbox", { name: "SKILL.md" });
const shows = (page: Page) => area(page).inputValue();
const sawUpdate = (name: string) => relay.saidBy(name, "update").length;

describe("a skill open on two pages", () => {
  it("is filled by the keeper alone and shows one copy on both", async () => {
    serve();
    relay.choose(item, "ben");
    const ada = await skillOpen("ada");
    await expect.poll(() => area(ada).getAttribute("readonly")).toBeNull();
    expect(await shows(ada)).toBe("");
    const ben = await skillOpen("ben");
    await expect.poll(() => shows(ada)).toBe(TEXT);
    expect(await shows(ben)).toBe(TEXT);
    expect(sawUpdate("ada")).toBe(0);
    expect(relay.saidBy("ada", "open")).toEqual([{ type: "open", item }]);
  });

  it("carries typing both ways, and keeps the caret where it was when the other page types before it", async () => {
    serve();
    const ada = await skillOpen("ada");
    const ben = await skillOpen("ben");
    await expect.poll(() => shows(ben)).toBe(TEXT);
    await area(ada).focus();
    await area(ada).evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(18, 18));
    await area(ben).focus();
    await area(ben).evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(0, 0));
    await ben.keyboard.type("# ");
    await expect.poll(() => shows(ada)).toBe(`# ${TEXT}`);
    expect(await area(ada).evaluate((el: HTMLTextAreaElement) => [el.selectionStart, el.selectionEnd])).toEqual([20, 20]);
    await ada.keyboard.type("Please ");
    await expect.poll(() => shows(ben)).toBe("# ---\nname: pdf\n---\nPlease Fill the form.\n");
    expect(await shows(ada)).toBe(await shows(ben));
  });

  it("sends what was typed while the connection was down once the room opens again", async () => {
    serve();
    const ada = await skillOpen("ada");
    const ben = await skillOpen("ben");
    await expect.poll(() => shows(ben)).toBe(TEXT);
    get().backend.on("say", refuse("The app's connection to the org has stopped."));
    await area(ada).press("Control+End");
    await area(ada).pressSequentially("!");
    await expect.poll(() => get().backend.count("say")).toBeGreaterThan(0);
    expect(await shows(ben)).toBe(TEXT);
    relayThrough(get().backend, relay);
    relay.reset("ada");
    await expect.poll(() => shows(ben)).toContain("!");
    expect(await shows(ada)).toBe(await shows(ben));
  });

  it("takes a text saved elsewhere once, on the keeper, and shows it on both", async () => {
    serve();
    relay.choose(item, "ada");
    const ada = await skillOpen("ada");
    const ben = await skillOpen("ben");
    await expect.poll(() => shows(ben)).toBe(TEXT);
    const before = { ada: sawUpdate("ada"), ben: sawUpdate("ben") };
    saved = "---\nname: pdf\n---\nThe agent's steps.\n";
    for (const page of [ada, ben]) await page.evaluate(() => window.__quorvel_event?.("monitor-changed", ["skills"]));
    await expect.poll(() => shows(ben)).toBe(saved);
    expect(await shows(ada)).toBe(saved);
    expect([sawUpdate("ada") - before.ada, sawUpdate("ben") - before.ben]).toEqual([1, 0]);
  });

  it("saves the shared text, telling the room first, without the keeper taking it back", async () => {
    serve();
    const ada = await skillOpen("ada");
    const ben = await skillOpen("ben");
    await expect.poll(() => shows(ben)).toBe(TEXT);
    get().backend.on("edit_skill", (args) => {
      saved = args.text;
      return skill;
    });
    await area(ben).press("Control+End");
    await area(ben).pressSequentially("Sign it.\n");
    await expect.poll(() => shows(ada)).toBe(`${TEXT}Sign it.\n`);
    await ben.getByRole("button", { name: "Save" }).click();
    await ben.getByRole("dialog").waitFor({ state: "detached" });
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "edit_skill").map((c) => c.args)).toEqual([{ name: "pdf", text: `${TEXT}Sign it.\n` }]);
    const updates = sawUpdate("ada");
    await ada.evaluate(() => window.__quorvel_event?.("monitor-changed", ["skills"]));
    await expect.poll(() => get().backend.count("skill")).toBeGreaterThan(2);
    expect(await shows(ada)).toBe(`${TEXT}Sign it.\n`);
    expect(sawUpdate("ada")).toBe(updates);
  });

  it("has the keeper compact the stored updates after 100 of them", async () => {
    serve();
    relay.choose(item, "ben");
    const ada = await skillOpen("ada");
    const ben = await skillOpen("ben");
    await expect.poll(() => shows(ada)).toBe(TEXT);
    await area(ada).press("Control+End");
    // Apart by more than the 50 ms batch, so each letter is an update of its own.
    await area(ada).pressSequentially("x".repeat(100), { delay: 70 });
    await expect.poll(() => relay.saidBy("ben", "compact").length).toBe(1);
    expect(relay.saidBy("ada", "compact")).toHaveLength(0);
    expect(relay.stored(item).length).toBeLessThan(10);
    expect(await shows(ben)).toBe(TEXT + "x".repeat(100));
  });
});

describe("the faces of a skill's other members", () => {
  const entry = (member: string) => ({ member, email: `${member}@example.com`, item });
  const faces = (page: Page) => page.getByRole("dialog").getByRole("group");

  it("shows three and +2 for five others, and follows the list as members leave", async () => {
    serve();
    const ada = await skillOpen("ada");
    relay.presence(["u-ada", "u-ben", "u-cy", "u-dee", "u-ben", "u-eve", "u-fay"].map(entry));
    await expect.poll(() => faces(ada).getAttribute("aria-label")).toBe("Ben Ito, Cy Mora, Dee Park and 2 more have it open");
    await expect.poll(() => faces(ada).getByRole("img").count()).toBe(3);
    await expect.poll(() => faces(ada).getByText("+2").count()).toBe(1);
    relay.presence([entry("u-ada"), entry("u-cy"), { ...entry("u-gone") }]);
    await expect.poll(() => faces(ada).getAttribute("aria-label")).toBe("Cy Mora and someone have it open");
    relay.presence([entry("u-ada")]);
    await expect.poll(() => faces(ada).count()).toBe(0);
  });
});
