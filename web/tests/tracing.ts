// Where a browser's main thread spends its time while a benchmark runs: a Chrome trace of the
// renderer's main thread, summed into script, style, layout, paint and the rest, each event counted
// by its own time (the time of the events inside it taken off).
import type { CDPSession, Page } from "playwright-core";

type TraceEvent = { name: string; ph: string; ts: number; dur?: number; pid: number; tid: number; args?: { name?: string; data?: Record<string, unknown> } };

export type Spent = { script: number; style: number; layout: number; paint: number; other: number; byName: [string, number][]; majorGcs: number };

// Which kind of work an event is, by the start of its name; the first match wins.
const KINDS: [RegExp, keyof Omit<Spent, "byName" | "majorGcs">][] = [
  [/^(FunctionCall|EvaluateScript|v8\.|V8\.|MajorGC|MinorGC|BlinkGC|TimerFire|EventDispatch|FireAnimationFrame|RunMicrotasks|SerializedScriptValue|PageAnimator::serviceScriptedAnimations)/, "script"],
  [/^(ParseHTML|UpdateLayoutTree|RecalculateStyles|Document::(recalcStyle|rebuildLayoutTree|updateStyle)|StyleEngine)/, "style"],
  [/^(Layout|LocalFrameView::performLayout|InlineNode::|HitTest|IntersectionObserver|ResizeObserver|LocalFrameView::NotifyResizeObservers|Blink\.ForcedStyleAndLayout)/, "layout"],
  [/^(UpdateLayer|PrePaint|Paint|PaintImage|Layerize|Commit|CompositeLayers|RasterTask|PaintArtifactCompositor|Blink\.(PrePaint|Paint|CompositingInputs)|CullRectUpdate|ScrollLayer)/, "paint"],
];

// The timeline's own events only: the finer ones would fill the buffer within seconds of a long scroll.
const TRACED = ["devtools.timeline", "disabled-by-default-devtools.timeline"];

async function startTrace(page: Page): Promise<CDPSession> {
  const cdp = await page.context().newCDPSession(page);
  // A long scroll keeps its first 400 MB of events: the shares below are of that part.
  await cdp.send("Tracing.start", { traceConfig: { includedCategories: TRACED, recordMode: "recordUntilFull", traceBufferSizeInKb: 400_000 } as never, transferMode: "ReturnAsStream" });
  return cdp;
}

async function endTrace(cdp: CDPSession): Promise<Spent> {
  const done = new Promise<string>((resolve) => cdp.once("Tracing.tracingComplete", (event) => resolve(event.stream!)));
  await cdp.send("Tracing.end");
  const stream = await done;
  let text = "";
  for (;;) {
    const { data, eof, base64Encoded } = await cdp.send("IO.read", { handle: stream, size: 1 << 20 });
    text += base64Encoded ? Buffer.from(data, "base64").toString("utf8") : data;
    if (eof) break;
  }
  await cdp.send("IO.close", { handle: stream });
  const parsed = JSON.parse(text) as { traceEvents: TraceEvent[] } | TraceEvent[];
  return spent(Array.isArray(parsed) ? parsed : parsed.traceEvents);
}

