import { describe, expect, it } from "vitest";
import { columnCount, dropTarget, placed, reordered, ringShare, sentences, spoken, type Over } from "./drag";
import { cardAt, columnAt, steppedCentre, type Placed } from "./targets";

const ids = (list: { id: string }[]) => list.map((card) => card.id);

describe("a column's cards with the moves shown", () => {
  const column = [{ id: "a" }, { id: "b" }, { id: "c" }];
  it.each([
    ["no move", [], ["a", "b", "c"]],
    ["a card moved down its own column", [{ key: 1, idea: { id: "a" }, groupId: "g1", index: 2 }], ["b", "c", "a"]],
    ["a card moved out", [{ key: 1, idea: { id: "b" }, groupId: "g2", index: 0 }], ["a", "c"]],
    ["a card moved in at the top", [{ key: 1, idea: { id: "x" }, groupId: "g1", index: 0 }], ["x", "a", "b", "c"]],
    ["a card moved in past the end", [{ key: 1, idea: { id: "x" }, groupId: "g1", index: 9 }], ["a", "b", "c", "x"]],
  ])("%s", (_, placements, shown) => {
    expect(ids(placed(column, "g1", placements))).toEqual(shown);
  });
});

describe("where a dropped card goes", () => {
  const columns: Record<string, { id: string }[]> = { g1: [{ id: "a" }, { id: "b" }, { id: "c" }], g2: [{ id: "d" }] };
  const counts: Record<string, number> = { g1: 3, g2: 7 };
  const target = (from: { groupId: string; index: number }, over: Over) => dropTarget(from, over, (g) => columns[g], (g) => counts[g]);
  it.each<[string, { groupId: string; index: number }, Over, { groupId: string; index: number } | null]>([
    ["on itself: nowhere", { groupId: "g1", index: 1 }, { kind: "card", id: "b", groupId: "g1" }, null],
    ["on a card below in its column", { groupId: "g1", index: 0 }, { kind: "card", id: "c", groupId: "g1" }, { groupId: "g1", index: 2 }],
    ["on a card of another column: before it", { groupId: "g1", index: 0 }, { kind: "card", id: "d", groupId: "g2" }, { groupId: "g2", index: 0 }],
    ["below another column's last card: its count", { groupId: "g1", index: 0 }, { kind: "end", groupId: "g2" }, { groupId: "g2", index: 7 }],
    ["below its own column's cards when last: nowhere", { groupId: "g1", index: 2 }, { kind: "end", groupId: "g1" }, null],
    ["below its own column's cards from the top: the last place", { groupId: "g1", index: 0 }, { kind: "end", groupId: "g1" }, { groupId: "g1", index: 2 }],
    ["on a card no longer shown: nowhere", { groupId: "g1", index: 0 }, { kind: "card", id: "zz", groupId: "g2" }, null],
  ])("%s", (_, from, over, to) => {
    expect(target(from, over)).toEqual(to);
  });
});

describe("the board's small rules", () => {
  it.each([
    [["a", "b", "c"], "a", "c", ["b", "c", "a"]],
    [["a", "b", "c"], "c", "a", ["c", "a", "b"]],
    [["a", "b", "c"], "b", "b", ["a", "b", "c"]],
    [["a", "b", "c"], "x", "a", ["a", "b", "c"]],
  ])("%j with %s on %s is %j", (order, id, to, next) => {
    expect(reordered(order, id, to)).toEqual(next);
  });

  it.each([
    [true, 2, 40, 1, 2],
    [false, 2, 40, 1, 41],
    [false, 0, 0, 0, 0],
  ])("filtered %s, %i shown, %i in the group, %i adding: %i", (filtered, shown, total, adding, count) => {
    expect(columnCount(filtered, shown, total, adding)).toBe(count);
  });

  it.each([
    [0, 3, null],
    [1, 3, 0.5],
    [2, 3, 1],
    [1, 5, 0.25],
    [1, 1, 1],
  ])("place %i of %i shows %s", (place, columns, share) => {
    expect(ringShare(place, columns)).toBe(share);
  });

  it("speaks each step with the idea in curly quotes and the column by its name", () => {
    const idea = spoken({ idea: "Hiring plan" });
    const column = spoken({ column: "Drafting" });
    expect([
      sentences.picked(idea),
      sentences.over(idea, column),
      sentences.away(idea),
      sentences.dropped(idea, column),
      sentences.stayed(spoken({ idea: "" })),
      sentences.cancelled(spoken(null)),
    ]).toEqual([
      "Picked up “Hiring plan”.",
      "“Hiring plan” is over Drafting.",
      "“Hiring plan” is no longer over a place to drop it.",
      "“Hiring plan” was dropped on Drafting.",
      "the item was dropped where it was.",
      "Moving the item was cancelled; it is back where it was.",
    ]);
  });
});

describe("the geometry of a drag", () => {
  const box = (left: number, top: number, width = 100, height = 40) => ({ left, top, width, height });
  const columns: Placed[] = [
    { id: "group:g1", rect: box(0, 0, 100, 500) },
    { id: "group:g2", rect: box(120, 0, 100, 500) },
  ];
  const cardsOf: Record<string, Placed[]> = {
    "group:g1": [
      { id: "idea:a", rect: box(0, 10) },
      { id: "idea:b", rect: box(0, 60) },
    ],
    "group:g2": [{ id: "idea:c", rect: box(120, 10) }],
  };
  it.each([
    ["inside a column", { x: 50, y: 300 }, "group:g1"],
    ["in the gap, nearer the second", { x: 115, y: 300 }, "group:g2"],
    ["far right of every column", { x: 900, y: 20 }, "group:g2"],
  ])("the column %s", (_, point, column) => {
    expect(columnAt(point, columns)).toBe(column);
  });

  it.each([
    ["over a card", { x: 50, y: 70 }, "idea:b"],
    ["between cards: the nearest", { x: 50, y: 45 }, "idea:a"],
    ["below every card: the end", { x: 50, y: 101 }, null],
  ])("the card %s", (_, point, card) => {
    expect(cardAt(point, cardsOf["group:g1"])).toBe(card);
  });

  it.each([
    ["right to the next column", "ArrowRight", { x: 50, y: 30 }, { x: 170, y: 30 }],
    ["left from the first: nowhere", "ArrowLeft", { x: 50, y: 30 }, null],
    ["down to the next card", "ArrowDown", { x: 50, y: 30 }, { x: 50, y: 80 }],
    ["down past the last card: the end", "ArrowDown", { x: 50, y: 80 }, { x: 50, y: 108 }],
    ["down from the end: nowhere", "ArrowDown", { x: 50, y: 108 }, null],
    ["up to the card above", "ArrowUp", { x: 50, y: 80 }, { x: 50, y: 30 }],
    ["another key: nowhere", "KeyA", { x: 50, y: 30 }, null],
  ])("%s", (_, key, at, to) => {
    expect(steppedCentre(key, at, columns, (c) => cardsOf[c] ?? [])).toEqual(to);
  });
});
