// How a long list scrolls in Debian's Chromium, for the benchmarks: frames while it is scrolled to its
// end at a fast fling's speed, the heap after, and the floor of plain rows of text scrolled alike.
import type { Page } from "playwright-core";
import { endProfile, endTrace, spentWords, startProfile, startTrace } from "./tracing";

export type Scrolled = { frames: number; slow: number; longest: number; median: number; p95: number; seconds: number; longTasks: number; longestTask: number };

/** A fast fling: 12,000 pixels a second, 200 a frame of a 60 Hz display. */
export const SPEED = 12_000;

/**
 * Scrolls `box` at `SPEED` by the clock (a late frame scrolls further, as a fling does) until
 * `count`'s `data-count` reaches `total` and the end is reached. With TRACE set it also prints the
 * main thread's time by kind; with PROFILE, the script's own time by function (build the page with
 * `npx vite build --minify false` for names).
 */
export async function scrollThrough(page: Page, box: string, count: string, total: number): Promise<Scrolled> {
  const trace = process.env.TRACE ? await startTrace(page) : null;
  const profile = process.env.PROFILE ? await startProfile(page) : null;
  const scrolled = await scrolling(page, box, count, total);
  if (profile) console.log(`${box}: script by function\n${await endProfile(profile)}`);
  if (trace) {
    const spent = await endTrace(trace);
    console.log(`${box}, main thread over ${scrolled.seconds.toFixed(1)} s: ${spentWords(spent, scrolled.seconds * 1000)}\n${spent.byName.map(([n, ms]) => `  ${n} ${ms.toFixed(0)}`).join("\n")}`);
  }
  return scrolled;
}

function scrolling(page: Page, box: string, count: string, total: number): Promise<Scrolled> {
  return page.evaluate(
    async ({ box, count, total, speed }) => {
      const frames: number[] = [];
      // Tasks over 50 ms while scrolling, as the browser counts them.
      const tasks: number[] = [];
      const watcher = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) tasks.push(entry.duration);
      });
      watcher.observe({ type: "longtask" });
      const started = performance.now();
      let last = started;
      let still = 0;
      for (;;) {
        await new Promise((done) => requestAnimationFrame(done));
        const now = performance.now();
        frames.push(now - last);
        last = now;
        const el = document.querySelector<HTMLElement>(box);
        if (!el) continue;
        // As far as the fling went since the last frame.
        el.scrollTop += Math.round((frames[frames.length - 1] * speed) / 1000);
        const loaded = Number(document.querySelector<HTMLElement>(count)?.dataset.count ?? 0);
        const atEnd = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
        still = atEnd && loaded >= total ? still + 1 : 0;
        if (still >= 5 || now - started > 300_000) break;
      }
      for (const entry of watcher.takeRecords()) tasks.push(entry.duration);
      watcher.disconnect();
      // A frame of a 60 Hz display lasts 16.7 ms; the half millisecond is the timer's jitter.
      const slow = frames.filter((f) => f > 17.2);
      const sorted = [...frames].sort((a, b) => a - b);
      const p = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
      return { frames: frames.length, slow: slow.length, longest: Math.max(...frames), median: p(0.5), p95: p(0.95), seconds: (performance.now() - started) / 1000, longTasks: tasks.length, longestTask: Math.max(0, ...tasks) };
    },
    { box, count, total, speed: SPEED },
  );
}

export async function heapMb(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / (1024 * 1024);
}

/** Replaces the page with `total` plain rows in a box and scrolls them: what this browser and machine manage at best. */
export async function plainFloor(page: Page, total: number, box: { width?: string; rowHeight: number; text: string }): Promise<string> {
  await page.evaluate(
    ({ total, box }) => {
      document.body.innerHTML = "";
      const el = document.createElement("div");
      el.id = "plain";
      el.dataset.count = String(total);
      el.style.cssText = `height: 700px; ${box.width ? `width: ${box.width};` : ""} overflow-y: auto`;
      for (let i = 0; i < total; i++) {
        const row = document.createElement("div");
        row.style.cssText = `height: ${box.rowHeight}px; border-bottom: 1px solid #ddd`;
        row.textContent = box.text.split("{i}").join(String(i));
        el.append(row);
      }
      document.body.append(el);
    },
    { total, box },
  );
  const plain = await scrollThrough(page, "#plain", "#plain", total);
  return `plain rows: ${plain.frames} frames, ${plain.slow} over 16 ms (${((plain.slow / plain.frames) * 100).toFixed(1)} %), median ${plain.median.toFixed(1)} ms, longest ${plain.longest.toFixed(1)} ms; ${tasks(plain)}`;
}

/** The tasks over 50 ms of a scroll, for the report. */
export const tasks = (scrolled: Scrolled) => `${scrolled.longTasks} tasks over 50 ms, longest ${scrolled.longestTask.toFixed(0)} ms`;
