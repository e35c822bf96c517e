// Two members on one idea's page over the fake relay: the keeper fills the body once, typing reaches
// the other page, and the saved record shows on both without the idea being read again.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Idea } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { accountPerPage, FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { member } from "./fixtures";
import { AT, AT_IDEAS, group, idea } from "./ideas.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const MEMBERS = [member("u-ada", "Ada Lovelace", "admin"), member("u-ben", "Ben Ito")];
const USERS: Record<string, string> = { ada: "u-ada", ben: "u-ben" };
const item = { kind: "idea", id: "i1" } as const;

let relay: FakeRelay;
let saved: Idea;

function serve(): void {
  const { backend } = get();
  serveWorking(backend);
  relay = new FakeRelay();
  saved = idea("i1", "g1", "Hiring plan", { updatedAt: AT });
  relayThrough(backend, relay);
  accountPerPage(backend, USERS, MEMBERS);
  backend
    .on("org_members", MEMBERS)
    .on("presences", [])
    .on("idea_groups", [group("g1", "New", 0, 1)])
    .on("content_tags", [])
    .on("ideas", () => ({ ideas: [saved], next: null }))
    .on("idea", () => saved)
    .on("idea_comments", { comments: [], next: null })
    .on("issues", { issues: [], next: null })
    .on("update_idea", ({ change }) => {
      saved = { ...saved, body: change.body ?? saved.body, updatedAt: Date.UTC(2026, 0, 2, 9, 30) };
      return saved;
    });
}

async function ideaOpen(name: string): Promise<Page> {
  const page = await openPage(get(), AT_IDEAS, undefined, pageHeader(name));
  joinRelay(relay, name, page);
  await page.getByRole("button", { name: "Hiring plan", exact: true }).click();
  await expect.poll(() => relay.saidBy(name, "open").length).toBe(1);
  return page;
}

type Held = { editor: { state: { doc: { textContent: string } } } };
const body = (page: Page) => page.getByRole("textbox", { name: "The idea" });
const shows = (page: Page) => body(page).evaluate((el) => (el as unknown as Held).editor.state.doc.textContent);

describe("an idea open on two pages", () => {
  it("is filled once by the keeper, carries typing across, and shows the saved record on both without reading it again", async () => {
    serve();
    relay.choose(item, "ada");
    const ada = await ideaOpen("ada");
    const ben = await ideaOpen("ben");
    await expect.poll(() => shows(ben)).toBe("Hiring plan");
    expect(await shows(ada)).toBe("Hiring plan");

    await body(ben).click();
    await ben.keyboard.press("End");
    await expect.poll(() => body(ben).evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await ben.keyboard.type(" for 2026");
    await expect.poll(() => shows(ada)).toBe("Hiring plan for 2026");
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "update_idea").map((c) => (c.args.change as { body: string }).body)).toContain("Hiring plan for 2026");

    const reads = get().backend.count("idea");
    const edited = (page: Page) => page.locator('[data-property="Edited"]').innerText();
    await expect.poll(() => edited(ada)).toContain("2026");
    expect(await edited(ben)).toContain("2026");
    await expect.poll(() => get().backend.count("idea")).toBe(reads);
  });
});
