// Measures shared editing in Debian's Chromium: 1,000 characters typed into a skill's text on one
// page until the other page shows them all, against the same typing on a page without a room
// (until its own text area shows them). Prints milliseconds, the median of a few rounds. Run with
// `npx vitest run --config vitest.bench.config.ts tests/sharing.bench.ts`; the tests never run it.
import { afterAll, beforeAll, it } from "vitest";
import type { Page } from "playwright-core";
import { harness, openPage, serveWorking, type Harness } from "./browser";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { member, signedIn } from "./fixtures";
import type { Skill } from "../src/ipc/generated";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const TYPED = "abcdefghij".repeat(100);
const TEXT = "---\nname: pdf\n---\n";
const ON_SKILLS = {
  "remembered:screen": '"settings"',
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "skills" }),
};
const skill: Skill = {
  id: "s1", name: "pdf", description: "Reads PDF forms.", license: null, compatibility: null, source: "written", sourceUrl: null,
  enabled: true, scripts: false, version: "1", bytes: 10, createdBy: "u-ada", updatedBy: "u-ada", createdAt: 1, updatedAt: 1,
};

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let h: Harness;
beforeAll(async () => {
  h = await harness();
});
afterAll(async () => {
  await h.browser.close();
  await h.backend.stop();
});

function serve(relay: FakeRelay | null): void {
  h.backend.reset();
  serveWorking(h.backend);
  h.backend
    .on("account", (_, headers) => {
      const standing = signedIn();
      return { ...standing, user: { ...standing.user, id: headers["x-page"] === "ben" ? "u-ben" : "u-ada" } };
    })
    .on("org_members", relay ? [member("u-ada", "u-ada"), member("u-ben", "u-ben")] : [])
    .on("presences", [])
    .on("skills", [skill])
    .on("skill", { skill, text: TEXT, files: [], folder: null });
  if (relay) relayThrough(h.backend, relay);
}

async function open(name: string, relay: FakeRelay | null): Promise<Page> {
  const page = await openPage(h, ON_SKILLS, undefined, pageHeader(name));
  if (relay) joinRelay(relay, name, page);
  await page.getByRole("button", { name: "pdf" }).click();
  await page.getByRole("textbox", { name: "SKILL.md" }).waitFor();
  return page;
}

/** Types into `from` and answers the milliseconds until `to` shows every character. */
async function typed(from: Page, to: Page): Promise<number> {
  const area = from.getByRole("textbox", { name: "SKILL.md" });
  await area.press("Control+End");
  const started = Date.now();
  const shown = to
    .waitForFunction((expected) => document.querySelector<HTMLTextAreaElement>("textarea[aria-label='SKILL.md']")?.value.endsWith(expected), TYPED, { polling: "raf", timeout: 120_000 })
    .then(() => Date.now() - started);
  await area.pressSequentially(TYPED, { timeout: 120_000 });
  return shown;
}

it("types 1,000 characters until the other page shows them", async () => {
  const shared: number[] = [];
  const alone: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    const relay = new FakeRelay();
    serve(relay);
    const ada = await open("ada", relay);
    const ben = await open("ben", relay);
    await ben.getByRole("textbox", { name: "SKILL.md" }).and(ben.locator(":not([readonly])")).waitFor();
    await ada.waitForFunction(() => document.querySelector<HTMLTextAreaElement>("textarea[aria-label='SKILL.md']")?.value.length);
    shared.push(await typed(ada, ben));
    await h.closeAll();

    serve(null);
    const solo = await open("ada", null);
    alone.push(await typed(solo, solo));
    await h.closeAll();
  }
  console.log(`1,000 characters typed until the other page shows them: median ${median(shared).toFixed(0)} ms (${shared.map((m) => m.toFixed(0)).join(", ")})`);
  console.log(`the same typing without a room, until its own page shows them: median ${median(alone).toFixed(0)} ms (${alone.map((m) => m.toFixed(0)).join(", ")})`);
});
