// All issues over 2,000 issues loaded 50 a page, in Debian's Chromium: the time to the first row,
// then the list scrolled top to bottom (frames over 16 ms, how many of how many, the longest) and
// the heap at the end. Run with `npx vitest run --config vitest.bench.config.ts tests/issues.bench.ts`.
import { afterAll, beforeAll, it } from "vitest";
import type { Page } from "playwright-core";
import type { Issue } from "../src/ipc/generated";
import { harness, openPage, serveWorking, type Harness } from "./browser";
import { issue, LABELS, MEMBERS } from "./issues.fixtures";

const TOTAL = 2_000;
const PAGE = 50;
const STATUSES: Issue["status"][] = ["backlog", "todo", "in-progress", "in-review", "done", "canceled"];

let h: Harness;
beforeAll(async () => {
  h = await harness();
});
afterAll(async () => {
  await h.browser.close();
  await h.backend.stop();
});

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

// `counted` is the element whose `data-count` says how many rows are loaded.
async function scrollThrough(page: Page, boxSelector: string, counted: string) {
  return page.evaluate(async ({ total, boxSelector, counted }) => {
    const box = document.querySelector<HTMLElement>(boxSelector)!;
    const frames: number[] = [];
    const started = performance.now();
    let last = started;
    let still = 0;
    for (;;) {
      await new Promise((done) => requestAnimationFrame(done));
      const now = performance.now();
      frames.push(now - last);
      last = now;
      box.scrollTop += box.clientHeight;
      const loaded = Number(document.querySelector<HTMLElement>(counted)?.dataset.count ?? 0);
      const atEnd = box.scrollTop + box.clientHeight >= box.scrollHeight - 2;
      still = atEnd && loaded >= total ? still + 1 : 0;
      if (still >= 5 || now - started > 300_000) break;
    }
    const slow = frames.filter((f) => f > 17.2);
    const sorted = [...frames].sort((a, b) => a - b);
    return { frames: frames.length, slow: slow.length, longest: Math.max(...frames), median: sorted[Math.floor(sorted.length / 2)], seconds: (performance.now() - started) / 1000 };
  }, { total: TOTAL, boxSelector, counted });
}

it("renders All issues and scrolls through 2,000 of them", async () => {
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

  const figures = await scrollThrough(page, 'div:has(> [role="list"][aria-label="Issues"])', '[role="list"][aria-label="Issues"]');

  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  console.log(
    `All issues: first row ${first.toFixed(0)} ms after navigation; ${figures.frames} frames in ${figures.seconds.toFixed(1)} s, ${figures.slow} over 16 ms (${((figures.slow / figures.frames) * 100).toFixed(1)} %), median ${figures.median.toFixed(1)} ms, longest ${figures.longest.toFixed(1)} ms; heap ${(usedSize / 1048576).toFixed(1)} MB`,
  );
  // The floor of this browser and machine: as many plain rows of text, already there, scrolled alike.
  await page.evaluate((total) => {
    document.body.innerHTML = "";
    const box = document.createElement("div");
    box.id = "plain";
    box.dataset.count = String(total);
    box.style.cssText = "height: 700px; overflow-y: auto";
    for (let i = 0; i < total; i++) {
      const row = document.createElement("div");
      row.className = "plain-row";
      row.style.cssText = "height: 40px; border-bottom: 1px solid #ddd";
      row.textContent = `#${i} Issue ${i}: words about the work`;
      box.append(row);
    }
    document.body.append(box);
  }, TOTAL);
  const plain = await scrollThrough(page, "#plain", "#plain");
  console.log(`plain rows: ${plain.frames} frames, ${plain.slow} over 16 ms (${((plain.slow / plain.frames) * 100).toFixed(1)} %), median ${plain.median.toFixed(1)} ms, longest ${plain.longest.toFixed(1)} ms`);
  await page.context().close();
});
