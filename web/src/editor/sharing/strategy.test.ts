import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { z } from "zod";
import { writeJson } from "./json";
import { readStrategy, savingStrategy, strategyOf, takeStrategy } from "./strategy";

const Draft = z.strictObject({ positioning: z.string(), pillars: z.array(z.strictObject({ name: z.string() })) });
const saved = { positioning: "We help small teams", pillars: [{ name: "Hiring" }, { name: "Culture" }] };

function room() {
  const doc = new Y.Doc();
  writeJson(strategyOf(doc), {}, saved);
  return doc;
}

describe("a strategy draft from the server", () => {
  it("is written as its difference, so a member's edit elsewhere in the draft stays", () => {
    const keeper = room();
    const other = new Y.Doc();
    Y.applyUpdate(other, Y.encodeStateAsUpdate(keeper));
    writeJson(strategyOf(other), saved, { ...saved, pillars: [{ name: "Hiring" }, { name: "Culture first" }] });
    const agent = { ...saved, positioning: "We help small, remote teams" };
    expect(takeStrategy(keeper, agent, saved)).toBe(true);
    Y.applyUpdate(keeper, Y.encodeStateAsUpdate(other));
    expect(readStrategy(keeper, Draft)).toEqual({ positioning: "We help small, remote teams", pillars: [{ name: "Hiring" }, { name: "Culture first" }] });
  });

  it.each([
    ["one a page of the room saved", (doc: Y.Doc) => savingStrategy(doc, saved), saved],
    ["one the map holds already", () => undefined, saved],
  ])("is left alone when it is %s", (_, before, value) => {
    const doc = room();
    before(doc);
    let changed = false;
    doc.on("update", () => (changed = true));
    expect(takeStrategy(doc, value, null)).toBe(false);
    expect(changed).toBe(false);
  });

  it("reads back as nothing when the map does not fit the schema", () => {
    const doc = room();
    strategyOf(doc).set("pillars", "not a list");
    expect(readStrategy(doc, Draft)).toBeNull();
  });
});
