// A pull request of 5,000 files (about 195,000 diff lines) reviewed in Debian's Chromium: the time
// from the click on the linked pull request to the first rows drawn and then to the whole side tree
// (and the longest task in each), the stream scrolled end to end (frames over 16 ms, how many of how
// many, the longest), the heap at the end, and the time from the stream settling to coloured visible
// lines, hunks first and then the whole sides. Run with `npx vitest run --config vitest.bench.config.ts tests/review.bench.ts`.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import type { Page } from "playwright-core";
import type { Diff, File } from "../src/ipc/generated";
import { arrived, openPage, serveWorking, sharedHarness } from "./browser";
import { MEMBERS } from "./issues.fixtures";
import { BASE, builtDiff, HEAD, linkedPull, serveIssueWithPull } from "./review.fixtures";
import { heapMb, lateWords, plainFloor, scrollThrough, tasks } from "./scrolling";

const LAYERS = [
  { id: "y-ui", name: "UI", description: "What the page draws", folder: "web/src/views", ext: "tsx", count: 1_600 },
  { id: "y-state", name: "State", description: "What the page keeps", folder: "web/src/state", ext: "ts", count: 1_000 },
  { id: "y-server", name: "Server", description: "What answers the page", folder: "server/src/routes", ext: "ts", count: 1_200 },
  { id: "y-store", name: "Storage", description: "Where it is kept", folder: "server/src/store", ext: "ts", count: 600 },
] as const;
const OTHER = 100;
const TESTS = 500;
const TOTAL = LAYERS.reduce((sum, layer) => sum + layer.count, 0) + OTHER + TESTS;

// Each file's base side; the head replaces lines 10–12 with four and drops lines 25–26. The one hunk
// starts at line 2, inside the doc comment, so that line is coloured as code from the hunk alone and
// as a comment from the whole side: that tells the two colourings apart.
function baseLines(i: number, where: string): string[] {
  return [
    "/**",
    ` * The module ${i} of ${where}, with its rows and their labels.`,
    " */",
    'import { useMemo } from "react";',
    `import type { Row${i} } from "./rows";`,
    "",
    "// Reads what the row holds.",
    `export function read${i}(row: Row${i}): string {`,
    '  const label = row.label ?? "none";',
    `  const count = row.items.filter((item) => item.open).length;`,
    `  if (count > ${i % 17}) return \`\${label}: \${count} open\`;`,
    "  return label;",
    "}",
    "",
    `export const LIMIT_${i} = ${i * 3};`,
    "",
    `export class Store${i} {`,
    `  private readonly rows = new Map<string, Row${i}>();`,
    `  put(row: Row${i}): void {`,
    "    this.rows.set(row.id, row);",
    "  }",
    `  get(id: string): Row${i} | undefined {`,
    "    return this.rows.get(id);",
    "  }",
    "  // Kept for the old callers.",
    `  size(): number { return this.rows.size; }`,
    "  clear(): void {",
    "    this.rows.clear();",
    "  }",
    "}",
    "",
    `export function useRows${i}(store: Store${i}, ids: readonly string[]) {`,
    "  return useMemo(() => ids.map((id) => store.get(id)).filter(Boolean), [store, ids]);",
    "}",
    "",
    `export default Store${i};`,
  ];
}

function added(i: number): string[] {
  return [
    `  const open = row.items.filter((item) => item.open && !item.hidden);`,
    `  const count = open.length;`,
    `  if (count > ${i % 17}) return \`\${label}: \${count} open of \${row.items.length}\`;`,
    "  return count === 0 ? `${label} (none open)` : label;",
  ];
}

type Fixture = { file: File; base: string; head: string };

function fixture(path: string, i: number, where: string): Fixture {
  const base = baseLines(i, where);
  const head = [...base.slice(0, 9), ...added(i), ...base.slice(12, 24), ...base.slice(26)];
  const patch = [`@@ -2,${base.length - 1} +2,${head.length - 1} @@`];
  base.forEach((line, at) => {
    if (at === 0) return;
    if (at === 9) patch.push(...[9, 10, 11].map((k) => `-${base[k]}`), ...added(i).map((one) => `+${one}`));
    if ((at >= 9 && at <= 11) || at === 24 || at === 25) {
      if (at >= 24) patch.push(`-${line}`);
      return;
    }
    patch.push(` ${line}`);
  });
  return { file: { path, status: "modified", additions: 4, deletions: 5, patch: patch.join("\n"), previous: null }, base: `${base.join("\n")}\n`, head: `${head.join("\n")}\n` };
}

