// The long lists in WebKitGTK, the window's engine (its MiniBrowser, driven by WebKitWebDriver): the
// lead list over 10,000 leads, All issues over 2,000 issues and To review over 10,000 cards, each read
// 50 a page while it is scrolled to its end at a fast fling's speed; then its static page: the list's
// own rows as it drew them, up to 2,000, saved from the running page with its style sheets and no
// script and opened as a page of their own in the same window, a box of the same place and size
// scrolled alike (the same rows with nothing drawn as they scroll, the list's floor); then plain rows
// of the same height in a box of the same place and size, in the emptied page. Each pass gives its
// frames a second, a frame's own work (from its first scroll event until its rendering is done) and
// the engine's web process's CPU time a frame (from /proc), in all and by thread (its main thread,
// Skia's and Mesa's painting and compositing threads), which a loaded machine disturbs far less than
// times read on the clock, and its CPU over the whole pass and a second of it (a fling by the clock
// lasts as long on the list as on its static page); the list's figures are given beside its static
// page's and the plain rows'.
// With COMPOSITING=off the browser runs as the window does where there is no GPU, its compositing
// turned off and its painting done by the processor; with IN_PLACE=1 the plain rows go in the list's
// own box, the rest of the page kept;
// EXTRA_CSS is a rule added to the page before it scrolls, to try what a style costs; with
// COPIED_ROWS=1 the rows the list drew are also copied, as many as it holds up to 2,000, into a box of
// the same place and size over the page, every one in from the start and never drawn again, and
// scrolled alike. Each is also read as the share of frames whose own work took longer than a frame at
// 60 Hz (and how many of those came as a page arrived: the frame by whose end the count of rows read
// had changed, and the one after), and as the display's refreshes it drew nothing in (a gap of more than
// one between two animation frames; a list that draws fewer frames than its static page spreads the
// same second's compositing over fewer of them). A frame's work is also split: its script (from its first scroll
// event to the benchmark's rAF callback), its style and layout (read in that callback, which lays the
// page out) and the rest, mostly its painting. With STATIC_ROWS=1 the plain rows are the list's own
// rows copied in the flow of the emptied page with its style sheets kept. STEP=N scrolls N pixels a
// frame instead of by the clock (STEP=200 is 12,000 px/s at 60 Hz), so that a late frame does not
// scroll further, and paint more, in the next one: on a loaded machine the list and its floors then do
// the same work a frame; SPEED=N flings at N px/s in place of 12,000. RULES (a JSON list of names and
// style sheets) scrolls the list, every row read, again from the top with each rule in turn and with
// none, ROUNDS times (3): rules compared in one window, which the machine's speed, moving from one run
// to the next by half, moves alike. RUNS=N measures every list N times. Run with
// `npx vitest run --config vitest.bench.config.ts tests/lists-webkit.bench.ts`; LISTS=leads,issues narrows it.
import { readdirSync, readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { afterAll, beforeAll, it } from "vitest";
import { FakeBackend, type Scripted } from "./fake-backend";
import { DIST, serveWorking } from "./browser";
import { signedIn } from "./fixtures";
import { issue, LABELS, MEMBERS } from "./issues.fixtures";
import { AT_LEADS, counts, lead, page } from "./leads.fixtures";
import { orgMembers } from "./org.fixtures";
import { activity, card, queueStatus } from "./queue.fixtures";
import { SPEED } from "./scrolling";
import { webkit, webkitAvailable, type WebKit } from "./webkit";
import type { Issue, Lead, Stage } from "../src/ipc/generated";

const PAGE = 50;

// A process's parent and its CPU time so far in ms (user and system), from /proc/PID/stat, whose
// second field (the name, in parentheses) may hold spaces.
function processStat(pid: number, path = `/proc/${pid}/stat`): { name: string; parent: number; cpu: number } | null {
  try {
    const stat = readFileSync(path, "utf8");
    const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const tick = 1000 / 100;
    return { name, parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) * tick };
  } catch {
    return null;
  }
}

/**
 * The CPU time so far of the engine's web process started below this one, in ms, in all and by the
 * name of its threads (its main thread, its painting and compositing threads); null without one.
 */
