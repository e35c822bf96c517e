// The long run of the shared editor's seeded random scripts (shared-lab/), which the page's tests run
// a short set of: SCRIPTS scripts (2,000 by default) from seed FIRST (1), of two and three members in
// turn and LENGTH (60) steps each, every step checked as the tests check it. Prints how many ran, how
// many steps were compared with the stock binding, where and why the stock binding stopped being
// sound, the content that did not fit and was made to, and each script that failed, with its seed.
// Run with `npx vitest run --config vitest.bench.config.ts tests/shared-editing.bench.ts`.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openSharedLab } from "./shared-lab/open";

const SCRIPTS = Number(process.env.SCRIPTS ?? 2000);
const FIRST = Number(process.env.FIRST ?? 1);
const LENGTH = Number(process.env.LENGTH ?? 60);

let page: Page;
let close: () => Promise<void>;

beforeAll(async () => {
  ({ page, close } = await openSharedLab());
});
afterAll(async () => {
  await close?.();
});

it(`runs ${SCRIPTS} random scripts of ${LENGTH} steps`, async () => {
  let steps = 0;
  let compared = 0;
  let errors = 0;
  let told = 0;
  let blocks = 0;
  let undoApart = 0;
  const members = [0, 0, 0, 0];
  const unsound = new Map<string, number>();
  const failed: string[] = [];
  const started = Date.now();
  for (let seed = FIRST; seed < FIRST + SCRIPTS; seed++) {
    const count = seed % 2 === 0 ? 2 : 3;
    const outcome = await page.evaluate(([seed, count, length]) => {
      const { script: _script, ...rest } = window.sharedLab.random(seed, count, length);
      return rest;
    }, [seed, count, LENGTH] as const);
    members[count]++;
    steps += outcome.steps;
    compared += outcome.compared;
    errors += outcome.errors;
    told += outcome.told;
    blocks = Math.max(blocks, outcome.blocks);
    if (outcome.yjsUndo !== null) undoApart++;
    if (outcome.unsound) unsound.set(outcome.unsound.why.replace(/\d+/g, "N"), (unsound.get(outcome.unsound.why.replace(/\d+/g, "N")) ?? 0) + 1);
    if (outcome.failures.length > 0) failed.push(`seed ${seed} (${count} members): ${outcome.failures[0].slice(0, 600)}`);
  }
  console.log(
    [
      `${SCRIPTS} scripts from seed ${FIRST} (${members[2]} of two members, ${members[3]} of three), ${steps} steps, documents up to ${blocks} blocks, in ${Math.round((Date.now() - started) / 1000)} s`,
      `${compared} steps compared with the stock binding while it was sound; it stopped being sound in ${[...unsound.values()].reduce((a, b) => a + b, 0)} scripts:`,
      ...[...unsound].map(([why, n]) => `  ${n}: ${why}`),
      `${errors} times content that did not fit the schema was made to fit, and a member was told ${told} times that something of theirs could not be kept`,
      `${undoApart} scripts where Yjs's undo left a member's shared document unlike the one its updates make, which the others then cannot hold (the members are not compared after it)`,
      `${failed.length} scripts failed${failed.length > 0 ? ":" : ""}`,
      ...failed.slice(0, 20).map((line) => `  ${line}`),
    ].join("\n"),
  );
  expect(failed).toEqual([]);
  // However long the scripts take: they are counted, not timed.
}, 24 * 3600_000);
