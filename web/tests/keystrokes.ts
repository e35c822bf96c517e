// How long a keystroke takes to reach the screen in Debian's Chromium, for the benchmarks: from the
// key down to the next frame laid out, and the floor of the same keys typed into a plain text area
// on the same page.
//
// The frame figure holds the wait for the browser's next frame (up to a frame's length, 16.7 ms), so
// even the plain text area sits near that at the 95th percentile. Each key is therefore also timed
// by the page's own work alone: from the key down until its events' listeners and the microtasks they
// queued are done, plus the next frame from its vsync (or from the end of the key's work, when that
// came later) until it is drawn; the wait between the two is left out.
import type { Browser, Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export type Typed = { keys: number; median: number; p95: number; work: { median: number; p95: number } };

type Watched = { keystrokes: number[]; worked: number[] };

const quantile = (values: number[], q: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];

// The same script times keys in the application's window, where WebKitWebDriver injects it.
const KEY_WATCH = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "key-watch.js"), "utf8");

/** Starts timing every key pressed on the page: each key until the frame after it has been laid out. */
export async function watchKeys(page: Page): Promise<void> {
  await page.evaluate(KEY_WATCH);
}

/** Presses `key` `count` times, each once the frame after the previous one is drawn, and sums them up. */
export async function typeKeys(page: Page, count: number, key = "x"): Promise<Typed> {
  await watchKeys(page);
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    await page.waitForFunction((n) => (window as unknown as Watched).worked.length >= n, i + 1);
  }
  const { keystrokes, worked } = await page.evaluate(() => {
    const w = window as unknown as Watched;
    return { keystrokes: w.keystrokes, worked: w.worked };
  });
  return { keys: keystrokes.length, median: quantile(keystrokes, 0.5), p95: quantile(keystrokes, 0.95), work: { median: quantile(worked, 0.5), p95: quantile(worked, 0.95) } };
}

/** The same keys typed into a plain text area added to the page, which is then taken away. */
export async function plainTyping(page: Page, count: number): Promise<Typed> {
  await page.evaluate(() => {
    const area = document.createElement("textarea");
    area.id = "plain-typing";
    area.style.cssText = "position: fixed; inset: auto 0 0 auto; width: 300px; height: 80px; z-index: 99999";
    document.body.append(area);
    area.focus();
  });
  const typed = await typeKeys(page, count);
  await page.evaluate(() => document.getElementById("plain-typing")?.remove());
  return typed;
}

const ms = (n: number) => `${n.toFixed(1)} ms`;

export function typedLine(name: string, typed: Typed, floor: Typed): string {
  return (
    `${name}: a keystroke until the frame after it: median ${ms(typed.median)}, 95th percentile ${ms(typed.p95)} (${typed.keys} keys); ` +
    `a plain text area: median ${ms(floor.median)}, 95th percentile ${ms(floor.p95)}; ` +
    `the page's own work per keystroke (without the wait for the frame): median ${ms(typed.work.median)}, 95th percentile ${ms(typed.work.p95)}; ` +
    `in the plain text area: median ${ms(floor.work.median)}, 95th percentile ${ms(floor.work.p95)}`
  );
}

/** An editor's document, and where its caret is: the child indexes from the editor down to its node. */
type Held = { html: string; width: number; path: number[]; offset: number };

function heldDocument(page: Page, selector: string): Promise<Held> {
  return page.evaluate((selector) => {
    const root = document.querySelector<HTMLElement>(selector)!;
    const selection = getSelection()!;
    const path: number[] = [];
    for (let node = selection.focusNode; node && node !== root; node = node.parentNode) path.unshift([...node.parentNode!.childNodes].indexOf(node as ChildNode));
    return { html: root.innerHTML, width: root.clientWidth, path, offset: selection.focusOffset };
  }, selector);
}

/** Focuses the editable area `selector` and puts the caret where `held`'s was. */
function placeCaret(page: Page, selector: string, held: Held): Promise<void> {
  return page.evaluate(
    ({ selector, path, offset }) => {
      const area = document.querySelector<HTMLElement>(selector)!;
      area.focus();
      let node: Node = area;
      for (const at of path) node = node.childNodes[at] ?? node;
      getSelection()!.collapse(node, offset);
    },
    { selector, path: held.path, offset: held.offset },
  );
}

/**
 * The same keys typed into a copy of an editor's document in a plain editable area, with the editor
 * hidden meanwhile: the browser's own cost of editing that much text, which no editor goes under.
 * The caret goes where the editor's is.
 */
export async function editableTyping(page: Page, editor: string, count: number): Promise<Typed> {
  const held = await heldDocument(page, editor);
  await page.evaluate((selector) => {
    const shown = document.querySelector<HTMLElement>(selector)!;
    const copy = document.createElement("div");
    copy.id = "plain-editable";
    copy.className = shown.className;
    copy.contentEditable = "true";
    copy.innerHTML = shown.innerHTML;
    shown.style.display = "none";
    shown.after(copy);
  }, editor);
  await placeCaret(page, "#plain-editable", held);
  const typed = await typeKeys(page, count);
  await page.evaluate((selector) => {
    document.getElementById("plain-editable")?.remove();
    document.querySelector<HTMLElement>(selector)!.style.display = "";
  }, editor);
  return typed;
}

/**
 * The same keys typed into an editor's document alone on an empty page: its HTML in a plain editable
 * area as wide as the editor, with none of the page's styles or scripts, the caret where the editor's
 * is. What the browser costs for that much text wherever it is.
 */
export async function bareTyping(browser: Browser, editor: Page, selector: string, count: number): Promise<Typed> {
  const held = await heldDocument(editor, selector);
  const page = await browser.newPage({ viewport: editor.viewportSize() ?? undefined });
  try {
    await page.setContent(`<!doctype html><div contenteditable="true" style="width: ${held.width}px">${held.html}</div>`);
    await placeCaret(page, "[contenteditable]", held);
    return await typeKeys(page, count);
  } finally {
    await page.close();
  }
}

export function floorLine(name: string, floor: Typed): string {
  return `${name}: a keystroke until the frame after it: median ${ms(floor.median)}, 95th percentile ${ms(floor.p95)}; its own work: median ${ms(floor.work.median)}, 95th percentile ${ms(floor.work.p95)}`;
}