function webProcessCpu(): { all: number; threads: Record<string, number> } | null {
  const all = readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map(Number);
  const stats = new Map(all.map((pid) => [pid, processStat(pid)] as const));
  const below = (pid: number) => {
    for (let at = stats.get(pid)?.parent; at !== undefined && at > 1; at = stats.get(at)?.parent) if (at === process.pid) return true;
    return false;
  };
  const web = all.find((pid) => stats.get(pid)?.name.startsWith("WebKitWebProces") && below(pid));
  const process_ = web === undefined ? null : stats.get(web);
  if (!process_) return null;
  const threads: Record<string, number> = {};
  try {
    for (const task of readdirSync(`/proc/${web}/task`)) {
      const thread = processStat(Number(task), `/proc/${web}/task/${task}/stat`);
      if (thread) threads[thread.name] = (threads[thread.name] ?? 0) + thread.cpu;
    }
  } catch {
    // The process ended meanwhile: its total alone.
  }
  return { all: process_.cpu, threads };
}
const STAGES: Stage[] = ["new", "warming", "warm", "invited", "connected", "messaged", "converted", "cold", "abandoned"];
const STATUSES: Issue["status"][] = ["backlog", "todo", "in-progress", "in-review", "done", "canceled"];

function pageOf<T>(all: number, from: string | null | undefined, make: (i: number) => T): { items: T[]; next: string | null } {
  const start = from ? Number(from) : 0;
  const end = Math.min(all, start + PAGE);
  return { items: Array.from({ length: end - start }, (_, k) => make(start + k)), next: end < all ? String(end) : null };
}

type List = {
  name: string;
  total: number;
  storage: Record<string, string>;
  /** The box that scrolls (or an element in it, and `closest` the box around it), and the element whose `data-count` (or `data-loaded`) says how many are in. */
  box: string;
  closest?: string;
  count: string;
  /** A row of the list, waited for before scrolling. */
  row: string;
  plain: { rowHeight: number; text: string };
  serve: (backend: FakeBackend) => void;
};

const LEADS: List = {
  name: "the lead list",
  total: 10_000,
  storage: AT_LEADS,
  box: "[data-list-header]",
  closest: ".overflow-auto",
  count: "[data-list]",
  row: "[data-lead]",
  plain: { rowHeight: 49, text: "Lead number {i} · Cairo · new" },
  serve: (backend) => {
    const every: Lead[] = Array.from({ length: 10_000 }, (_, i) =>
      lead(`l-${i}`, `Lead number ${i}`, { stage: STAGES[i % STAGES.length], location: i % 3 === 0 ? "Cairo" : null, tagIds: i % 4 === 0 ? ["t-1"] : [], ownerId: i % 2 === 0 ? "u-ada" : "u-grace" }),
    );
    backend
      .on("account", signedIn())
      .on("org_members", orgMembers())
      .on("list_leads", ({ query }) => {
        const from = query.cursor ? Number(query.cursor) : 0;
        return page(every.slice(from, from + PAGE), from + PAGE < every.length ? String(from + PAGE) : null, every.length);
      })
      .on("archived_leads", page([]))
      .on("count_leads", counts({ all: 10_000 }))
      .on("subject_tags", [{ id: "t-1", name: "Founders", description: "", createdBy: "u-ada", createdAt: 0, updatedAt: 0 }]);
  },
};

const ISSUES: List = {
  name: "All issues",
  total: 2_000,
  storage: { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) },
  box: 'div:has(> [role="list"][aria-label="Issues"])',
  count: '[role="list"][aria-label="Issues"]',
  row: "[data-issue]",
  plain: { rowHeight: 40, text: "#{i} Issue {i}: words about the work" },
  serve: (backend) => {
    const all: Issue[] = Array.from({ length: 2_000 }, (_, i) =>
      issue(i + 1, `Issue ${i + 1}: ${"words about the work ".repeat(1 + (i % 3))}`, {
        status: STATUSES[Math.floor((i * STATUSES.length) / 2_000)],
        priority: (["none", "urgent", "high", "medium", "low"] as const)[i % 5],
        assigneeId: MEMBERS[i % MEMBERS.length].userId,
        labels: LABELS.slice(0, i % 4),
        dueOn: i % 7 === 0 ? "2026-03-10" : null,
        subIssues: i % 5 === 0 ? { done: i % 3, total: 3 } : { done: 0, total: 0 },
      }),
    );
    backend
      .on("org_members", MEMBERS)
      .on("issue_labels", LABELS)
      .on("presences", [])
      .on("issues", ({ from }) => {
        const { items, next } = pageOf(all.length, from, (i) => all[i]);
        return { issues: items, next };
      });
  },
};

