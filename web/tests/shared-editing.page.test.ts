// Members sharing a document in the browser (shared-lab/): each with an editor and a shared document
// of its own, updates delivered when and in the order a script says. Named scripts of what was seen
// to lose or misplace text, then seeded random scripts of two and three members, each step checked
// against the member's own shared document, the members once they hold every update, and the stock
// binding while it is sound. The long run of random scripts is shared-editing.bench.ts.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openSharedLab } from "./shared-lab/open";
import type { Outcome, Script, Step } from "./shared-lab/lab";

let page: Page;
let close: () => Promise<void>;

beforeAll(async () => {
  ({ page, close } = await openSharedLab());
});
afterAll(async () => {
  await close?.();
});

const run = (script: Script): Promise<Outcome> => page.evaluate((script) => window.sharedLab.run(script, { stock: false }), script);
const held = (script: Script) => page.evaluate((script) => window.sharedLab.held(script), script);

// Each top-level block's text, items of a list each on its own.
function blocks(docJson: string): string[] {
  type Json = { type: string; text?: string; content?: Json[] };
  const text = (node: Json): string => node.text ?? (node.content ?? []).map(text).join("");
  const out: string[] = [];
  const walk = (node: Json) => {
    if (node.type === "bulletList" || node.type === "orderedList" || node.type === "taskList" || node.type === "doc") (node.content ?? []).forEach(walk);
    else if (node.type === "listItem" || node.type === "taskItem") {
      out.push(`- ${text((node.content ?? [])[0] ?? { type: "paragraph" })}`);
      (node.content ?? []).slice(1).forEach((inner) => (inner.content ?? []).forEach((item) => out.push(`  ${blocks(JSON.stringify({ type: "doc", content: [item] })).join(" ")}`)));
    } else out.push(text(node));
  };
  walk(JSON.parse(docJson));
  return out;
}

// Every member's blocks at the end of a script, checked to be the same for all; the empty
// paragraphs each editor puts after a last block that is not one are left out.
async function settled(script: Script): Promise<string[]> {
  const outcome = await run(script);
  expect(outcome.failures).toEqual([]);
  const members = await held(script);
  const trimmed = (doc: string) => {
    const out = blocks(doc);
    while (out.length > 0 && out[out.length - 1] === "") out.pop();
    return out;
  };
  const first = trimmed(members[0].doc);
  for (const m of members) expect(trimmed(m.doc)).toEqual(first);
  return first;
}

describe("text typed into a block copied whole", () => {
  const copied: Step[] = [
    // All three blocks dragged with Ctrl below the last: the same nodes at two places.
    { m: 0, kind: "copy", first: 0, last: 2, at: 3 },
    { m: 0, kind: "type", at: 1, text: "XY" },
  ];
  it("lands where it was typed, for the typist, their shared document and the other member", async () => {
    expect(await settled({ markdown: "alpha\n\nbeta\n\ngamma", members: 2, steps: [...copied, { kind: "sync" }] })).toEqual(["XYalpha", "beta", "gamma", "alpha", "beta", "gamma"]);
  });

  it("stays where it was typed after the other member's next change", async () => {
    const steps: Step[] = [...copied, { kind: "sync" }, { m: 1, kind: "type", at: { text: "gamma", offset: 5 }, text: "!" }, { kind: "sync" }, { m: 0, kind: "type", at: { text: "XY", offset: 2 }, text: "Z" }, { kind: "sync" }];
    expect(await settled({ markdown: "alpha\n\nbeta\n\ngamma", members: 2, steps })).toEqual(["XYZalpha", "beta", "gamma!", "alpha", "beta", "gamma"]);
  });
});

describe("Enter at a block's start beside the other member's typing", () => {
  it.each<[string, string, Step[], string[]]>([
    ["typing after “on” while the block is split at its start", "one\n\ntwo\n\nthree", [{ m: 0, kind: "key", key: "Enter", from: { text: "one" } }, { m: 1, kind: "type", at: { text: "one", offset: 2 }, text: "X" }], ["", "onXe", "two", "three"]],
    ["two Enters at once, at the start and after “on”", "one\n\ntwo\n\nthree", [{ m: 0, kind: "key", key: "Enter", from: { text: "one" } }, { m: 1, kind: "key", key: "Enter", from: { text: "one", offset: 2 } }], ["", "on", "e", "two", "three"]],
    ["typing in a list item split at its start", "- one\n- two\n- three", [{ m: 0, kind: "key", key: "Enter", from: { text: "two" } }, { m: 1, kind: "type", at: { text: "two", offset: 2 }, text: "X" }], ["- one", "- ", "- twXo", "- three"]],
    ["typing in the last block split at its start", "zero\n\none", [{ m: 0, kind: "key", key: "Enter", from: { text: "one" } }, { m: 1, kind: "type", at: { text: "one", offset: 2 }, text: "X" }], ["zero", "", "onXe"]],
  ])("keeps the text in the block that keeps it: %s", async (_case, markdown, steps, expected) => {
    expect(await settled({ markdown, members: 2, steps: [...steps, { kind: "sync" }] })).toEqual(expected);
  });
});

describe("Tab on an item while the other member deletes across the item it goes under", () => {
  const steps: Step[] = [
    { m: 1, kind: "key", key: "Backspace", from: { text: "ra" }, to: { text: "ne" } },
    { m: 0, kind: "key", key: "Tab", from: { text: "two" } },
  ];
  it.each<[string, Step[]]>([
    ["delivered to both at once", [{ kind: "sync" }]],
    ["the Tab heard first", [{ kind: "deliver", to: 1, picks: [0, 0, 0] }, { kind: "sync" }]],
    ["the deletion heard first", [{ kind: "deliver", to: 0, picks: [0, 0, 0] }, { kind: "sync" }]],
  ])("keeps the item, and both go on sharing, with nobody told: %s", async (_case, delivered) => {
    const script: Script = { markdown: "para\n\n- one\n- two", members: 2, steps: [...steps, ...delivered, { m: 1, kind: "type", at: { text: "pa" }, text: "Q" }, { kind: "sync" }] };
    const outcome = await run(script);
    expect(outcome.failures).toEqual([]);
    expect(outcome.errors).toBeGreaterThan(0);
    expect(outcome.told).toBe(0);
    const members = await held(script);
    for (const m of members) {
      expect(blocks(m.doc).filter((b) => b !== "")).toEqual(["Qpane", "- two"]);
      expect(m.sharing).toBe(true);
    }
  });
});

describe("seeded random scripts", () => {
  const scripts: [number, number][] = [];
  const SEEDS = Number(process.env.SHARED_SEEDS ?? 30);
  for (let seed = 1; seed <= SEEDS; seed++) scripts.push([seed, seed % 3 === 0 ? 3 : 2]);
  it(`hold each member's editor to its shared document, the members to each other and to the stock binding while it is sound, over ${SEEDS} scripts`, async () => {
    const failed: string[] = [];
    let compared = 0;
    for (const [seed, members] of scripts) {
      const outcome = await page.evaluate(([seed, members]) => window.sharedLab.random(seed, members, 40), [seed, members] as const);
      compared += outcome.compared;
      if (outcome.failures.length > 0) failed.push(`seed ${seed} (${members} members): ${outcome.failures[0]}`);
    }
    expect(failed).toEqual([]);
    expect(compared).toBeGreaterThan(0);
  });
});
