// A view's first render and the chunks it loads, shared by the benchmarks that open a view.
import type { Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { DIST } from "./browser";

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The size of a built file compressed the way the application carries it. */
export const brotli = (bytes: Buffer) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

/** The scripts a page asks for from now on, by file name. */
export function scriptsLoaded(page: Page): string[] {
  const loaded: string[] = [];
  page.on("request", (request) => {
    const name = new URL(request.url()).pathname.split("/").pop() ?? "";
    if (name.endsWith(".js")) loaded.push(name);
  });
  return loaded;
}

/**
 * Timed inside the page: from pressing the first element `press` matches (with `text` as its
 * whole text, when given) to the moment every selector of `drawn` matches.
 */
export async function timeToDrawn(page: Page, press: { selector: string; text?: string }, drawn: string[]): Promise<number> {
  const [took] = await timesToDrawn(page, press, [drawn]);
  return took;
}

/** As `timeToDrawn`, for each of several stages: the time to each stage's selectors all matching. */
export function timesToDrawn(page: Page, press: { selector: string; text?: string }, stages: string[][]): Promise<number[]> {
  return page.evaluate(async ({ press, stages }) => {
    const target = [...document.querySelectorAll(press.selector)].find((el) => press.text === undefined || el.textContent === press.text);
    if (!(target instanceof HTMLElement)) throw new Error(`nothing to press: ${press.selector}`);
    const start = performance.now();
    const times: (number | undefined)[] = stages.map(() => undefined);
    const done = new Promise<void>((resolve) => {
      const seen = new MutationObserver(() => {
        stages.forEach((drawn, at) => {
          if (times[at] === undefined && drawn.every((selector) => document.querySelector(selector))) times[at] = performance.now() - start;
        });
        if (times.every((t) => t !== undefined)) {
          seen.disconnect();
          resolve();
        }
      });
      seen.observe(document.body, { childList: true, subtree: true, attributes: true });
    });
    target.click();
    await done;
    return times as number[];
  }, { press, stages });
}

/** Prints the renders' median and each chunk's size, raw and compressed, then their sum under `label`. */
export function report(what: string, renders: number[], chunks: Set<string>, label: string): void {
  console.log(`first render of ${what}: median ${median(renders).toFixed(0)} ms (${renders.map((r) => r.toFixed(0)).join(", ")})`);
  let raw = 0;
  let packed = 0;
  for (const name of [...chunks].sort()) {
    const bytes = readFileSync(join(DIST, "assets", name));
    const size = brotli(bytes);
    raw += bytes.length;
    packed += size;
    console.log(`${name}\t${bytes.length} bytes\tbrotli ${size}`);
  }
  console.log(`${label}\t${raw} bytes\tbrotli ${packed}`);
}