const REVIEW: List = {
  name: "To review",
  total: 10_000,
  storage: {
    "remembered:screen": JSON.stringify("leads"),
    "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
    "remembered:views": JSON.stringify({ activities: "review", schedules: "queue" }),
  },
  box: 'div:has(> [role="listbox"][aria-label="To review"])',
  count: '[role="listbox"][aria-label="To review"]',
  row: '[role="option"]',
  plain: { rowHeight: 76, text: "Lead {i} · Posted · a few words about work and what it takes" },
  serve: (backend) => {
    serveWorking(backend, queueStatus());
    backend
      .on("review", ({ from }) => {
        const { items, next } = pageOf(10_000, from, (i) => card(`a${i}`, { activity: activity(`a${i}`, { text: `Post ${i}: ${"a few words about work and what it takes, ".repeat(1 + (i % 4))}`, leadName: `Lead ${i}` }) }));
        return { activities: items, next };
      })
      .on("count_feed", { high: 1, medium: 2, low: 3 })
      .on("leads", []);
  },
};

// A pass of a box scrolled to its end, `scroll(el, loaded)`, at arg.speed by the clock (a late frame
// scrolls further, as a fling does) or arg.step a frame, until `loaded()` reaches arg.total and the end
// is reached: what it returns is a `Run`. It needs `frame`.
const PASS = `
  // A frame's own work: from its first scroll event (heard before the list's own listeners) or its rAF
  // callback until a message posted from that callback runs, after the frame's style, layout and paint.
  const scroll = async (el, loaded) => {
    const started = performance.now();
    let last = started;
    let frames = 0;
    let still = 0;
    let heard = null;
    const hear = () => {
      if (heard === null) heard = performance.now();
    };
    window.addEventListener("scroll", hear, { capture: true, passive: true });
    const work = [];
    // Frames in which a page arrived, or the one after: the list's count of rows read changed from the
    // end of the frame before to the end of this one. A page handled after a frame's animation
    // callbacks is handled inside that frame's work, before its painting.
    const arriving = [];
    let rowsRead = loaded();
    let arrivedBefore = false;
    const cpu = () => fetch("/ipc/web_process_cpu", { method: "POST", headers: { "content-type": "application/json" }, body: "{}" }).then((answer) => answer.json());
    const cpuBefore = await cpu();
    const ended = new MessageChannel();
    const split = { script: 0, layout: 0, rest: 0 };
    let laidOut = 0;
    // Frames the display showed but the page did not draw: a gap between two rAF callbacks of more
    // than one refresh, counted by refresh, and of those the gaps that came as a page arrived.
    let missed = 0;
    let missedArriving = 0;
    let lastFrame = null;
    ended.port1.onmessage = (event) => {
      const at = performance.now();
      work.push(at - event.data);
      const counted = loaded();
      const arrived = counted !== rowsRead;
      rowsRead = counted;
      arriving.push(arrived || arrivedBefore);
      arrivedBefore = arrived;
      split.rest += at - laidOut;
    };
    for (;;) {
      const now = await frame();
      const called = performance.now();
      if (lastFrame !== null) {
        const gap = Math.max(0, Math.round((now - lastFrame) / (1000 / 60)) - 1);
        missed += gap;
        if (rowsRead !== loaded() || arrivedBefore) missedArriving += gap;
      }
      lastFrame = now;
      if (heard !== null) split.script += called - heard;
      void el.offsetHeight;
      laidOut = performance.now();
      split.layout += laidOut - called;
      ended.port2.postMessage(heard ?? performance.now());
      heard = null;
      frames++;
      el.scrollTop += arg.step ?? Math.round(((now - last) * arg.speed) / 1000);
      last = now;
      const atEnd = el.scrollTop + el.clientHeight >= el.scrollHeight - 2;
      still = atEnd && loaded() >= arg.total ? still + 1 : 0;
      if (still >= 5 || now - started > 300000) break;
    }
    const seconds = (performance.now() - started) / 1000;
    await frame();
    const cpuAfter = await cpu();
    window.removeEventListener("scroll", hear, { capture: true });
    ended.port1.close();
    const sorted = [...work].sort((a, b) => a - b);
    const mean = work.reduce((a, b) => a + b, 0) / Math.max(1, work.length);
    return { frames, seconds, perSecond: frames / seconds, work: mean, workMedian: sorted[Math.floor(sorted.length / 2)] ?? 0, workP95: sorted[Math.floor(sorted.length * 0.95)] ?? 0, late: work.filter((w) => w > 1000 / 60).length / Math.max(1, work.length), lateArriving: work.filter((w, i) => w > 1000 / 60 && arriving[i]).length, arrivals: arriving.filter(Boolean).length, missed, missedArriving, script: split.script / frames, layout: split.layout / frames, rest: split.rest / frames, cpu: cpuBefore === null || cpuAfter === null ? null : (cpuAfter.all - cpuBefore.all) / frames, cpuAll: cpuBefore === null || cpuAfter === null ? null : cpuAfter.all - cpuBefore.all, threads: cpuBefore === null || cpuAfter === null ? {} : Object.fromEntries(Object.entries(cpuAfter.threads).map(([name, ms]) => [name, (ms - (cpuBefore.threads[name] ?? 0)) / frames])) };
  };
`;

