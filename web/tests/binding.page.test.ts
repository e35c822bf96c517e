// The page's binding of a shared document to the editor beside the stock binding, on a page of their
// own (binding-lab/): after the same changes, typed and the other member's, both write the same
// shared document, hold the same document, selection and drawn blocks and publish the same caret; a
// position found from its block is the one the stock walk finds, at every position; and a key costs
// the binding as many reads of its mapping in a long document as in a short one.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { harness, UNTIMED, type Harness } from "./browser";
import { buildLab } from "./editor-lab/build";
import type { Change } from "./binding-lab/lab";

let h: Harness;
let lab: Awaited<ReturnType<typeof buildLab>>;
let page: Page;

beforeAll(async () => {
  lab = await buildLab(join(dirname(fileURLToPath(import.meta.url)), "binding-lab"));
  h = await harness(lab.dist);
  page = await (await h.browser.newContext()).newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(h.origin);
  await page.waitForFunction(() => window.bindingLab !== undefined);
});
afterAll(async () => {
  await h?.browser.close();
  await h?.backend.stop();
  await lab?.remove();
});

const DOCUMENT = [
  "# A heading",
  "A paragraph with **bold** words and a [link](https://example.com).",
  "- one\n- two\n  - nested under two\n- three",
  "",
  "1. first\n2. second",
  "> a quote",
  "```\ncode\n```",
  "Another paragraph at the end.",
].join("\n\n");

// Documents of `blocks` paragraphs, headings and lists.
function longDocument(blocks: number): string {
  const parts: string[] = [];
  for (let i = 0; i < blocks; i++) parts.push([`## Step ${i}`, `Some **bold** words in paragraph ${i}.`, `- one of ${i}\n- two of ${i}`][i % 3]);
  return parts.join("\n\n");
}

async function run(markdown: string, changes: Change[]) {
  await page.evaluate((markdown) => window.bindingLab.open(markdown), markdown);
  return page.evaluate((changes) => window.bindingLab.run(changes), changes);
}

describe("the binding beside the stock one", () => {
  const cases: [string, Change[]][] = [
    ["typing inside a paragraph", [{ type: "abc", at: 20 }]],
    ["typing in a nested list item", [{ type: "xy", at: 92 }]],
    ["typing at the document's end", [{ type: "end", at: 10_000 }]],
    ["deleting inside a block", [{ del: [16, 22] }]],
    ["a deletion across blocks", [{ del: [5, 40] }]],
    ["bold over words of a paragraph", [{ bold: [15, 30] }]],
    // Split where the part before keeps more of the text, which both bindings keep in the shared block.
    ["a block split with Enter, then typing in both halves", [{ enter: 40 }, { type: "left", at: 25 }, { type: "right", at: 44 }]],
    ["a selection moved alone", [{ select: [14, 24] }]],
    ["typing, then undone", [{ type: "undone", at: 20 }, { undo: true }]],
    ["the other member typing before the caret", [{ type: "a", at: 20 }, { other: { block: 1, offset: 2, text: "THEIRS" } }, { type: "b" }]],
    ["the other member deleting around the caret", [{ type: "mine", at: 24 }, { otherDelete: { block: 1, offset: 1, length: 12 } }, { type: "!" }]],
    ["the other member typing in another block", [{ type: "m", at: 20 }, { other: { block: 6, offset: 0, text: "Later " } }, { type: "n" }]],
  ];
  it.each(cases)("%s", async (_name, changes) => {
    const { quick, stock } = await run(DOCUMENT, changes);
    expect(quick.markdown).toBe(stock.markdown);
    expect(quick.doc).toBe(stock.doc);
    expect(quick.fragment).toBe(stock.fragment);
    expect(quick.shared).toBe(stock.shared);
    expect(quick.selection).toEqual(stock.selection);
    expect(quick.caret).toBe(stock.caret);
    expect(quick.drawn).toBe(stock.drawn);
  });

  it("keeps its mapping in step with the document after each change it writes", async () => {
    const { quick } = await run(DOCUMENT, [{ type: "abc", at: 20 }, { bold: [15, 30] }, { del: [16, 18] }]);
    expect(quick.synced).toBe(true);
  });
});

describe("a shared position found from its block", () => {
  it.each([
    ["a document of every kind of block", [] as Change[]],
    ["after typing and a split", [{ type: "abc", at: 20 }, { enter: 30 }, { type: "q", at: 92 }] as Change[]],
    ["after the other member's changes", [{ other: { block: 1, offset: 2, text: "THEIRS" } }, { otherDelete: { block: 6, offset: 0, length: 8 } }] as Change[]],
  ])("is the stock walk's at every position: %s", async (_name, changes) => {
    await run(DOCUMENT, changes);
    const { checked, differing } = await page.evaluate(() => window.bindingLab.positions());
    expect(checked).toBeGreaterThan(100);
    expect(differing).toEqual([]);
  });
});

describe("a key's cost to the binding", () => {
  it("reads its mapping as often in a document of 1,500 blocks as in one of 30", async () => {
    const perKey = async (blocks: number) => {
      await page.evaluate((markdown) => window.bindingLab.open(markdown), longDocument(blocks));
      return page.evaluate(() => window.bindingLab.lookupsPerKey(20));
    };
    const short = await perKey(30);
    const long = await perKey(1_500);
    expect(short).toBeGreaterThan(0);
    expect(long).toBeLessThanOrEqual(short * 1.2);
  });
});
