// Measures the page editor without a room on a document of 50,000 characters: its load (from the
// value given to the editor to the text drawn) and one keystroke (from the key to the Markdown written
// and reported), median and 95th percentile in milliseconds; then a keystroke until the frame after
// it in that editor and in the post field, beside a plain text area on the same page, a copy of the
// document in a plain editable area and that copy alone on an empty page (the browser's own cost of
// editing that much text, with and without the page around it); then the
// same keystroke and floors in a document of 1,000 characters. Run with
// `npx vitest run --config vitest.bench.config.ts tests/editor.bench.ts`; the ordinary tests do not run it.
import { afterAll, beforeAll, it } from "vitest";
import type { Browser } from "playwright-core";
import { launch } from "./browser";
import { buildLab } from "./editor-lab/build";
import { bareTyping, editableTyping, floorLine, plainTyping, typedLine, typeKeys } from "./keystrokes";
import { FakeBackend } from "./fake-backend";

const LOADS = 7;
const KEYS = 60;

// Headings, lists, quotes, code and marked text, until the document holds `size` characters.
function longDocument(size = 50_000): string {
  const blocks: string[] = [];
  for (let i = 0; blocks.join("\n\n").length < size; i++) {
    blocks.push(
      [
        `## Part ${i}`,
        `Some **bold** words, *italic* ones, a [link](https://example.com/${i}) and \`code\` in paragraph ${i}, long enough to wrap over a line or two.`,
        `- one of ${i}\n- two of ${i}\n  - nested ${i}`,
        `> a quote ${i}`,
        "```ts\nconst a = " + i + ";\n```",
      ][i % 5],
    );
  }
  return blocks.join("\n\n").slice(0, size);
}

const quantile = (values: number[], q: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];

let browser: Browser;
let backend: FakeBackend;
let origin: string;
let remove: () => Promise<void>;
beforeAll(async () => {
  const lab = await buildLab();
  remove = lab.remove;
  backend = new FakeBackend(lab.dist);
  origin = await backend.start();
  browser = await launch();
});
afterAll(async () => {
  await browser.close();
  await backend.stop();
  await remove();
});

it("loads and types into a document of 50,000 characters", async () => {
  const text = longDocument();
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await page.goto(`${origin}?library=none`);
  await page.getByRole("textbox", { name: "Body" }).waitFor();
  const loads: number[] = [];
  for (let round = 0; round < LOADS; round++) {
    loads.push(
      await page.evaluate(async ({ text, round }) => {
        const editor = document.querySelector('[aria-label="Body"]')!;
        window.lab!.body("");
        await new Promise((done) => requestAnimationFrame(done));
        const marked = `${text}\n\nround ${round}`;
        const start = performance.now();
        const drawn = new Promise<void>((done) => {
          const seen = new MutationObserver(() => {
            if (editor.textContent?.includes(`round ${round}`)) {
              seen.disconnect();
              done();
            }
          });
          seen.observe(editor, { childList: true, subtree: true, characterData: true });
        });
        window.lab!.body(marked);
        await drawn;
        return performance.now() - start;
      }, { text, round }),
    );
  }
  await page.getByRole("textbox", { name: "Body" }).locator("p").last().click();
  await page.keyboard.press("End");
  await page.evaluate(() => {
    window.lab!.changes.length = 0;
    (window as unknown as { keys: number[] }).keys = [];
    document.addEventListener("keydown", () => (window as unknown as { keys: number[] }).keys.push(performance.now()), true);
  });
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.type("x");
    await page.waitForFunction((n) => window.lab!.changes.length >= n, i + 1);
  }
  const keys = await page.evaluate(() => {
    const pressed = (window as unknown as { keys: number[] }).keys;
    return window.lab!.changes.map((at, i) => at - pressed[i]);
  });
  console.log(`editor, 50,000 characters, no room: load median ${quantile(loads, 0.5).toFixed(1)} ms, p95 ${quantile(loads, 0.95).toFixed(1)} ms`);
  console.log(`editor, 50,000 characters, no room: keystroke to Markdown median ${quantile(keys, 0.5).toFixed(1)} ms, p95 ${quantile(keys, 0.95).toFixed(1)} ms (${keys.length} keys)`);

  const framed = await typeKeys(page, KEYS);
  const bare = await bareTyping(browser, page, '[aria-label="Body"]', KEYS);
  const editable = await editableTyping(page, '[aria-label="Body"]', KEYS);
  const post = page.getByRole("textbox", { name: "Post" });
  await post.click();
  await page.keyboard.press("End");
  const posted = await typeKeys(page, KEYS);
  const floor = await plainTyping(page, KEYS);
  console.log(typedLine("editor, 50,000 characters, no room", framed, floor));
  console.log(floorLine("the same document in a plain editable area", editable));
  console.log(floorLine("the same document alone on an empty page", bare));
  console.log(typedLine("post field, no room", posted, floor));
});

it("types into a document of 1,000 characters", async () => {
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  await page.goto(`${origin}?library=none`);
  const body = page.getByRole("textbox", { name: "Body" });
  await body.waitFor();
  const text = longDocument(1_000);
  await page.evaluate((text) => window.lab!.body(text), text);
  // Drawn once the editor holds most of its characters (the Markdown's own marks are not drawn).
  await page.waitForFunction((n) => (document.querySelector('[aria-label="Body"]')?.textContent?.length ?? 0) > n, text.length / 2);
  await body.locator("p").last().click();
  await page.keyboard.press("End");
  const framed = await typeKeys(page, KEYS);
  const editable = await editableTyping(page, '[aria-label="Body"]', KEYS);
  const floor = await plainTyping(page, KEYS);
  console.log(typedLine("editor, 1,000 characters, no room", framed, floor));
  console.log(floorLine("the same document in a plain editable area", editable));
});
