// Measures Leads › Analytics: its figures' first render and its charts' (from choosing it in the
// sidebar to its figures drawn, then to its last chart drawn), the median of a few rounds in fresh pages, and the size of every chunk it loads beyond the
// first screen, as built and compressed the way the application carries them (Brotli). Run with
// `npx vitest run --config vitest.bench.config.ts tests/analytics.bench.ts`; the tests do not run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { median, report, scriptsLoaded, timesToDrawn } from "./first-render";
import { day, moved, sampleAnalytics, week } from "./analytics.fixtures";
import type { Analytics } from "../src/ipc/generated";

const ROUNDS = 5;

/** A full answer: 30 days, 26 weeks and a move between every two stages. */
function fullAnalytics(): Analytics {
  const sample = sampleAnalytics();
  const stages = ["new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold", "abandoned"] as const;
  return {
    ...sample,
    days: Array.from({ length: 30 }, (_, i) => day(`2026-03-${String(i + 1).padStart(2, "0")}`, { collected: 20 + (i % 7), proposed: 12, commented: 4, engaged: 3, skipped: 2, scheduled: 1, toReview: 2 })),
    leads: { ...sample.leads, weeks: Array.from({ length: 26 }, (_, i) => week(`2025-${String(9 + Math.floor(i / 5)).padStart(2, "0")}-0${1 + (i % 5)}`, 10 + i, i % 3)) },
    stageMoves: stages.flatMap((from, i) => stages.filter((_, j) => j !== i).map((to, j) => moved(from, to, 1 + ((i + j) % 4)))),
  };
}

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

it("renders Leads › Analytics and sizes its chunks", async () => {
  const renders: number[] = [];
  const figures: number[] = [];
  const chunks = new Set<string>();
  const h = get();
  for (let round = 0; round < ROUNDS; round++) {
    h.backend.reset();
    serveWorking(h.backend);
    h.backend.on("analytics", fullAnalytics());
    const page = await openPage(h);
    const screens = page.getByRole("navigation", { name: "Screens" });
    await screens.getByRole("button", { name: "Analytics" }).waitFor();
    const loaded = scriptsLoaded(page);
    // From the press in the sidebar to its figures drawn, and to the last of its charts drawn.
    const [shown, took] = await timesToDrawn(page, { selector: "nav[aria-label=Screens] button", text: "Analytics" }, [
      ["[data-tile]"],
      ["Leads by tier", "Leads who responded", "Your leads from your list", "Leads added and removed", "Your leads' stages", "Activities collected a day"].map((label) => `figure[aria-label^="${label}"] svg path`),
    ]);
    figures.push(shown);
    renders.push(took);
    for (const name of loaded) chunks.add(name);
    await page.context().close();
  }
  console.log(`Analytics' figures drawn: median ${median(figures).toFixed(0)} ms (${figures.map((f) => f.toFixed(0)).join(", ")})`);
  report("Analytics", renders, chunks, "Analytics' chunks");
});