// The list scrolled until every row is in and the end is reached; its own rows saved as a page of their
// own; then the same box, emptied, holds as many plain rows, scrolled alike.
const SCROLL = `
  const { box, closest, count, row, total, plain } = arg;
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  while (!document.querySelector(row)) await frame();
  if (arg.css) document.head.append(Object.assign(document.createElement("style"), { textContent: arg.css }));
  for (let i = 0; i < 30; i++) await frame();
${PASS}  const el = closest ? document.querySelector(box).closest(closest) : document.querySelector(box);
  const counted = () => {
    const at = document.querySelector(count);
    return Number(at?.dataset.count ?? at?.dataset.loaded ?? 0);
  };
  const list = await scroll(el, counted);
  // The same list, every row read, scrolled again from the top with each rule in turn, round after
  // round: rules compared in one window, where the machine's speed moves them alike.
  const passes = {};
  if (arg.rules) {
    const rule = document.head.appendChild(document.createElement("style"));
    for (let round = 0; round < arg.rounds; round++) {
      for (const [name, css] of [["as it is", ""], ...arg.rules]) {
        rule.textContent = css;
        el.scrollTop = 0;
        for (let i = 0; i < 30; i++) await frame();
        (passes[name] ??= []).push(await scroll(el, counted));
      }
    }
    rule.remove();
  }
  // The same box, in the same place and of the same size, with plain rows in it.
  const { left, top, width, height } = el.getBoundingClientRect();
  const plainLine = (i) => {
    const line = document.createElement("div");
    line.style.cssText = "height: " + plain.rowHeight + "px; border-bottom: 1px solid #ddd";
    line.textContent = plain.text.split("{i}").join(String(i));
    return line;
  };
  // The rows the list drew, each copied in the flow as often as the copies need it. A static page of
  // 10,000 such rows costs WebKit far more a frame than the rows in view do, so copies stop at 2,000.
  const drawn = [...el.querySelectorAll(row)];
  const drawnInFlow = (i) => {
    const line = drawn[i % drawn.length].cloneNode(true);
    line.style.position = "static";
    line.style.top = "";
    line.style.transform = "";
    // The first row of a run holds the space above it, which its copies do not.
    line.style.marginTop = "";
    return line;
  };
  const copies = Math.min(total, 2000);
  // The list's own rows as it drew them, as many as it holds up to 2,000, in their list's element, saved
  // as a page of their own with the page's style sheets and no script, in a box of the same place and
  // size: what the same rows cost to paint and scroll with nothing drawn as they scroll.
  const quoted = (text) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");
  const attributes = (at) => [...at.attributes].map((a) => " " + a.name + '="' + quoted(a.value) + '"').join("");
  const holder = drawn[0].parentElement;
  const sheets = [...document.querySelectorAll('link[rel="stylesheet"], style')].map((sheet) => sheet.outerHTML).join("");
  const savedRows = Array.from({ length: copies }, (_, i) => drawnInFlow(i).outerHTML).join("");
  // As tall as its rows, as the list's own holder is: a holder whose size does not come from what it
  // holds says so.
  const drawnHeights = drawn.map((at) => at.getBoundingClientRect().height);
  const savedHeight = Array.from({ length: copies }, (_, i) => drawnHeights[i % drawn.length]).reduce((a, b) => a + b, 0);
  const staticPage =
    "<!doctype html><html" + attributes(document.documentElement) + '><head><meta charset="utf-8">' + sheets + "</head><body" + attributes(document.body) + ">" +
    '<div data-static-rows class="' + quoted(el.className) + '" style="position: fixed; overflow-y: auto; left: ' + left + "px; top: " + top + "px; width: " + width + "px; height: " + height + 'px">' +
    "<" + holder.localName + ' class="' + quoted(holder.className) + '" style="height: ' + savedHeight + 'px">' + savedRows + "</" + holder.localName + "></div></body></html>";
  // The list's own rows as it drew them, copied into a box of the same place and size over the page,
  // every row in it from the start: the same rows scrolled without the list drawing them.
  let copied = null;
  if (arg.copies) {
    const copy = document.createElement("div");
    copy.className = el.className;
    copy.style.cssText = "position: fixed; overflow-y: auto; z-index: 2147483647; background: var(--c-canvas); left: " + left + "px; top: " + top + "px; width: " + width + "px; height: " + height + "px";
    for (let i = 0; i < copies; i++) copy.append(drawnInFlow(i));
    document.body.append(copy);
    for (let i = 0; i < 30; i++) await frame();
    copied = await scroll(copy, () => total);
    copy.remove();
  }
  if (arg.inPlace) {
    el.replaceChildren();
    for (let i = 0; i < total; i++) el.append(plainLine(i));
    el.scrollTop = 0;
    for (let i = 0; i < 30; i++) await frame();
    const rows = await scroll(el, () => total);
    return { list, passes, copied, rows, staticPage, box: { width: Math.round(width), height: Math.round(height) } };
  }
  document.body.innerHTML = "";
  const floor = document.createElement("div");
  floor.style.cssText = "position: fixed; overflow-y: auto; left: " + left + "px; top: " + top + "px; width: " + width + "px; height: " + height + "px";
  if (arg.statics) floor.className = el.className;
  for (let i = 0; i < (arg.statics ? copies : total); i++) floor.append(arg.statics ? drawnInFlow(i) : plainLine(i));
  document.body.append(floor);
  for (let i = 0; i < 30; i++) await frame();
  // Every row is in from the start: the pass ends at the end of the box.
  const rows = await scroll(floor, () => total);
  return { list, passes, copied, rows, staticPage, box: { width: Math.round(width), height: Math.round(height) } };
`;

