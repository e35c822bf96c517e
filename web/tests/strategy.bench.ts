// Measures the strategy editor with every section of the org's strategy full (each list at its
// maximum) in Debian's Chromium, in the room of an admin who keeps it over the fake relay: the load
// (from opening the page to the last field drawn), then one keystroke in the one-liner until the
// frame after it has been laid out (the edit in its field: the difference written into the shared
// map and the page drawn again come after that frame) beside the same keys in a plain text area,
// median and 95th percentile, in milliseconds (with TRACE=1 or PROFILE=1, where the page's time went
// while the keys were typed).
// Run with `npx vitest run --config vitest.bench.config.ts tests/strategy.bench.ts`; the tests never
// run it.
import { afterAll, beforeAll, it } from "vitest";
import type { Strategy } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { plainTyping, typedLine, typeKeys } from "./keystrokes";
import { watched } from "./tracing";
import { draftOf, MEMBERS, published } from "./strategy.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach: () => undefined, afterEach: async () => undefined });
const KEYS = 60;

const words = (what: string, n: number) => Array.from({ length: n }, (_, i) => `${what} ${i + 1}`);
const text = (what: string, i: number) => `${what} ${i + 1}: a sentence long enough to look like one a member wrote`;

function full(): Strategy {
  const pillars = Array.from({ length: 5 }, (_, i) => ({ id: `p${i}`, name: text("Pillar", i), about: text("About", i), audienceIds: ["a0"], goal: "trust" as const, share: 20, topics: words("topic", 5), formats: ["text" as const, "image" as const] }));
  return {
    positioning: {
      oneLiner: "Payroll for small firms, done in minutes",
      category: "Payroll software",
      alternatives: Array.from({ length: 8 }, (_, i) => ({ name: text("Alternative", i), why: text("Why", i) })),
      differentiators: Array.from({ length: 6 }, (_, i) => ({ attribute: text("Only us", i), value: text("Gives", i) })),
    },
    audiences: Array.from({ length: 4 }, (_, i) => ({ id: `a${i}`, name: text("Audience", i), roles: words("role", 4), goals: words("goal", 4), pains: words("pain", 4), objections: words("objection", 4), primary: i === 0 })),
    messaging: {
      valueProposition: text("Value", 0),
      messages: Array.from({ length: 5 }, (_, i) => ({ text: text("Message", i), proof: Array.from({ length: 5 }, (_, j) => ({ claim: text("Claim", j), evidence: text("Shown by", j), source: "https://example.com/proof", asOf: "2026-11" })) })),
    },
    pillars,
    voice: {
      traits: Array.from({ length: 4 }, (_, i) => ({ is: text("Is", i), isNot: text("Is not", i), example: text("Example", i) })),
      tone: { serious: 1, formal: -1, respectful: 2, matterOfFact: 0 },
      situations: Array.from({ length: 6 }, (_, i) => ({ when: text("When", i), how: text("How", i) })),
    },
    style: {
      languages: Array.from({ length: 5 }, (_, i) => ({ code: `l${i}`, notes: text("Notes", i) })),
      prefer: Array.from({ length: 30 }, (_, i) => ({ term: `term ${i + 1}`, insteadOf: words(`old ${i + 1}`, 2) })),
      avoid: words("never", 20),
      emoji: "sparing",
      hashtags: 3,
      ownHashtags: words("tag", 5),
      links: "first-comment",
      mentions: true,
      length: { comment: 600, post: 2000 },
      spelling: "uk",
      formatting: text("Layout", 0),
    },
    examples: Array.from({ length: 10 }, (_, i) => ({ refId: null, text: text("Post", i), verdict: i % 2 ? ("bad" as const) : ("good" as const), pillarId: "p0", why: text("Because", i) })),
    goals: Array.from({ length: 5 }, (_, i) => ({ what: text("Goal", i), measure: text("Measure", i) })),
    channels: Array.from({ length: 10 }, (_, i) => ({ channel: `channel-${i}`, cadence: "weekly", notes: text("How", i) })),
    designSystem: [],
  };
}

it("types into the one-liner of a strategy with every section full", async () => {
  const { backend } = get();
  serveWorking(backend);
  const relay = new FakeRelay();
  relayThrough(backend, relay);
  const strategy = full();
  backend
    .on("org_members", MEMBERS)
    .on("presences", [])
    .on("strategy", published(strategy))
    .on("strategy_draft", null)
    .on("save_strategy_draft", (args) => draftOf(args.strategy, "v3"));
  const started = Date.now();
  const page = await openPage(get(), { "remembered:screen": '"content"', "remembered:pages": JSON.stringify({ leads: "leads", content: "strategy", work: "mine", settings: "account" }) }, { width: 1280, height: 900 }, pageHeader("ada"));
  joinRelay(relay, "ada", page);
  page.setDefaultTimeout(120_000);
  await page.getByRole("textbox", { name: "How", exact: true }).nth(9).waitFor();
  await page.waitForFunction(() => document.querySelectorAll("[data-page-editor]").length > 250);
  await page.waitForFunction(() => !document.querySelector("[aria-label='Loading the editor']"));
  const load = Date.now() - started;
  const fields = await page.evaluate(() => document.querySelectorAll("[data-page-editor]").length);
  // The room is caught up once this page, its keeper, has said its first update.
  const field = page.getByRole("textbox", { name: "One-liner", exact: true });
  await field.click();
  await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "One-liner");
  await page.keyboard.press("End");
  const typed = await watched(page, "the one-liner", () => typeKeys(page, KEYS));
  const floor = await plainTyping(page, KEYS);
  const shown = await field.innerText();
  if (!shown.endsWith("x".repeat(KEYS))) throw new Error(`the one-liner reads ${shown}`);
  const heap = await page.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0);
  console.log(
    `${typedLine(`every section full (${fields} text fields)`, typed, floor)}; load ${load} ms; heap ${(heap / 1e6).toFixed(1)} MB; said ${relay.saidBy("ada", "update").length} updates`,
  );
});
