import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { changedSpan, writeJson, type Json } from "./json";

type Obj = { [key: string]: Json };

// Each case writes `before`, then the difference to `after`, and checks both the value read back
// and which shared values survived in place (a kept Y type is the same object as before).
function written(before: Obj, after: Obj) {
  const doc = new Y.Doc();
  const map = doc.getMap<unknown>("strategy");
  writeJson(map, {}, before);
  const kept = new Map([...map.entries()]);
  const updates: Uint8Array[] = [];
  doc.on("update", (update: Uint8Array) => updates.push(update));
  writeJson(map, before, after);
  return { doc, map, value: map.toJSON(), same: (key: string) => map.get(key) === kept.get(key), transactions: updates.length };
}

describe("writing a JSON value into a shared map", () => {
  it.each<[string, Obj, Obj, string[]]>([
    ["a key removed", { a: 1, b: 2 }, { a: 1 }, ["a"]],
    ["a key added", { a: "x" }, { a: "x", b: [1, { c: "d" }] }, ["a"]],
    ["a text edited in place", { title: "Grow the list" }, { title: "Grow the whole list" }, ["title"]],
    ["a nested object recursed into", { voice: { tone: "warm", words: ["a"] } }, { voice: { tone: "dry", words: ["a"] } }, ["voice"]],
    ["an array's middle of the same length updated in place", { items: [{ n: "a" }, { n: "b" }, { n: "c" }] }, { items: [{ n: "a" }, { n: "B" }, { n: "c" }] }, ["items"]],
    ["an array's middle of another length replaced", { items: ["a", "b", "c"] }, { items: ["a", "x", "y", "c"] }, ["items"]],
    ["a text becoming a number", { a: "1" }, { a: 1 }, []],
    ["a map becoming an array", { a: { b: 1 } }, { a: [1] }, []],
    ["null and booleans kept plain", { a: null, b: true }, { a: false, b: null }, []],
  ])("%s", (_, before, after, keptInPlace) => {
    const result = written(before, after);
    expect(result.value).toEqual(after);
    for (const key of keptInPlace) expect(result.same(key), key).toBe(true);
    expect(result.transactions).toBe(1);
  });

  it("changes only the differing span of a text, so another member's words elsewhere survive", () => {
    const one = new Y.Doc();
    const two = new Y.Doc();
    writeJson(one.getMap("strategy"), {}, { line: "We help small teams ship" });
    Y.applyUpdate(two, Y.encodeStateAsUpdate(one));
    writeJson(one.getMap("strategy"), { line: "We help small teams ship" }, { line: "We help small teams ship faster" });
    writeJson(two.getMap("strategy"), { line: "We help small teams ship" }, { line: "We help tiny teams ship" });
    Y.applyUpdate(one, Y.encodeStateAsUpdate(two));
    Y.applyUpdate(two, Y.encodeStateAsUpdate(one));
    expect(one.getMap("strategy").toJSON()).toEqual({ line: "We help tiny teams ship faster" });
    expect(two.getMap("strategy").toJSON()).toEqual(one.getMap("strategy").toJSON());
  });

  it("keeps two members' edits of different array elements", () => {
    const one = new Y.Doc();
    const two = new Y.Doc();
    const start = { pillars: [{ name: "a" }, { name: "b" }] };
    writeJson(one.getMap("strategy"), {}, start);
    Y.applyUpdate(two, Y.encodeStateAsUpdate(one));
    writeJson(one.getMap("strategy"), start, { pillars: [{ name: "A" }, { name: "b" }] });
    writeJson(two.getMap("strategy"), start, { pillars: [{ name: "a" }, { name: "B" }] });
    Y.applyUpdate(one, Y.encodeStateAsUpdate(two));
    expect(one.getMap("strategy").toJSON()).toEqual({ pillars: [{ name: "A" }, { name: "B" }] });
  });
});

describe("the changed span of two texts", () => {
  it.each([
    ["abc", "abc", { at: 3, removed: 0, inserted: "" }],
    ["", "new", { at: 0, removed: 0, inserted: "new" }],
    ["abcdef", "abXYef", { at: 2, removed: 2, inserted: "XY" }],
    ["aaa", "aa", { at: 2, removed: 1, inserted: "" }],
    ["ab", "aab", { at: 1, removed: 0, inserted: "a" }],
  ])("%j → %j", (before, after, span) => {
    expect(changedSpan(before, after)).toEqual(span);
  });
});