let n = 0;
const grouped = LAYERS.map((layer) => ({
  layer,
  fixtures: Array.from({ length: layer.count }, (_, k) => fixture(`${layer.folder}/area${k % 40}/module${(n += 1)}.${layer.ext}`, n, layer.name)),
}));
const others = Array.from({ length: OTHER }, (_, k) => fixture(`scripts/tool${k % 5}/script${(n += 1)}.ts`, n, "the scripts"));
const tests = Array.from({ length: TESTS }, (_, k) => fixture(`web/tests/area${k % 20}/module${(n += 1)}.test.ts`, n, "the tests"));
const ALL = [...grouped.flatMap((group) => group.fixtures), ...others, ...tests];
const FILES = ALL.map((one) => one.file);
const CONTENTS = new Map<string, string>(ALL.flatMap((one) => [[`${one.file.path}@${BASE}`, one.base] as const, [`${one.file.path}@${HEAD}`, one.head] as const]));
const STREAMED = ALL.length - TESTS;
const LINES = FILES.reduce((sum, file) => sum + (file.patch ?? "").split("\n").length - 1, 0);

const DIFF: Diff = builtDiff({
  layers: LAYERS.map(({ id, name, description }) => ({ id, name, description })),
  groups: [
    ...grouped.map(({ layer, fixtures }) => ({ layer: layer.id, files: fixtures.map((one, k) => ({ path: one.file.path, why: k % 10 === 0 ? `Why ${one.file.path}` : "" })) })),
    { layer: null, files: others.map((one) => ({ path: one.file.path, why: "" })) },
  ],
  files: TOTAL,
});

// The side tree's groups: one per layer, the files no layer holds, and the tests.
const GROUPS = LAYERS.length + 2;

const LINKED = linkedPull("Every module reads its rows", { additions: 4 * TOTAL, deletions: 5 * TOTAL, changedFiles: TOTAL });

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function serve(wholeSides: boolean) {
  const { backend } = get();
  backend.reset();
  serveWorking(backend);
  serveIssueWithPull(backend, LINKED);
  backend
    .on("org_members", MEMBERS)
    .on("pull_diffs", { diffs: [DIFF] })
    .on("diff_files", { files: FILES, truncated: false })
    .on("diff_views", { paths: [] })
    .on("annotations", { annotations: [] })
    .on("diff_progress", null)
    .on("repository_content", (args) => (wholeSides ? { text: CONTENTS.get(`${args.path}@${args.commit}`) ?? null } : { status: 404, body: "Not served in this run" }));
}

// From the click to the first diff line drawn, with the longest task the page ran meanwhile.
async function open(page: Page) {
  await page.getByRole("navigation", { name: "Where you are" }).waitFor();
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "issue", id: "i-7", page: "all" } })));
  const button = page.locator('[data-pull="northwind/site#118"]').getByRole("button", { name: "northwind/site#118" });
  await button.waitFor();
  await button.evaluate((element) => element.setAttribute("data-bench-open", ""));
  return page.evaluate(async (groups) => {
    const tasks: number[] = [];
    const observer = new PerformanceObserver((list) => list.getEntries().forEach((entry) => tasks.push(entry.duration)));
    observer.observe({ type: "longtask", buffered: false });
    const started = performance.now();
    (window as { clickedAt?: number }).clickedAt = started;
    document.querySelector<HTMLElement>("[data-bench-open]")!.click();
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    while (!document.querySelector('[data-view="pull-review"] [data-line]')) await frame();
    const drawn = performance.now() - started;
    await new Promise((done) => setTimeout(done, 50));
    const first = tasks.length;
    // Then the side tree, a group at a time, while the rest of the stream is laid out.
    while (document.querySelectorAll('nav[aria-label="The changed files"] [role="tree"]').length < groups) await frame();
    const tree = performance.now() - started;
    await new Promise((done) => setTimeout(done, 50));
    observer.disconnect();
    return { drawn, longestTask: Math.max(0, ...tasks.slice(0, first)), tasks: first, tree, longestAfter: Math.max(0, ...tasks.slice(first)), after: tasks.length - first };
  }, GROUPS);
}

// From the stream settling (the drawn rows unchanged over two frames) to every visible line with
// text coloured, and to the whole sides' colours on the visible files' first lines (a comment there).
async function colouring(page: Page, wholeSides: boolean) {
  return page.evaluate(async (wholeSides) => {
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    const box = document.querySelector<HTMLElement>("[data-stream]")!;
    const drawn = () => [...box.querySelectorAll("[data-index]")].map((row) => row.getAttribute("data-index")).join(",");
    let last = drawn();
    let same = 0;
    while (same < 2) {
      await frame();
      const now = drawn();
      same = now === last ? same + 1 : 0;
      last = now;
    }
    const settled = performance.now();
    const inView = () => {
      const area = box.getBoundingClientRect();
      return [...box.querySelectorAll<HTMLElement>("[data-line]")].filter((line) => {
        const at = line.getBoundingClientRect();
        return at.bottom > area.top && at.top < area.bottom;
      });
    };
    const textOf = (line: HTMLElement) => line.lastElementChild?.textContent ?? "";
    const hunksDone = () => inView().every((line) => textOf(line).trim() === "" || line.querySelector(".code-token") !== null);
    // The doc-comment line a whole side colours like the "// Reads what the row holds." line.
    const wholeDone = () => {
      const lines = inView();
      const colourOf = (line: HTMLElement) => line.querySelector<HTMLElement>(".code-token")?.style.getPropertyValue("--token-light") ?? "";
      const plainComment = lines.find((line) => textOf(line).includes("// Reads what the row holds."));
      const docs = lines.filter((line) => textOf(line).includes(" * The module "));
      if (!plainComment || docs.length === 0 || colourOf(plainComment) === "") return false;
      return docs.every((line) => colourOf(line) === colourOf(plainComment));
    };
    let hunks = -1;
    let whole = -1;
    while (performance.now() - settled < 30_000) {
      await frame();
      if (hunks < 0 && hunksDone()) hunks = performance.now() - settled;
      if (hunks >= 0 && (!wholeSides || wholeDone())) {
        whole = wholeSides ? performance.now() - settled : -1;
        break;
      }
    }
    return { hunks, whole, lines: inView().length };
  }, wholeSides);
}