// The static page of the list's rows, opened on its own: its box scrolled alike.
const STATIC = `
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  while (!document.querySelector("[data-static-rows]")) await frame();
  for (let i = 0; i < 30; i++) await frame();
  ${PASS}
  return await scroll(document.querySelector("[data-static-rows]"), () => arg.total);
`;

/** The web process's threads that took half a millisecond or more a frame, busiest first. */
const threads = (run: Run) =>
  Object.entries(run.threads)
    .filter(([, ms]) => ms >= 0.5)
    .sort((a, b) => b[1] - a[1])
    .map(([name, ms]) => `${name} ${ms.toFixed(1)}`)
    .join(", ");

type Run = { frames: number; seconds: number; perSecond: number; work: number; workMedian: number; workP95: number; late: number; lateArriving: number; arrivals: number; missed: number; missedArriving: number; script: number; layout: number; rest: number; cpu: number | null; cpuAll: number | null; threads: Record<string, number> };

const CHOSEN = process.env.LISTS?.split(",");
// SPEED=N flings at N px/s by the clock in place of 12,000.
const FLING = Number(process.env.SPEED ?? SPEED);
// RUNS=N measures every list N times, one after the other.
const RUNS = Number(process.env.RUNS ?? 1);
// RULES='[["a name", "a style sheet"], …]': the list scrolled again with each in turn, ROUNDS times.
const RULES: [string, string][] | null = process.env.RULES ? JSON.parse(process.env.RULES) : null;
const ALL = [
  ["leads", LEADS],
  ["issues", ISSUES],
  ["review", REVIEW],
] as const;

let backend: FakeBackend;
let origin: string;
beforeAll(async () => {
  backend = new FakeBackend(DIST);
  origin = await backend.start();
});
afterAll(async () => {
  await backend.stop();
});

