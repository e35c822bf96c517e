// Drags a card across the Ideas board of three columns of 500 ideas each, in Debian's Chromium, and
// prints the frames over 16 ms while it moves (how many, of how many, and the longest), beside an
// idle frame for comparison. Run with `npx vitest run --config vitest.bench.config.ts tests/ideas.bench.ts`;
// the tests never run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import { idleFrame, openPage, serveWorking, sharedHarness } from "./browser";
import { member } from "./fixtures";
import { AT_IDEAS, contentTag, group, idea, linked } from "./ideas.fixtures";

const PER_COLUMN = 500;
const ROUNDS = 3;

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const body = (i: number) => `Idea ${i}: ${"a line about what we could post next, ".repeat(1 + (i % 3))}\nWhy it matters\nWho it is for`;

function serveBoard(): void {
  const { backend } = get();
  serveWorking(backend);
  const groups = [group("g1", "New", 0, PER_COLUMN), group("g2", "Drafting", 1, PER_COLUMN), group("g3", "Ready", 2, PER_COLUMN)];
  const tags = [contentTag("t1", "Hiring"), contentTag("t2", "Launch")];
  const ideas = new Map(
    groups.map((g, column) => [
      g.id,
      Array.from({ length: PER_COLUMN }, (_, i) =>
        idea(`${g.id}-${i}`, g.id, body(column * PER_COLUMN + i), {
          position: i,
          tags: i % 4 === 0 ? tags : [],
          issues: i % 5 === 0 ? [linked(`iss${i}`, i, "Carry it out", { assigneeId: "u-bo" })] : [],
        }),
      ),
    ]),
  );
  backend
    .on("org_members", [member("u-bo", "Bo Diaz")])
    .on("idea_groups", groups)
    .on("content_tags", tags)
    // One page a column: the drag is measured, not the loading.
    .on("ideas", ({ filter }) => ({ ideas: ideas.get(filter.group ?? "") ?? [], next: null }))
    .on("move_idea", ({ id, groupId }) => ({ ...[...ideas.values()].flat().find((i) => i.id === id)!, groupId }));
}

it.each([
  ["drags a card", true],
  ["moves the pointer without a drag, for comparison", false],
])("%s across three columns of 500 ideas", async (_, dragging) => {
  const results: { frames: number; slow: number; over20: number; over33: number; median: number; longest: number }[] = [];
  let idle = 0;
  for (let round = 0; round < ROUNDS; round++) {
    get().backend.reset();
    serveBoard();
    const page = await openPage(get(), AT_IDEAS, { width: 1400, height: 900 });
    await page.locator('[data-column="g3"] [data-card]').nth(PER_COLUMN - 1).waitFor({ state: "attached", timeout: 60_000 });
    idle = await idleFrame(page, 60);
    const card = (await page.locator('[data-column="g1"] [data-card]').first().boundingBox())!;
    const target = (await page.locator('[data-column="g3"]').boundingBox())!;
    await page.evaluate(() => {
      const held = window as unknown as { frames: number[]; recording: boolean };
      held.frames = [];
      held.recording = true;
      let last = performance.now();
      const tick = () => {
        const now = performance.now();
        held.frames.push(now - last);
        last = now;
        if (held.recording) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    const x = card.x + card.width / 2;
    const y = card.y + card.height / 2;
    await page.mouse.move(x, y);
    if (dragging) await page.mouse.down();
    await page.mouse.move(x + 12, y + 4, { steps: 3 });
    const steps = 90;
    const toX = target.x + target.width / 2;
    for (let i = 1; i <= steps; i++) {
      await page.mouse.move(x + ((toX - x) * i) / steps, y + 30 * Math.sin((i / steps) * Math.PI));
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
    }
    if (dragging) await page.mouse.up();
    const frames = await page.evaluate(() => {
      const held = window as unknown as { frames: number[]; recording: boolean };
      held.recording = false;
      return held.frames.slice(1);
    });
    const sorted = [...frames].sort((a, b) => a - b);
    results.push({
      frames: frames.length,
      slow: frames.filter((f) => f > 16.7).length,
      over20: frames.filter((f) => f > 20).length,
      over33: frames.filter((f) => f > 33.4).length,
      median: sorted[Math.floor(sorted.length / 2)],
      longest: sorted[sorted.length - 1],
    });
    const worst = frames.map((f, i) => [f, i] as const).sort((a, b) => b[0] - a[0]).slice(0, 5);
    console.log(`  longest frames (ms at frame): ${worst.map(([f, i]) => `${f.toFixed(0)}@${i}`).join(", ")}`);
    await page.context().close();
  }
  console.log(`idle frame: ${idle.toFixed(1)} ms`);
  for (const [i, r] of results.entries()) {
    console.log(`round ${i + 1}: ${r.slow} of ${r.frames} frames over 16 ms (${r.over20} over 20 ms, ${r.over33} over 33 ms), median ${r.median.toFixed(1)} ms, longest ${r.longest.toFixed(1)} ms`);
  }
});
