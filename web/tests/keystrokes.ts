// How long a keystroke takes to reach the screen in Debian's Chromium, for the benchmarks: from the
// key down to the next frame laid out, and the floor of the same keys typed into a plain text area
// on the same page.
import type { Page } from "playwright-core";

export type Typed = { keys: number; median: number; p95: number };

type Watched = { keystrokes: number[] };

const quantile = (values: number[], q: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];

/** Starts timing every key pressed on the page: each key until the frame after it has been laid out. */
export async function watchKeys(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as Watched & { watchingKeys?: boolean };
    w.keystrokes = [];
    if (w.watchingKeys) return;
    w.watchingKeys = true;
    document.addEventListener(
      "keydown",
      () => {
        const at = performance.now();
        requestAnimationFrame(() => {
          // Reading a size makes the frame lay out what the key changed, so the layout is counted.
          void document.body.offsetHeight;
          w.keystrokes.push(performance.now() - at);
        });
      },
      true,
    );
  });
}

/** Presses `key` `count` times, each once the frame after the previous one is in, and sums them up. */
export async function typeKeys(page: Page, count: number, key = "x"): Promise<Typed> {
  await watchKeys(page);
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    await page.waitForFunction((n) => (window as unknown as Watched).keystrokes.length >= n, i + 1);
  }
  const each = await page.evaluate(() => (window as unknown as Watched).keystrokes);
  return { keys: each.length, median: quantile(each, 0.5), p95: quantile(each, 0.95) };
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

export function typedLine(name: string, typed: Typed, floor: Typed): string {
  return `${name}: a keystroke until the frame after it: median ${typed.median.toFixed(1)} ms, 95th percentile ${typed.p95.toFixed(1)} ms (${typed.keys} keys); a plain text area: median ${floor.median.toFixed(1)} ms, 95th percentile ${floor.p95.toFixed(1)} ms`;
}