it.skipIf(!webkitAvailable())("scrolls the long lists in WebKitGTK beside their static page and plain rows", async () => {
  const compositing = process.env.COMPOSITING !== "off";
  // Off, as the window runs where there is no GPU: drawn straight into the window, painted by the processor.
  const env: Record<string, string> = compositing ? {} : { WEBKIT_DISABLE_COMPOSITING_MODE: "1", WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1" };
  const step = process.env.STEP ? Number(process.env.STEP) : null;
  const words = (run: Run) =>
    `${run.frames} frames in ${run.seconds.toFixed(1)} s, ${run.perSecond.toFixed(1)} a second, a frame's own work ${run.work.toFixed(2)} ms on average (median ${run.workMedian.toFixed(1)}, p95 ${run.workP95.toFixed(1)}), ${(run.late * 100).toFixed(1)} % of them over 16.7 ms (${run.lateArriving} of them as a page arrived, in ${run.arrivals} such frames; ${run.missed} refreshes not drawn, ${run.missedArriving} of them as a page arrived; of a frame's work, script ${run.script.toFixed(2)} ms, style and layout ${run.layout.toFixed(2)}, the rest ${run.rest.toFixed(2)}), the web process's CPU ${run.cpu === null ? "unread" : `${run.cpu.toFixed(2)} ms`} a frame (${threads(run)})`;
  const ratio = (a: number | null, b: number | null) => (a !== null && b ? `${(a / b).toFixed(2)}×` : "unread");
  // A pass's CPU in all, and a second of it: a list that shows fewer frames spreads the engine's work
  // of each second, mostly its compositing, over fewer of them, which raises its CPU a frame alone.
  const seconds = (run: Run) => (run.cpuAll === null ? "unread" : `${(run.cpuAll / 1000).toFixed(1)} s`);
  const perSecond = (run: Run) => (run.cpuAll === null ? null : run.cpuAll / run.seconds);
  for (let round = 1; round <= RUNS; round++) {
    for (const [key, list] of ALL.filter(([key]) => !CHOSEN || CHOSEN.includes(key))) {
      backend.reset();
      serveWorking(backend);
      list.serve(backend);
      // The benchmark's own call, which the application does not have: the page asks it as each scroll
      // starts and ends.
      backend.on("web_process_cpu" as Scripted, (() => webProcessCpu()) as never);
      const browser: WebKit = await webkit({ env });
      try {
        await browser.open(origin, list.storage);
        const { list: scrolled, passes, copied, rows, staticPage, box } = await browser.run<{ list: Run; passes: Record<string, Run[]>; copied: Run | null; rows: Run; staticPage: string; box: { width: number; height: number } }>(SCROLL, {
          box: list.box,
          closest: list.closest ?? null,
          count: list.count,
          row: list.row,
          total: list.total,
          speed: FLING,
          plain: list.plain,
          css: process.env.EXTRA_CSS ?? null,
          inPlace: process.env.IN_PLACE === "1",
          copies: process.env.COPIED_ROWS === "1",
          statics: process.env.STATIC_ROWS === "1",
          step,
          rules: RULES,
          rounds: Number(process.env.ROUNDS ?? 3),
        });
        // The list's rows saved from the running page, opened as a page of their own in the same window.
        backend.pages.set("/static-rows.html", staticPage);
        await browser.open(`${origin}static-rows.html`);
        const saved = await browser.run<Run>(STATIC, { total: list.total, speed: FLING, step });
        const copies = copied === null ? "" : `; its rows copied, all in from the start, ${words(copied)} (${ratio(copied.cpu, rows.cpu)} the plain rows' CPU a frame)`;
        console.log(
          `${key} in WebKitGTK, run ${round} at load ${loadavg()[0].toFixed(1)} (compositing ${compositing ? "on" : "off"}, a box of ${box.width}×${box.height}, ${step === null ? `${FLING} px/s` : `${step} px a frame`}): ${list.name} ${words(scrolled)}${copies}; ` +
            `its static page ${words(saved)}; ${process.env.STATIC_ROWS === "1" ? "its rows copied in the flow of the emptied page" : "plain rows"} ${words(rows)}; ` +
            `${ratio(scrolled.cpu, saved.cpu)} its static page's CPU a frame and ${ratio(scrolled.perSecond, saved.perSecond)} its frames a second; ${ratio(scrolled.cpu, rows.cpu)} the ${process.env.STATIC_ROWS === "1" ? "copied" : "plain"} rows' CPU a frame and ${ratio(scrolled.perSecond, rows.perSecond)} their frames a second; ` +
            `over the fling ${seconds(scrolled)} of CPU against its static page's ${seconds(saved)} (${ratio(perSecond(scrolled), perSecond(saved))} its CPU a second)`,
        );
        for (const [name, runs] of Object.entries(passes))
          console.log(`${key} again ${name === "as it is" ? "as it is" : `with ${name}`}: ${runs.map((run) => `${run.work.toFixed(1)} ms a frame, ${(run.late * 100).toFixed(1)} % late, script ${run.script.toFixed(1)}, style and layout ${run.layout.toFixed(1)}, the rest ${run.rest.toFixed(1)}, CPU ${run.cpu?.toFixed(1) ?? "unread"} (${threads(run)})`).join(" | ")}`);
      } finally {
        await browser.close();
      }
    }
  }
});
