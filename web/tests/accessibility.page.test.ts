// Every screen as axe-core checks it, in the light and the dark theme at the window's first size:
// a serious or critical violation fails, and each is printed with its rule, its node and its screen.
// The rules of the page's structure (landmarks, heading levels, allowed roles) fail at any impact.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { sharedHarness } from "./browser";
import { axeViolations, describe as described, failing, STRUCTURE_RULES, tally, type Violation } from "./axe";
import { openScreen, SCREENS, THEMES, type Screen, type Theme } from "./screens";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const found: { screen: string; theme: string; violations: Violation[] }[] = [];

async function check(screen: Screen, theme: Theme): Promise<{ violations: Violation[]; structure: Violation[] }> {
  const page = await openScreen(get(), screen, theme);
  const violations = await axeViolations(page);
  // The structure is the same in both themes: read once.
  const structure = theme === THEMES[0] ? await axeViolations(page, { type: "rule", values: STRUCTURE_RULES }) : [];
  await page.context().close();
  return { violations, structure };
}

describe("every screen as axe-core checks it", () => {
  it.each(SCREENS.map((screen) => [screen.name, screen] as const))("%s", async (name, screen) => {
    const failed: string[] = [];
    const misbuilt: string[] = [];
    for (const theme of THEMES) {
      const { violations, structure } = await check(screen, theme);
      found.push({ screen: name, theme, violations });
      failed.push(...described(`${name} (${theme})`, violations.filter(failing)));
      misbuilt.push(...described(name, structure));
    }
    expect(failed.length, failed.join("\n")).toBe(0);
    expect(misbuilt, "the structure").toEqual([]);
  });

  afterAll(() => {
    if (found.length > 0) console.log(`axe-core over ${new Set(found.map((f) => f.screen)).size} screens\n${tally(found)}`);
  });
});
