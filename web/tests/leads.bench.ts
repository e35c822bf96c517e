// Measures Leads › Leads: 10,000 leads read 50 a page while the list is scrolled from top to bottom
// (frames over 16 ms, the longest frame, the heap at the end), then a lead's page: its first render
// (from pressing the row to its charts drawn) and the chunks it loads, as built and compressed the way
// the application carries them (Brotli). Run with
// `npx vitest run --config vitest.bench.config.ts tests/leads.bench.ts`; the tests do not run it.
// TRACE=1 (or PROFILE=1) also prints where the main thread's time went while it scrolled back up.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { DIST, openPage, serveWorking, sharedHarness } from "./browser";
import { brotli, median, report, scriptsLoaded, timeToDrawn } from "./first-render";
import { busyMeter, FRAME, LATE, plainFloor, share, withClock } from "./scrolling";
import { watched } from "./tracing";
import { signedIn } from "./fixtures";
import { AT_LEADS, counts, lead, page, profile, stage } from "./leads.fixtures";
import { orgMembers } from "./org.fixtures";
import type { Lead, Stage } from "../src/ipc/generated";

const LEADS = 10_000;
const PAGE = 50;
const ROUNDS = 5;
// Pixels scrolled a frame: 12,000 px a second, a quick flick through the list.
const STEP = 200;
const STAGES: Stage[] = ["new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold", "abandoned"];

