// How a long list scrolls in Debian's Chromium, for the benchmarks: frames while it is scrolled to its
// end at a fast fling's speed, the heap after, and the floor of plain rows of text scrolled alike.
import type { Page } from "playwright-core";
import { watched } from "./tracing";

export type Scrolled = {
  frames: number;
  slow: number;
  longest: number;
  median: number;
  p95: number;
  seconds: number;
  longTasks: number;
  longestTask: number;
  /** The frames over 16 ms by the old clock, the rAF callback's own `performance.now()`, kept to compare with earlier figures. */
  slowOld: number;
  /** How many frames the clock started at a scroll event rather than at the rAF callback. */
  atScroll: number;
  /** How many of the late frames (by the new clock) drew a page of the list as it arrived, or came just before one. */
  slowAtPage: number;
  /** The frames whose work ended more than `FRAME` after the vsync they were due at (`FrameClock`), and the longest time from a vsync to its frame's end. */
  overdue: number;
  longestDue: number;
  /** Frames a second over the whole scroll. */
  perSecond: number;
  /** The main thread's busy time a frame (its tasks, by the browser's own count), and the script, style and layout in it. */
  busy: Busy;
};

/** The main thread's time a frame, in ms. */
export type Busy = { task: number; script: number; style: number; layout: number };


/** A fast fling: 12,000 pixels a second, 200 a frame of a 60 Hz display. */
export const SPEED = 12_000;

// A frame of a 60 Hz display lasts 16.7 ms; the half millisecond is the timer's jitter.
export const FRAME = 16.7;
export const LATE = 17.2;

/**
 * A frame's work starts with the scroll events the last frame's scrolling queued, before its rAF
 * callbacks: a list's scroll listener draws its new rows there. Timing a frame from its rAF callback
 * would count that work in its gap, so a frame that drew two cards after one that drew none would read
 * late though it started and ended on time. The clock stamps each frame at its first scroll event,
 * heard on `window` in the capture phase (before any listener on the box itself), or at its rAF
 * callback when no scroll event came; a frame is the time from its start to the next frame's.
 *
 * That clock still counts a frame late when a task before it put its start off, though its work may
 * end well within its time. So each frame is also timed by its deadline, in `due`: from the vsync it
 * was due at (its rAF callback's timestamp, or the vsync after the frame before when a vsync went by
 * without a frame) until its work ended (a message posted from the rAF callback runs once the frame's
 * style, layout and paint are done). A frame whose work ended more than `FRAME` after that vsync
 * missed it.
 *
 * `frame(vsync, old)` is called first thing in each rAF callback with the callback's timestamp, and
 * returns the frame just ended by the old clock (between the stamps given as `old`, the timestamps
 * by default), which is also kept.
 */
export type FrameClock = { frame: (vsync: number, old?: number) => number; stop: () => { frames: number[]; old: number[]; due: number[]; atScroll: number } };

declare global {
  interface Window {
    frameClock?: () => FrameClock;
  }
}

/** Puts `window.frameClock()` in the page; each call starts a clock. */
export function withClock(page: Page): Promise<void> {
  return page.evaluate((interval) => {
    window.frameClock = () => {
      const frames: number[] = [];
      const old: number[] = [];
      let atScroll = 0;
      let scrolled: number | null = null;
      const heard = () => {
        if (scrolled === null) scrolled = performance.now();
      };
      window.addEventListener("scroll", heard, { capture: true, passive: true });
      let lastStart = performance.now();
      let lastOld = lastStart;
      const due: number[] = [];
      const dueAt: number[] = [];
      let lastVsync: number | null = null;
      const ended = new MessageChannel();
      ended.port1.onmessage = () => {
        const from = dueAt.shift();
        if (from !== undefined) due.push(performance.now() - from);
      };
      return {
        frame: (vsync: number, stamp = vsync) => {
          const now = performance.now();
          const start = scrolled ?? now;
          if (scrolled !== null) atScroll++;
          scrolled = null;
          frames.push(start - lastStart);
          lastStart = start;
          dueAt.push(lastVsync === null ? vsync : Math.min(vsync, lastVsync + interval));
          lastVsync = vsync;
          ended.port2.postMessage(null);
          const gap = stamp - lastOld;
          old.push(gap);
          lastOld = stamp;
          return gap;
        },
        stop: () => {
          window.removeEventListener("scroll", heard, { capture: true });
          ended.port1.close();
          return { frames, old, due, atScroll };
        },
      };
    };
  }, FRAME);
}

/** The share of `frames` over `limit` ms, as "n (x %)". */
export function share(frames: readonly number[], limit = LATE): string {
  const n = frames.filter((f) => f > limit).length;
  return `${n} (${((n / Math.max(1, frames.length)) * 100).toFixed(1)} %)`;
}