function spent(events: TraceEvent[]): Spent {
  const main = events.find((e) => e.ph === "M" && e.name === "thread_name" && e.args?.name === "CrRendererMain");
  const own = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && (e.ph === "X" || e.ph === "B" || e.ph === "E"));
  // Complete events, begin and end pairs turned into spans.
  const spans: { name: string; start: number; end: number }[] = [];
  const open: TraceEvent[] = [];
  for (const e of own.sort((a, b) => a.ts - b.ts)) {
    if (e.ph === "X") spans.push({ name: e.name, start: e.ts, end: e.ts + (e.dur ?? 0) });
    else if (e.ph === "B") open.push(e);
    else {
      const at = open.map((o) => o.name).lastIndexOf(e.name);
      if (at >= 0) spans.push({ name: e.name, start: open.splice(at, 1)[0].ts, end: e.ts });
    }
  }
  spans.sort((a, b) => a.start - b.start || b.end - a.end);
  const self = new Map<string, number>();
  const stack: { name: string; end: number; inner: number; start: number }[] = [];
  const close = (until: number) => {
    while (stack.length && stack[stack.length - 1].end <= until) {
      const top = stack.pop()!;
      self.set(top.name, (self.get(top.name) ?? 0) + (top.end - top.start - top.inner));
      if (stack.length) stack[stack.length - 1].inner += top.end - top.start;
    }
  };
  for (const s of spans) {
    close(s.start);
    stack.push({ name: s.name, end: s.end, inner: 0, start: s.start });
  }
  close(Infinity);
  // Each full collection makes a frame or two late while a list scrolls (its pause, then the DOM's
  // sweeping in 5 ms tasks), so how many there were is counted beside the time.
  const out: Spent = { script: 0, style: 0, layout: 0, paint: 0, other: 0, byName: [], majorGcs: spans.filter((s) => s.name === "MajorGC").length };
  for (const [name, us] of self) {
    const kind = KINDS.find(([match]) => match.test(name))?.[1];
    if (kind) out[kind] += us / 1000;
    else out.other += us / 1000;
  }
  out.byName = [...self].map(([n, us]): [string, number] => [n, us / 1000]).sort((a, b) => b[1] - a[1]).slice(0, 25);
  return out;
}

/** Each kind's time, and its share of `over` ms (the scroll's length). */
function spentWords(s: Spent, over: number): string {
  const one = (name: string, ms: number) => `${name} ${ms.toFixed(0)} ms (${((ms / over) * 100).toFixed(0)} %)`;
  return [one("script", s.script), one("style", s.style), one("layout", s.layout), one("paint", s.paint), one("other", s.other), `${s.majorGcs} full collections`].join(", ");
}

type ProfileNode = { id: number; callFrame: { functionName: string; url: string; lineNumber: number; columnNumber: number }; children?: number[] };

/** A sampled profile of the page's script: each function's own time, the longest first. */
async function startProfile(page: Page): Promise<CDPSession> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  await cdp.send("Profiler.start");
  return cdp;
}

async function endProfile(cdp: CDPSession, count = Number(process.env.PROFILE_ROWS ?? 30)): Promise<string> {
  const { profile } = await cdp.send("Profiler.stop");
  const nodes = new Map<number, ProfileNode>((profile.nodes as ProfileNode[]).map((n) => [n.id, n]));
  const own = new Map<string, number>();
  const samples = profile.samples ?? [];
  const deltas = profile.timeDeltas ?? [];
  for (let i = 0; i < samples.length; i++) {
    const frame = nodes.get(samples[i])!.callFrame;
    const name = `${frame.functionName || "(anonymous)"} ${frame.url.split("/").pop()}:${frame.lineNumber + 1}:${frame.columnNumber + 1}`;
    own.set(name, (own.get(name) ?? 0) + (deltas[i + 1] ?? 0) / 1000);
  }
  return [...own].sort((a, b) => b[1] - a[1]).slice(0, count).map(([n, ms]) => `  ${ms.toFixed(0).padStart(6)} ms  ${n}`).join("\n");
}

/**
 * Runs `work` on `page`; with TRACE set, prints where the main thread's time went over it, by kind and
 * by event, and with PROFILE the script's own time by function (build the page with
 * `npx vite build --minify false` for names).
 */
export async function watched<T>(page: Page, what: string, work: () => Promise<T>): Promise<T> {
  const trace = process.env.TRACE ? await startTrace(page) : null;
  const profile = process.env.PROFILE ? await startProfile(page) : null;
  const started = Date.now();
  const result = await work();
  const took = Date.now() - started;
  if (profile) console.log(`${what}: script by function\n${await endProfile(profile)}`);
  if (trace) {
    const spent = await endTrace(trace);
    console.log(`${what}, main thread over ${(took / 1000).toFixed(1)} s: ${spentWords(spent, took)}\n${spent.byName.map(([n, ms]) => `  ${n} ${ms.toFixed(0)}`).join("\n")}`);
  }
  return result;
}
