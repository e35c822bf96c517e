// Scrolls To review, the Feed and Writing from top to bottom over 10,000 cards loaded 50 a page, in
// Debian's Chromium. Prints, for each list, the frames over 16 ms (how many, of how many, and the
// longest) and the page's heap at the end. Run with
// `npx vitest run --config vitest.bench.config.ts tests/queue.bench.ts`; the tests never run it.
// TRACE=1 (or PROFILE=1) also prints where the main thread's time went while each list scrolled.
import { afterAll, beforeAll, it } from "vitest";
import { harness, idleFrame, openPage, serveWorking, type Harness } from "./browser";
import { heapMb, lateWords, plainFloor, scrollThrough, tasks, type Scrolled } from "./scrolling";
import { activity, card, proposalCard, queueStatus } from "./queue.fixtures";

const TOTAL = 10_000;
const PAGE = 50;

let h: Harness;
beforeAll(async () => {
  h = await harness();
});
afterAll(async () => {
  await h.browser.close();
  await h.backend.stop();
});

function pageOf<T>(from: string | null | undefined, make: (i: number) => T): { items: T[]; next: string | null } {
  const start = from ? Number(from) : 0;
  const end = Math.min(TOTAL, start + PAGE);
  return { items: Array.from({ length: end - start }, (_, k) => make(start + k)), next: end < TOTAL ? String(end) : null };
}

const text = (i: number) => `Post ${i}: ${"a few words about work and what it takes, ".repeat(1 + (i % 4))}`;

const at = (view: string) => ({
  "remembered:screen": JSON.stringify("leads"),
  "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
  "remembered:views": JSON.stringify({ activities: view, schedules: "queue" }),
});

// Each list's scrolling box, the element whose `data-count` says how many cards are loaded, and a card.
const LISTS = [
  { view: "review", box: 'div:has(> [role="listbox"][aria-label="To review"])', count: '[role="listbox"][aria-label="To review"]', card: '[role="option"]' },
  { view: "feed", box: '[data-scroll="activities"]', count: '[data-list="feed"]', card: '[data-list="feed"] [data-id]' },
  { view: "writing", box: '[data-scroll="activities"]', count: '[data-list="writing"]', card: '[data-list="writing"] [data-id]' },
];

// LISTS=review,feed scrolls only those lists (and the floor).
const CHOSEN = process.env.LISTS?.split(",");

it("scrolls To review, the Feed and Writing through 10,000 cards", async () => {
  const scrolled: Record<string, Scrolled> = {};
  for (const list of LISTS.filter((one) => !CHOSEN || CHOSEN.includes(one.view))) {
    h.backend.reset();
    serveWorking(h.backend, queueStatus());
    h.backend
      .on("review", ({ from }) => {
        const { items, next } = pageOf(from, (i) => card(`a${i}`, { activity: activity(`a${i}`, { text: text(i), leadName: `Lead ${i}` }) }));
        return { activities: items, next };
      })
      .on("feed", ({ query }) => {
        const { items, next } = pageOf(query.from, (i) => activity(`f${i}`, { text: text(i), leadName: `Lead ${i}`, proposalStatus: null, proposalId: null }));
        return { activities: items, next };
      })
      .on("proposals", ({ status, from }) => {
        if (status !== "writing") return { proposals: [], next: null };
        const { items, next } = pageOf(from, (i) => ({ ...proposalCard(`w${i}`, "writing"), activity: activity(`w${i}`, { text: text(i), leadName: `Lead ${i}`, proposalStatus: "writing" }) }));
        return { proposals: items, next };
      })
      .on("count_feed", { high: 1, medium: 2, low: 3 })
      .on("leads", []);
    const page = await openPage(h, at(list.view));
    await page.locator(list.card).first().waitFor({ timeout: 30_000 });
    const idle = await idleFrame(page);
    const figures = await scrollThrough(page, list.box, list.count, TOTAL);
    scrolled[list.view] = figures;
    const heap = await heapMb(page);
    console.log(
      `${list.view}: ${figures.frames} frames in ${figures.seconds.toFixed(1)} s, ${lateWords(figures)}, median ${figures.median.toFixed(1)} ms, 95th percentile ${figures.p95.toFixed(1)} ms, longest ${figures.longest.toFixed(1)} ms, ${tasks(figures)}; heap ${heap.toFixed(1)} MB; an idle frame ${idle.toFixed(1)} ms`,
    );
    await page.context().close();
  }
  // The floor of this browser and machine: 10,000 plain rows of text, already there, scrolled alike.
  const page = await openPage(h, at("review"));
  console.log(await plainFloor(page, TOTAL, { width: "22rem", rowHeight: 76, text: "Lead {i} · Posted · a few words about work and what it takes" }, scrolled));
  await page.context().close();
});