/** The late frames of a scroll by both clocks, for the report. */
export function lateWords(scrolled: Scrolled): string {
  const pc = (n: number) => `${((n / Math.max(1, scrolled.frames)) * 100).toFixed(1)} %`;
  return (
    `${scrolled.slow} over 16 ms (${pc(scrolled.slow)}, ${scrolled.slowAtPage} of them as a page arrived; ${scrolled.slowOld}, ${pc(scrolled.slowOld)}, by the rAF callback's clock); ` +
    `by the deadline clock ${scrolled.overdue} (${pc(scrolled.overdue)}) ended over ${FRAME} ms after their vsync, the longest ${scrolled.longestDue.toFixed(1)} ms`
  );
}

/** Where a frame is made late on purpose, to show the clock counts it: see `clockCheck`. */
export type Stall = "none" | "listener" | "raf" | "task" | "long-task" | "uneven";

/**
 * Scrolls `box` at `SPEED` by the clock (a late frame scrolls further, as a fling does) until
 * `count`'s `data-count` reaches `total` and the end is reached. With TRACE set it also prints the
 * main thread's time by kind; with PROFILE, the script's own time by function (`watched`).
 */
export async function scrollThrough(page: Page, box: string, count: string, total: number, stall: Stall = "none"): Promise<Scrolled> {
  const meter = await busyMeter(page);
  const run = await watched(page, box, () => scrolling(page, box, count, total, stall));
  return { ...run, busy: await meter(run.frames) };
}

/**
 * Starts counting the main thread's time by the browser's own metrics; the function returned reads
 * what went by since, divided among `frames`.
 */
export async function busyMeter(page: Page): Promise<(frames: number) => Promise<Busy>> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const read = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    const of = (name: string) => (metrics.find((m) => m.name === name)?.value ?? 0) * 1000;
    return { task: of("TaskDuration"), script: of("ScriptDuration"), style: of("RecalcStyleDuration"), layout: of("LayoutDuration") };
  };
  const before = await read();
  return async (frames) => {
    const after = await read();
    await cdp.detach();
    const each = (key: keyof Busy) => (after[key] - before[key]) / Math.max(1, frames);
    return { task: each("task"), script: each("script"), style: each("style"), layout: each("layout") };
  };
}

/** A frame's main-thread time, for the report. */
export const busyWords = (busy: Busy) =>
  `main thread ${busy.task.toFixed(2)} ms a frame (script ${busy.script.toFixed(2)}, style ${busy.style.toFixed(2)}, layout ${busy.layout.toFixed(2)})`;

/** A list's frames a second and main-thread time a frame beside its plain rows', for the report. */
export function besideFloor(list: { perSecond: number; busy: Busy }, plain: { perSecond: number; busy: Busy }): string {
  return (
    `frames a second ${list.perSecond.toFixed(1)} beside plain rows' ${plain.perSecond.toFixed(1)} (${(list.perSecond / plain.perSecond).toFixed(2)}×); ` +
    `${busyWords(list.busy)} beside plain rows' ${plain.busy.task.toFixed(2)} ms`
  );
}

async function scrolling(page: Page, box: string, count: string, total: number, stall: Stall): Promise<Omit<Scrolled, "busy">> {
  await withClock(page);
  return page.evaluate(
    async ({ box, count, total, speed, stall, late, interval }) => {
      const busy = (ms: number) => {
        const until = performance.now() + ms;
        while (performance.now() < until);
      };
      // Stalls on purpose: in the box's own scroll listener, in the rAF callback after the clock's
      // stamp, or in a task between frames, 25 ms every tenth frame (40 ms for "long-task"); or, for
      // "uneven", 8 ms of listener work every other frame, which keeps every frame within its 16.7 ms.
      let events = 0;
      const listener = () => {
        events++;
        if (stall === "listener" && events % 10 === 0) busy(25);
        if (stall === "uneven" && events % 2 === 0) busy(8);
      };
      const target = document.querySelector<HTMLElement>(box);
      if (stall === "listener" || stall === "uneven") target?.addEventListener("scroll", listener, { passive: true });
      // Tasks over 50 ms while scrolling, as the browser counts them.
      const tasks: number[] = [];
      const watcher = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) tasks.push(entry.duration);
      });
      watcher.observe({ type: "longtask" });
      const clock = window.frameClock!();
      const started = performance.now();
      let still = 0;
      const counts: number[] = [];
      for (let n = 1; ; n++) {
        const vsync = await new Promise<number>((done) => requestAnimationFrame(done));
        const now = performance.now();
        const gap = clock.frame(vsync, now);
        if (stall === "raf" && n % 10 === 0) busy(25);
        if (stall === "task" && n % 10 === 0) setTimeout(() => busy(25), 0);
        if (stall === "long-task" && n % 10 === 0) setTimeout(() => busy(40), 0);
        const el = document.querySelector<HTMLElement>(box);
        if (!el) continue;
        // As far as the fling went since the last frame.
        el.scrollTop += Math.round((gap * speed) / 1000);
        const loaded = Number(document.querySelector<HTMLElement>(count)?.dataset.count ?? 0);
        counts.push(loaded);
        const atEnd = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
        still = atEnd && loaded >= total ? still + 1 : 0;
        if (still >= 5 || now - started > 300_000) break;
      }
      const { frames, old, due, atScroll } = clock.stop();
      target?.removeEventListener("scroll", listener);
      for (const entry of watcher.takeRecords()) tasks.push(entry.duration);
      watcher.disconnect();
      const sorted = [...frames].sort((a, b) => a - b);
      // The frame's count is read in its rAF callback: a page drawn between frames shows in the next one.
      const paged = (i: number) => (i > 0 && counts[i] !== counts[i - 1]) || (i + 1 < counts.length && counts[i + 1] !== counts[i]);
      const p = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
      return {
        frames: frames.length,
        slow: frames.filter((f) => f > late).length,
        slowOld: old.filter((f) => f > late).length,
        slowAtPage: frames.filter((f, i) => f > late && paged(i)).length,
        overdue: due.filter((f) => f > interval).length,
        longestDue: Math.max(0, ...due),
        atScroll,
        longest: Math.max(...frames),
        median: p(0.5),
        p95: p(0.95),
        seconds: (performance.now() - started) / 1000,
        perSecond: frames.length / ((performance.now() - started) / 1000),
        longTasks: tasks.length,
        longestTask: Math.max(0, ...tasks),
      };
    },
    { box, count, total, speed: SPEED, stall, late: LATE, interval: FRAME },
  );
}

