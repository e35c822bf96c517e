// Measures a keystroke in the issue's description where members type it, at 1,000 and 50,000
// characters, in its room over the fake relay, beside a plain text area on the same page (the
// strategy's fields are measured by strategy.bench.ts): each key until the frame after it and the
// page's own work per key, median and 95th percentile, in milliseconds (with TRACE=1 or PROFILE=1,
// where the page's time went while the keys were typed). Run with `npx vitest run --config
// vitest.bench.config.ts tests/typing.bench.ts`; the tests never run it.
import { afterAll, afterEach, beforeAll, beforeEach, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { plainTyping, typedLine, typeKeys } from "./keystrokes";
import { watched } from "./tracing";
import { issue, LABELS, MEMBERS } from "./issues.fixtures";
import type { Issue } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const KEYS = 60;

// Paragraphs, headings and lists of marked text, until the text holds `size` characters.
function description(size: number): string {
  const blocks: string[] = [];
  for (let i = 0; blocks.join("\n\n").length < size; i++) {
    blocks.push([`## Step ${i}`, `Some **bold** words and a [link](https://example.com/${i}) in paragraph ${i}, long enough to wrap over a line or two of the page.`, `- one of ${i}\n- two of ${i}`][i % 3]);
  }
  return blocks.join("\n\n").slice(0, size);
}

/** Types at the end of the editor named `name`, then into a plain text area on the same page. */
async function typeAtEnd(page: Page, name: string, what: string): Promise<void> {
  const box = page.getByRole("textbox", { name, exact: true });
  await box.locator("p").last().click();
  await page.waitForFunction((name) => document.activeElement?.closest(`[aria-label="${name}"]`) !== null, name);
  await page.keyboard.press("End");
  const typed = await watched(page, what, () => typeKeys(page, KEYS));
  const floor = await plainTyping(page, KEYS);
  const text = await box.innerText();
  if (!text.includes("x".repeat(KEYS))) throw new Error(`${name} does not hold the keys typed`);
  console.log(typedLine(what, typed, floor));
}

it.each([1_000, 50_000])("types into an issue's description of %i characters", async (size) => {
  const { backend } = get();
  serveWorking(backend);
  const relay = new FakeRelay();
  relayThrough(backend, relay);
  const shown: Issue = issue(7, "Plan the launch", { description: description(size) });
  backend
    .on("org_members", MEMBERS)
    .on("issue_labels", LABELS)
    .on("projects", { projects: [], next: null })
    .on("issues", { issues: [shown], next: null })
    .on("issue", shown)
    .on("presences", [])
    .on("issue_comments", { comments: [], next: null })
    .on("issue_pulls", { pulls: [], problem: null })
    .on("ideas", { ideas: [], next: null })
    .on("update_issue", (args) => ({ ...shown, ...(args.change as Partial<Issue>), updatedAt: shown.updatedAt + 1 }));
  const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) }, { width: 1280, height: 900 }, pageHeader("ada"));
  joinRelay(relay, "ada", page);
  await page.locator('[data-issue="7"]').getByRole("button", { name: "Plan the launch" }).click();
  const body = page.getByRole("textbox", { name: "The issue's description", exact: true });
  await page.waitForFunction(() => document.querySelector("[aria-label=\"The issue's description\"]")?.getAttribute("contenteditable") === "true");
  await page.waitForFunction((n) => (document.querySelector("[aria-label=\"The issue's description\"]")?.textContent?.length ?? 0) > n, size / 2);
  await body.waitFor();
  await typeAtEnd(page, "The issue's description", `the issue's description, ${size.toLocaleString("en")} characters, in its room`);
});
