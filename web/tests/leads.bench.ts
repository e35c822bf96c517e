// Measures Leads › Leads: 10,000 leads read 50 a page while the list is scrolled from top to bottom
// (frames over 16 ms, the longest frame, the heap at the end), then a lead's page: its first render
// (from pressing the row to its charts drawn) and the chunks it loads, as built and compressed the way
// the application carries them (Brotli). Run with
// `npx vitest run --config vitest.bench.config.ts tests/leads.bench.ts`; the tests do not run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { DIST, openPage, serveWorking, sharedHarness } from "./browser";
import { signedIn } from "./fixtures";
import { AT_LEADS, counts, lead, page, profile, stage } from "./leads.fixtures";
import { orgMembers } from "./org.fixtures";
import type { Lead, Stage } from "../src/ipc/generated";

const LEADS = 10_000;
const PAGE = 50;
const ROUNDS = 5;
const STAGES: Stage[] = ["new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold", "abandoned"];

const everyLead: Lead[] = Array.from({ length: LEADS }, (_, i) =>
  lead(`l-${i}`, `Lead number ${i}`, { stage: STAGES[i % STAGES.length], location: i % 3 === 0 ? "Cairo" : null, tagIds: i % 4 === 0 ? ["t-1"] : [], ownerId: i % 2 === 0 ? "u-ada" : "u-grace" }),
);

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function serve() {
  const { backend } = get();
  backend.reset();
  serveWorking(backend);
  backend
    .on("account", signedIn())
    .on("org_members", orgMembers())
    .on("list_leads", ({ query }) => {
      const from = query.cursor ? Number(query.cursor) : 0;
      const next = from + PAGE < LEADS ? String(from + PAGE) : null;
      return page(everyLead.slice(from, from + PAGE), next, LEADS);
    })
    .on("archived_leads", page([]))
    .on("count_leads", counts({ all: LEADS }))
    .on("subject_tags", [{ id: "t-1", name: "Founders", description: "", createdBy: "u-ada", createdAt: 0, updatedAt: 0 }])
    .on("lead_profile", ({ id }) => profile(everyLead.find((l) => l.id === id) ?? everyLead[0], fullYear()))
    .on("read_lead_stage", stage())
    .on("lead_activities", { activities: [], next: null })
    .on("lead_notes", [])
    .on("lead_companies", [])
    .on("companies", { companies: [], total: 0, next: null });
}

/** A year with an activity most days. */
function fullYear() {
  const days = Array.from({ length: 365 }, (_, i) => {
    const at = new Date(Date.UTC(2025, 2, 1) + i * 86_400_000).toISOString().slice(0, 10);
    return { date: at, posts: i % 3, comments: i % 5 };
  });
  return { calendar: { first: "2025-03-01", today: "2026-02-28", days } };
}

it("scrolls 10,000 leads and opens one", async () => {
  const h = get();
  serve();
  const p = await openPage(h, AT_LEADS, { width: 1280, height: 800 });
  await p.locator("[data-lead]").first().waitFor();
  const cdp = await p.context().newCDPSession(p);
  await cdp.send("Performance.enable");

  // Scrolls a screen a frame; where the list has not loaded yet, waits at its end for the next page.
  const frames = await p.evaluate(async ({ total }) => {
    const box = document.querySelector("[data-list-header]")?.closest(".overflow-auto") as HTMLElement;
    const times: number[] = [];
    let last = performance.now();
    const started = last;
    await new Promise<void>((resolve) => {
      const step = (now: number) => {
        times.push(now - last);
        last = now;
        box.scrollTop += 600;
        const loaded = Number(box.querySelector("[data-list]")?.getAttribute("data-loaded") ?? document.querySelectorAll("[data-lead]").length);
        const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
        if ((loaded >= total && atEnd) || now - started > 300_000) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return times.slice(1);
  }, { total: LEADS });
  // Once every page is in, the same scrolling back to the top draws rows and reads nothing.
  const back = await p.evaluate(async () => {
    const box = document.querySelector("[data-list-header]")?.closest(".overflow-auto") as HTMLElement;
    const times: number[] = [];
    let last = performance.now();
    await new Promise<void>((resolve) => {
      const step = (now: number) => {
        times.push(now - last);
        last = now;
        box.scrollTop -= 600;
        if (box.scrollTop <= 0) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    return times.slice(1);
  });
  const metrics = await cdp.send("Performance.getMetrics");
  const heap = metrics.metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
  // Frames come at the display's 16.7 ms; one that took longer than 16 ms beyond that interval's
  // jitter missed its moment, so both counts are shown.
  const share = (limit: number, of = frames) => {
    const n = of.filter((t) => t > limit).length;
    return `${n} (${((n / of.length) * 100).toFixed(1)} %)`;
  };
  console.log(
    `scrolling ${LEADS} leads: ${frames.length} frames; over 16 ms ${share(16)}, over 17 ms ${share(17)}, over 25 ms ${share(25)}, over 50 ms ${share(50)}; ` +
      `longest ${Math.max(...frames).toFixed(0)} ms, median ${median(frames).toFixed(1)} ms; heap ${(heap / 1048576).toFixed(1)} MB; list_leads called ${h.backend.count("list_leads")} times`,
  );
  console.log(`scrolling back up, all loaded: ${back.length} frames; over 17 ms ${share(17, back)}, over 25 ms ${share(25, back)}, over 50 ms ${share(50, back)}; longest ${Math.max(...back).toFixed(0)} ms`);
  await p.context().close();

  const renders: number[] = [];
  const chunks = new Set<string>();
  for (let round = 0; round < ROUNDS; round++) {
    serve();
    const fresh = await openPage(h, AT_LEADS, { width: 1280, height: 800 });
    await fresh.locator("[data-lead] [data-open]").first().waitFor();
    const loaded: string[] = [];
    fresh.on("request", (request) => {
      const name = new URL(request.url()).pathname.split("/").pop() ?? "";
      if (name.endsWith(".js")) loaded.push(name);
    });
    const took = await fresh.evaluate(async () => {
      const drawn = () =>
        document.querySelector("svg[data-year] rect") &&
        document.querySelector('figure[aria-label="Their activities by importance"] svg path') &&
        document.querySelector('figure[aria-label^="How their activities went"] svg path');
      const row = document.querySelector<HTMLElement>("[data-lead] [data-open]");
      if (!row) throw new Error("no row");
      const start = performance.now();
      const done = new Promise<void>((resolve) => {
        const seen = new MutationObserver(() => {
          if (!drawn()) return;
          seen.disconnect();
          resolve();
        });
        seen.observe(document.body, { childList: true, subtree: true, attributes: true });
      });
      row.click();
      await done;
      return performance.now() - start;
    });
    renders.push(took);
    for (const name of loaded) chunks.add(name);
    await fresh.context().close();
  }
  console.log(`first render of a lead's page: median ${median(renders).toFixed(0)} ms (${renders.map((r) => r.toFixed(0)).join(", ")})`);
  let raw = 0;
  let brotli = 0;
  for (const name of [...chunks].sort()) {
    const bytes = readFileSync(join(DIST, "assets", name));
    const packed = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    raw += bytes.length;
    brotli += packed;
    console.log(`${name}\t${bytes.length} bytes\tbrotli ${packed}`);
  }
  console.log(`the lead page's chunks\t${raw} bytes\tbrotli ${brotli}`);
  const list = readFileSync(join(DIST, "assets", readdirSync(join(DIST, "assets")).find((n) => n.startsWith("LeadsPage-"))!));
  console.log(`LeadsPage chunk\t${list.length} bytes\tbrotli ${brotliCompressSync(list, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length}`);
});