const everyLead: Lead[] = Array.from({ length: LEADS }, (_, i) =>
  lead(`l-${i}`, `Lead number ${i}`, { stage: STAGES[i % STAGES.length], location: i % 3 === 0 ? "Cairo" : null, tagIds: i % 4 === 0 ? ["t-1"] : [], ownerId: i % 2 === 0 ? "u-ada" : "u-grace" }),
);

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

  // The same page left still for 600 frames: what the machine's load alone costs the frames.
  await withClock(p);
  const still = await p.evaluate(
    () =>
      new Promise<{ frames: number[]; old: number[]; due: number[] }>((resolve) => {
        const clock = window.frameClock!();
        let count = 0;
        const step = (now: number) => {
          clock.frame(now);
          if (++count <= 600) return requestAnimationFrame(step);
          const { frames, old, due } = clock.stop();
          resolve({ frames: frames.slice(1), old: old.slice(1), due });
        };
        requestAnimationFrame(step);
      }),
  );

  // Scrolls STEP pixels a frame; where the list has not loaded yet, waits at its end for the next page.
  const meter = await busyMeter(p);
  const frames = await watched(p, "scrolling down as the pages arrive", () => p.evaluate(async ({ total, STEP }) => {
    const box = document.querySelector("[data-list-header]")?.closest(".overflow-auto") as HTMLElement;
    const clock = window.frameClock!();
    const started = performance.now();
    await new Promise<void>((resolve) => {
      const step = (now: number) => {
        clock.frame(now);
        box.scrollTop += STEP;
        const loaded = Number(box.querySelector("[data-list]")?.getAttribute("data-loaded") ?? document.querySelectorAll("[data-lead]").length);
        const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
        if ((loaded >= total && atEnd) || now - started > 300_000) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    const { frames, old, due } = clock.stop();
    return { frames: frames.slice(1), old: old.slice(1), due, perSecond: frames.length / ((performance.now() - started) / 1000) };
  }, { total: LEADS, STEP }));
  const down = { perSecond: frames.perSecond, busy: await meter(frames.frames.length + 1) };
  // Where the page's main thread spends its time, in seconds, over a stretch of scrolling.
  const spent = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    const of = (name: string) => metrics.find((m) => m.name === name)?.value ?? 0;
    return { task: of("TaskDuration"), script: of("ScriptDuration"), layout: of("LayoutDuration"), style: of("RecalcStyleDuration") };
  };
  const before = await spent();
  // Once every page is in, the same scrolling back to the top draws rows and reads nothing.
  const back = await watched(p, "scrolling back up", () => p.evaluate(async (STEP) => {
    const box = document.querySelector("[data-list-header]")?.closest(".overflow-auto") as HTMLElement;
    const clock = window.frameClock!();
    await new Promise<void>((resolve) => {
      const step = (now: number) => {
        clock.frame(now);
        box.scrollTop -= STEP;
        if (box.scrollTop <= 0) resolve();
        else requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    });
    const { frames, old, due } = clock.stop();
    return { frames: frames.slice(1), old: old.slice(1), due };
  }, STEP));
  const after = await spent();
  const metrics = await cdp.send("Performance.getMetrics");
  const heap = metrics.metrics.find((m) => m.name === "JSHeapUsedSize")?.value ?? 0;
  // Frames come at the display's 16.7 ms; one that took longer than 16 ms beyond that interval's
  // jitter missed its moment, so both counts are shown, by the frame clock and then by the rAF
  // callbacks' own timestamps, the old clock; then the frames whose work ended over 16.7 ms after
  // the vsync they were due at, by the deadline clock.
  const longest = (of: number[]) => `${Math.max(...of).toFixed(0)} ms`;
  const byDeadline = (of: number[]) => `by the deadline clock ${share(of, FRAME)} ended over ${FRAME} ms after their vsync, the longest ${longest(of)}`;
  console.log(
    `scrolling ${LEADS} leads: ${frames.frames.length} frames; late (over ${LATE} ms) ${share(frames.frames)}, over 16 ms ${share(frames.frames, 16)}, over 17 ms ${share(frames.frames, 17)}, over 25 ms ${share(frames.frames, 25)}, over 50 ms ${share(frames.frames, 50)}; ` +
      `longest ${longest(frames.frames)}, median ${median(frames.frames).toFixed(1)} ms; heap ${(heap / 1048576).toFixed(1)} MB; list_leads called ${h.backend.count("list_leads")} times; ` +
      `by the old clock late ${share(frames.old)}, over 16 ms ${share(frames.old, 16)}, over 17 ms ${share(frames.old, 17)}, longest ${longest(frames.old)}; ${byDeadline(frames.due)}`,
  );
  console.log(`standing still: ${still.frames.length} frames; over 17 ms ${share(still.frames, 17)}, over 50 ms ${share(still.frames, 50)}; longest ${longest(still.frames)}; by the old clock over 17 ms ${share(still.old, 17)}; ${byDeadline(still.due)}`);
  console.log(
    `scrolling back up, all loaded: ${back.frames.length} frames; late ${share(back.frames)}, over 17 ms ${share(back.frames, 17)}, over 25 ms ${share(back.frames, 25)}, over 50 ms ${share(back.frames, 50)}; longest ${longest(back.frames)}; by the old clock over 17 ms ${share(back.old, 17)}; ${byDeadline(back.due)}`,
  );
  const ms = (key: keyof typeof after) => `${((after[key] - before[key]) * 1000).toFixed(0)} ms`;
  console.log(`scrolling back up, the main thread's time: tasks ${ms("task")}, script ${ms("script")}, layout ${ms("layout")}, style ${ms("style")}`);
  // The floor of this browser and machine: as many plain rows of text, already there, scrolled alike.
  console.log(await plainFloor(p, LEADS, { rowHeight: 49, text: "Lead number {i} · Cairo · new" }, { "the lead list going down": down }));
  await p.context().close();

  const renders: number[] = [];
  const chunks = new Set<string>();
  for (let round = 0; round < ROUNDS; round++) {
    serve();
    const fresh = await openPage(h, AT_LEADS, { width: 1280, height: 800 });
    await fresh.locator("[data-lead] [data-open]").first().waitFor();
    const loaded = scriptsLoaded(fresh);
    // From pressing the row to its charts drawn.
    const took = await timeToDrawn(fresh, { selector: "[data-lead] [data-open]" }, [
      "svg[data-year] rect",
      'figure[aria-label="Their activities by importance"] svg path',
      'figure[aria-label^="How their activities went"] svg path',
    ]);
    renders.push(took);
    for (const name of loaded) chunks.add(name);
    await fresh.context().close();
  }
  report("a lead's page", renders, chunks, "the lead page's chunks");
  const list = readFileSync(join(DIST, "assets", readdirSync(join(DIST, "assets")).find((n) => n.startsWith("LeadsPage-"))!));
  console.log(`LeadsPage chunk\t${list.length} bytes\tbrotli ${brotli(list)}`);
});
