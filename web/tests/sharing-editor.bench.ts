// Measures the page editor on a 50,000-character Markdown document in Debian's Chromium (and on one of
// 1,000 characters in a room): bound to an
// idea's room (opened over the fake relay, filled by this page as keeper) against the editor without
// a room. Prints the load (from opening the page to the text drawn) and one keystroke until its
// Markdown is handed out, and one keystroke until the frame after it beside the same keys in a plain
// text area on the page, in a copy of the document in a plain editable area and in that copy alone on
// an empty page (median and 95th percentile), in milliseconds. Run with `npx vitest run
// --config vitest.bench.config.ts tests/sharing-editor.bench.ts`; the tests never run it.
import { afterAll, beforeAll, it } from "vitest";
import type { Browser } from "playwright-core";
import type { FakeBackend } from "./fake-backend";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { bareTyping, editableTyping, floorLine, plainTyping, typedLine, typeKeys } from "./keystrokes";
import { startLab, type Lab } from "./sharing-lab/serve";

const KEYS = 60;
let browser: Browser;
let backend: FakeBackend;
let origin: string;
let lab: Lab;

beforeAll(async () => {
  lab = await startLab();
  ({ browser, backend, origin } = lab);
});
afterAll(async () => {
  await lab?.stop();
});

const percentile = (values: number[], p: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

async function measure(name: string, query: string, size = 50_000) {
  backend.reset();
  const relay = new FakeRelay();
  relayThrough(backend, relay);
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 }, extraHTTPHeaders: pageHeader("ada") });
  const page = await context.newPage();
  joinRelay(relay, "ada", page);
  const started = Date.now();
  await page.goto(`${origin}?member=u-ada&size=${size}${query}`);
  const editor = page.getByRole("textbox", { name: "Body" });
  await page.waitForFunction((least) => (document.querySelector("[data-page-editor]")?.textContent?.length ?? 0) > least, size * 0.8, { timeout: 60_000 });
  const load = Date.now() - started;
  await editor.click();
  await page.evaluate(() => {
    window.timings!.keys.length = 0;
    window.timings!.changes.length = 0;
  });
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press("x");
    await page.waitForFunction((n) => window.timings!.changes.length >= n, i + 1);
  }
  const { keys, changes } = await page.evaluate(() => window.timings!);
  const each = keys.map((at) => (changes.find((change) => change >= at) ?? at) - at);
  console.log(`${name}: load ${load} ms; a keystroke until its Markdown: median ${percentile(each, 0.5).toFixed(1)} ms, 95th percentile ${percentile(each, 0.95).toFixed(1)} ms`);
  const framed = await typeKeys(page, KEYS);
  const bare = await bareTyping(browser, page, "[data-page-editor]", KEYS);
  const editable = await editableTyping(page, "[data-page-editor]", KEYS);
  const floor = await plainTyping(page, KEYS);
  console.log(typedLine(name, framed, floor));
  console.log(floorLine(`${name}, the same document in a plain editable area`, editable));
  console.log(floorLine(`${name}, the same document alone on an empty page`, bare));
  await context.close();
}

it("loads and types into a 50,000-character document with and without a room", async () => {
  await measure("without a room", "&alone");
  await measure("in a room", "");
});

it("types into a 1,000-character document in a room", async () => {
  await measure("in a room, 1,000 characters", "", 1_000);
});