export async function heapMb(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  return usedSize / (1024 * 1024);
}

/** Replaces the page with `total` plain rows in a box. */
function plainRows(page: Page, total: number, box: { width?: string; rowHeight: number; text: string }): Promise<void> {
  return page.evaluate(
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
}

const floorWords = (plain: Scrolled) =>
  `${plain.frames} frames, ${plain.perSecond.toFixed(1)} a second, ${lateWords(plain)}, median ${plain.median.toFixed(1)} ms, longest ${plain.longest.toFixed(1)} ms; ${tasks(plain)}; ${busyWords(plain.busy)}`;

/**
 * Replaces the page with `total` plain rows in a box and scrolls them: what this browser and machine
 * manage at best, and each of `lists` beside it. With STALL set, then runs `clockCheck` on the same page.
 */
export async function plainFloor(page: Page, total: number, box: { width?: string; rowHeight: number; text: string }, lists: Record<string, { perSecond: number; busy: Busy }> = {}): Promise<string> {
  await plainRows(page, total, box);
  const plain = await scrollThrough(page, "#plain", "#plain", total);
  const beside = Object.entries(lists).map(([name, list]) => `\n${name} beside them: ${besideFloor(list, plain)}`);
  const floor = `plain rows: ${floorWords(plain)}${beside.join("")}`;
  return process.env.STALL ? `${floor}\n${await clockCheck(page, box)}` : floor;
}

/**
 * Shows that the clocks count a frame late when the page really made it late, and only then: 2,000
 * plain rows scrolled with a 25 ms stall every tenth frame in the box's scroll listener or in the rAF
 * callback after the clock's stamp, each of which must read about a tenth of the frames late by both
 * clocks, one a stall; a 25 ms task between frames, which puts the next frame's start off (the frame
 * clock counts it) though that frame's work still ends within its time (the deadline clock does
 * not); a 40 ms task, which no frame's time holds, so both count it; and uneven listener work
 * within every frame's time, which must read near the plain rows (where the old clock counts about
 * half the frames late).
 */
export async function clockCheck(page: Page, box: { width?: string; rowHeight: number; text: string }): Promise<string> {
  await plainRows(page, 2_000, box);
  const lines: string[] = [];
  const expected: Record<Stall, string> = {
    none: "expected near the floor",
    listener: "expected about 10 % by both clocks, one a stall",
    raf: "expected about 10 % by both clocks, one a stall",
    task: "expected about 10 % by the frame clock, near the floor by the deadline clock",
    "long-task": "expected about 10 % by both clocks, one a stall",
    uneven: "expected near the floor",
  };
  for (const stall of Object.keys(expected) as Stall[]) {
    await page.evaluate(async () => {
      document.querySelector<HTMLElement>("#plain")!.scrollTop = 0;
      for (let i = 0; i < 10; i++) await new Promise((done) => requestAnimationFrame(done));
    });
    const run = await scrollThrough(page, "#plain", "#plain", 2_000, stall);
    lines.push(`  stalled ${stall}: ${floorWords(run)}; ${run.atScroll} frames timed from a scroll event; ${expected[stall]}`);
  }
  return `the clocks, on 2,000 plain rows:\n${lines.join("\n")}`;
}

/** The tasks over 50 ms of a scroll, for the report. */
export const tasks = (scrolled: Scrolled) => `${scrolled.longTasks} tasks over 50 ms, longest ${scrolled.longestTask.toFixed(0)} ms`;