const ms = (value: number) => (value < 0 ? "never (30 s)" : `${value.toFixed(0)} ms`);

// Opened with whole sides served or not; the scroll below is a test of its own, so that
// `-t "opens and colours"` times the opening alone.
it(`opens and colours a pull request of ${TOTAL.toLocaleString("en")} files`, async () => {
  console.log(`${TOTAL} files (${STREAMED} in the stream, ${TESTS} tests behind their toggle), ${LINES} diff lines`);
  for (const wholeSides of [false, true]) {
    serve(wholeSides);
    const page = await openPage(get(), { "remembered:screen": '"settings"' });
    const opened = await open(page);
    const files = await arrived(page, "/ipc/diff_files");
    const first = await colouring(page, wholeSides);
    // A file in the middle, reached through the side tree: its header at the top, its first lines in view.
    // The tree draws only its rows near the view: it is scrolled until the file's row is drawn.
    const file = page.getByRole("tree", { name: "Server" }).getByRole("button", { name: `module${LAYERS[0].count + LAYERS[1].count + 600}.ts`, exact: true });
    await page.evaluate(async (name) => {
      const side = document.querySelector<HTMLElement>('nav[aria-label="The changed files"]')!;
      const drawn = () => [...side.querySelectorAll('[role="tree"][aria-label="Server"] button')].some((b) => b.textContent === name);
      while (!drawn() && side.scrollTop + side.clientHeight < side.scrollHeight - 1) {
        side.scrollTop += side.clientHeight / 2;
        await new Promise((done) => requestAnimationFrame(done));
        await new Promise((done) => requestAnimationFrame(done));
      }
    }, `module${LAYERS[0].count + LAYERS[1].count + 600}.ts`);
    await file.click();
    const middle = await colouring(page, wholeSides);
    const sides = wholeSides ? "whole sides served" : "no whole sides";
    console.log(
      `review (${sides}): first rows ${opened.drawn.toFixed(0)} ms after the click (longest task ${opened.longestTask.toFixed(0)} ms, ${opened.tasks} over 50 ms; the files' answer arrived after ${files.toFixed(0)} ms); ` +
        `whole side tree ${opened.tree.toFixed(0)} ms (longest task after the first rows ${opened.longestAfter.toFixed(0)} ms, ${opened.after} over 50 ms, colouring among them); ` +
        `coloured after settling: at the top hunks ${ms(first.hunks)}${wholeSides ? `, whole sides ${ms(first.whole)}` : ""}; ` +
        `in the middle hunks ${ms(middle.hunks)}${wholeSides ? `, whole sides ${ms(middle.whole)}` : ""} (${middle.lines} lines in view)`,
    );
    await page.context().close();
  }
});

it(`scrolls the stream of a pull request of ${TOTAL.toLocaleString("en")} files`, async () => {
  serve(true);
  const page = await openPage(get(), { "remembered:screen": '"settings"' });
  await open(page);
  await colouring(page, true);
  const figures = await scrollThrough(page, "[data-stream]", "[data-stream]", 0);
  const height = await page.evaluate(() => document.querySelector<HTMLElement>("[data-stream]")!.scrollHeight);
  console.log(
    `review stream (${(height / 1e6).toFixed(2)} Mpx): ${figures.frames} frames in ${figures.seconds.toFixed(1)} s${figures.seconds >= 300 ? " (stopped before the end)" : ""}, ${lateWords(figures)}, median ${figures.median.toFixed(1)} ms, p95 ${figures.p95.toFixed(1)} ms, longest ${figures.longest.toFixed(1)} ms, ${tasks(figures)}; heap ${(await heapMb(page)).toFixed(1)} MB`,
  );
  console.log(await plainFloor(page, 20_000, { width: "1000px", rowHeight: 20, text: "  const label = row.label ?? {i};" }, { "the stream": figures }));
});
