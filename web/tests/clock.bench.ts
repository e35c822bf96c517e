// Shows the scroll benchmarks' frame clock counting late frames where the page made them late and
// only there: plain rows scrolled with stalls put in on purpose (see `clockCheck` in scrolling.ts).
// Run with `npx vitest run --config vitest.bench.config.ts tests/clock.bench.ts`; the tests never run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import { openPage, sharedHarness } from "./browser";
import { clockCheck } from "./scrolling";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

it("counts the frames a stall makes late, and no others", async () => {
  const page = await openPage(get(), { "remembered:screen": '"settings"' });
  console.log(await clockCheck(page, { width: "22rem", rowHeight: 76, text: "Lead {i} · Posted · a few words about work and what it takes" }));
});
