// Measures Content › Scheduled's calendar with a month of 300 scheduled posts: from pressing
// "Calendar" to every day's chips drawn (month view), from pressing "Week" to
// the week's chips, and from "Month" back to the month,
// the median of a few rounds in fresh pages. Run with
// `npx vitest run --config vitest.bench.config.ts tests/calendar.bench.ts`; the tests do not run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { listed } from "./lists.fixtures";
import type { Listed } from "../src/ipc/generated";

const ROUNDS = 5;
const POSTS = 300;
// A Wednesday in February 2026, a month of 28 days.
const NOW = new Date(2026, 1, 11, 7, 0);

function month(): Listed[] {
  return Array.from({ length: POSTS }, (_, i) =>
    listed(`s-${i}`, `Post ${i}\nWith a second line of text to show muted.`, {
      status: "scheduled",
      channels: ["li-ada", "x-north"],
      scheduledAt: new Date(2026, 1, 1 + (i % 28), 8 + (i % 11), (i * 7) % 60).getTime(),
    }),
  );
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

/** Presses a button by its text inside a group and waits, in the page, until `count` chips are drawn. */
function timed(page: Page, group: string, button: string, count: number): Promise<number> {
  return page.evaluate(
    async ({ group, button, count }) => {
      const target = [...document.querySelectorAll(`[role=group][aria-label="${group}"] button`)].find((b) => b.textContent === button);
      if (!(target instanceof HTMLElement)) throw new Error(`no ${button} button`);
      const start = performance.now();
      const done = new Promise<void>((resolve) => {
        const check = () => {
          if (document.querySelectorAll("[data-chip]").length < count) return false;
          seen.disconnect();
          resolve();
          return true;
        };
        const seen = new MutationObserver(check);
        seen.observe(document.body, { childList: true, subtree: true });
      });
      target.click();
      await done;
      // The frame that shows it.
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return performance.now() - start;
    },
    { group, button, count },
  );
}

it("renders a month of 300 scheduled posts in the calendar", async () => {
  const months: number[] = [];
  const weeks: number[] = [];
  const again: number[] = [];
  const h = get();
  const rows = month();
  const weekOf = rows.filter((r) => r.scheduledAt! >= new Date(2026, 1, 9).getTime() && r.scheduledAt! < new Date(2026, 1, 16).getTime()).length;
  for (let round = 0; round < ROUNDS; round++) {
    h.backend.reset();
    serveWorking(h.backend);
    h.backend.on("channels", []).on("publications", ({ span, from }) => {
      if (!span) return { publications: rows.slice(0, 50), next: null };
      const inside = rows.filter((r) => r.scheduledAt! >= span.after && r.scheduledAt! <= span.before);
      // Pages of 100, as the server answers them.
      const start = from ? Number(from) : 0;
      return { publications: inside.slice(start, start + 100), next: start + 100 < inside.length ? String(start + 100) : null };
    });
    const page = await openPage(
      h,
      {
        "remembered:screen": '"content"',
        "remembered:pages": JSON.stringify({ leads: "leads", content: "scheduled", work: "mine", settings: "account" }),
        "remembered:scheduled-calendar": '"month"',
      },
      undefined,
      undefined,
      NOW,
    );
    await page.locator("[data-publication]").first().waitFor();
    months.push(await timed(page, "Show as", "Calendar", 28 * 3));
    weeks.push(await timed(page, "Calendar view", "Week", weekOf));
    again.push(await timed(page, "Calendar view", "Month", 28 * 3));
    await page.context().close();
  }
  console.log(`month of ${POSTS} posts, "Calendar" to drawn: median ${median(months).toFixed(0)} ms (${months.map((r) => r.toFixed(0)).join(", ")})`);
  console.log(`the month again, "Month" to drawn: median ${median(again).toFixed(0)} ms (${again.map((r) => r.toFixed(0)).join(", ")})`);
  console.log(`the week of Feb 9 (${weekOf} chips), "Week" to drawn: median ${median(weeks).toFixed(0)} ms (${weeks.map((r) => r.toFixed(0)).join(", ")})`);
});
