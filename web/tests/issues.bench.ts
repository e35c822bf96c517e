// All issues over 2,000 issues loaded 50 a page, in Debian's Chromium: the time to the first row,
// then the list scrolled top to bottom (frames over 16 ms, how many of how many, the longest) and
// the heap at the end. Run with `npx vitest run --config vitest.bench.config.ts tests/issues.bench.ts`;
// TRACE=1 (or PROFILE=1) also prints where the main thread's time went while it scrolled.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import type { Issue } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { heapMb, lateWords, plainFloor, scrollThrough, tasks } from "./scrolling";
import { issue, LABELS, MEMBERS } from "./issues.fixtures";

const TOTAL = 2_000;
const PAGE = 50;
const STATUSES: Issue["status"][] = ["backlog", "todo", "in-progress", "in-review", "done", "canceled"];

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

// The back end answers in status order, so each page continues the group the last one ended in.
const ALL: Issue[] = Array.from({ length: TOTAL }, (_, i) =>
  issue(i + 1, `Issue ${i + 1}: ${"words about the work ".repeat(1 + (i % 3))}`, {
    status: STATUSES[Math.floor((i * STATUSES.length) / TOTAL)],
    priority: (["none", "urgent", "high", "medium", "low"] as const)[i % 5],
    assigneeId: MEMBERS[i % MEMBERS.length].userId,
    labels: LABELS.slice(0, i % 4),
    dueOn: i % 7 === 0 ? "2026-03-10" : null,
    subIssues: i % 5 === 0 ? { done: i % 3, total: 3 } : { done: 0, total: 0 },
  }),
);

it("renders All issues and scrolls through 2,000 of them", async () => {
  const h = get();
  serveWorking(h.backend);
  h.backend
    .on("org_members", MEMBERS)
    .on("issue_labels", LABELS)
    .on("presences", [])
    .on("issues", ({ from }) => {
      const start = from ? Number(from) : 0;
      const end = Math.min(TOTAL, start + PAGE);
      return { issues: ALL.slice(start, end), next: end < TOTAL ? String(end) : null };
    });
  const page = await openPage(h, { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
  await page.waitForFunction(() => document.querySelector("[data-issue]") !== null, undefined, { polling: "raf", timeout: 30_000 });
  const first = await page.evaluate(() => performance.now());
  // The first page's answer, as the page received it.
  const answered = await page.evaluate(() => (performance.getEntriesByType("resource") as PerformanceResourceTiming[]).find((entry) => entry.name.includes("/ipc/issues"))?.responseEnd ?? 0);

  const figures = await scrollThrough(page, 'div:has(> [role="list"][aria-label="Issues"])', '[role="list"][aria-label="Issues"]', TOTAL);

  const heap = await heapMb(page);
  console.log(
    `All issues: first row ${first.toFixed(0)} ms after navigation, ${(first - answered).toFixed(0)} ms after the first answer; ${figures.frames} frames in ${figures.seconds.toFixed(1)} s, ${lateWords(figures)}, median ${figures.median.toFixed(1)} ms, 95th percentile ${figures.p95.toFixed(1)} ms, longest ${figures.longest.toFixed(1)} ms, ${tasks(figures)}; heap ${heap.toFixed(1)} MB`,
  );
  // The floor of this browser and machine: as many plain rows of text, already there, scrolled alike.
  console.log(await plainFloor(page, TOTAL, { rowHeight: 40, text: "#{i} Issue {i}: words about the work" }, { "All issues": figures }));
  await page.context().close();
});
