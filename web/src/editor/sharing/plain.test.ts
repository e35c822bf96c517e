import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { mapSelection, mapThrough, writePlain, type Delta } from "./plain";

describe("the caret through another member's change", () => {
  // Text "hello world", caret at 6 (before "world").
  it.each<[string, Delta, number]>([
    ["an insertion before it moves it by its length", [{ retain: 2 }, { insert: "XYZ" }], 9],
    ["an insertion after it leaves it", [{ retain: 8 }, { insert: "!" }], 6],
    ["an insertion right at it leaves it before the new text", [{ retain: 6 }, { insert: "big " }], 6],
    ["a deletion before it pulls it back by its length", [{ retain: 1 }, { delete: 3 }], 3],
    ["a deletion across it pulls it back by the part before it", [{ retain: 4 }, { delete: 4 }], 4],
    ["a deletion after it leaves it", [{ retain: 7 }, { delete: 2 }], 6],
    ["a deletion and an insertion before it", [{ delete: 5 }, { insert: "hi" }], 3],
  ])("%s", (_, delta, expected) => {
    expect(mapThrough(6, delta)).toBe(expected);
  });

  it("maps a selection's start and end apart", () => {
    expect(mapSelection({ start: 2, end: 8 }, [{ retain: 4 }, { insert: "--" }])).toEqual({ start: 2, end: 10 });
  });

  it("maps the delta a shared text reports for a remote edit", () => {
    const one = new Y.Doc();
    const two = new Y.Doc();
    writePlain(one.getText("plain"), "name: writing\nbody");
    Y.applyUpdate(two, Y.encodeStateAsUpdate(one));
    let moved = -1;
    one.getText("plain").observe((event) => {
      moved = mapThrough(14, event.delta as Delta);
    });
    writePlain(two.getText("plain"), "name: good writing\nbody");
    Y.applyUpdate(one, Y.encodeStateAsUpdate(two));
    expect(moved).toBe(19);
  });
});

describe("writing a plain text", () => {
  it("replaces only the changed span, so a concurrent edit elsewhere survives", () => {
    const one = new Y.Doc();
    const two = new Y.Doc();
    writePlain(one.getText("plain"), "first line\nsecond line");
    Y.applyUpdate(two, Y.encodeStateAsUpdate(one));
    writePlain(one.getText("plain"), "first line!\nsecond line");
    writePlain(two.getText("plain"), "first line\nsecond line?");
    Y.applyUpdate(one, Y.encodeStateAsUpdate(two));
    expect(one.getText("plain").toString()).toBe("first line!\nsecond line?");
  });
});
