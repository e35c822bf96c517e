// Measures Leads › Analytics: its first render (from choosing it in the sidebar to its last chart
// drawn), the median of a few rounds in fresh pages, and the size of every chunk it loads beyond the
// first screen, as built and compressed the way the application carries them (Brotli). Run with
// `npx vitest run --config vitest.bench.config.ts tests/analytics.bench.ts`; the tests do not run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { DIST, openPage, serveWorking, sharedHarness } from "./browser";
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

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

it("renders Leads › Analytics and sizes its chunks", async () => {
  const renders: number[] = [];
  const chunks = new Set<string>();
  const h = get();
  for (let round = 0; round < ROUNDS; round++) {
    h.backend.reset();
    serveWorking(h.backend);
    h.backend.on("analytics", fullAnalytics());
    const page = await openPage(h);
    const screens = page.getByRole("navigation", { name: "Screens" });
    await screens.getByRole("button", { name: "Analytics" }).waitFor();
    const loaded: string[] = [];
    page.on("request", (request) => {
      const name = new URL(request.url()).pathname.split("/").pop() ?? "";
      if (name.endsWith(".js")) loaded.push(name);
    });
    // Timed inside the page, from the press to the last of its charts drawn.
    const took = await page.evaluate(async (labels) => {
      const drawn = () => labels.every((label) => document.querySelector(`figure[aria-label^="${label}"] svg path`));
      const button = [...document.querySelectorAll("nav[aria-label=Screens] button")].find((b) => b.textContent === "Analytics");
      if (!(button instanceof HTMLElement)) throw new Error("no Analytics button");
      const start = performance.now();
      const done = new Promise<void>((resolve) => {
        const seen = new MutationObserver(() => {
          if (!drawn()) return;
          seen.disconnect();
          resolve();
        });
        seen.observe(document.body, { childList: true, subtree: true, attributes: true });
      });
      button.click();
      await done;
      return performance.now() - start;
    }, ["Leads by tier", "Leads who responded", "Your leads from your list", "Leads added and removed", "Your leads' stages", "Activities collected a day"]);
    renders.push(took);
    for (const name of loaded) chunks.add(name);
    await page.context().close();
  }
  console.log(`first render of Analytics: median ${median(renders).toFixed(0)} ms (${renders.map((r) => r.toFixed(0)).join(", ")})`);
  let raw = 0;
  let brotli = 0;
  for (const name of [...chunks].sort()) {
    const bytes = readFileSync(join(DIST, "assets", name));
    const packed = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    raw += bytes.length;
    brotli += packed;
    console.log(`${name}\t${bytes.length} bytes\tbrotli ${packed}`);
  }
  console.log(`Analytics' chunks\t${raw} bytes\tbrotli ${brotli}`);
});
