import { describe, expect, it } from "vitest";
import { keptChoice, stepOfKey, steppedChoice } from "./choice";

describe("the chosen item of a list", () => {
  it.each([
    ["the first item at first", [], null, ["a", "b"], "a"],
    ["the same item while it is there", ["a", "b", "c"], "b", ["c", "b"], "b"],
    ["the item that took a middle one's place", ["a", "b", "c"], "b", ["a", "c"], "c"],
    ["the last item when the last one left", ["a", "b", "c"], "c", ["a", "b"], "b"],
    ["nothing once the list is empty", ["a"], "a", [], null],
    ["the first item when the chosen one was never seen", ["a"], "x", ["b", "c"], "b"],
  ])("keeps %s", (_, before, chosen, now, expected) => {
    expect(keptChoice(before, chosen, now)).toBe(expected);
  });

  it.each([
    [["a", "b", "c"], "c", 1, "c"],
    [["a", "b", "c"], "a", -1, "a"],
    [["a", "b", "c"], "a", 1, "b"],
    [["a", "b", "c"], "c", -1, "b"],
    [[], null, 1, null],
    [["a", "b", "c"], "b", "first", "a"],
    [["a", "b", "c"], "b", "last", "c"],
    [["a", "b", "c"], null, "last", "c"],
    [[], null, "first", null],
  ] as const)("steps in %j from %s by %s to %s, stopping at the ends", (ids, chosen, step, expected) => {
    expect(steppedChoice(ids, chosen, step)).toBe(expected);
  });

  const key = (key: string, more: Partial<{ metaKey: boolean; ctrlKey: boolean; altKey: boolean; target: unknown }> = {}) => ({
    key,
    metaKey: false,
    ctrlKey: false,
    altKey: false,
    target: null as EventTarget | null,
    ...more,
  }) as Parameters<typeof stepOfKey>[0];

  it.each([
    ["j", key("j"), 1],
    ["ArrowDown", key("ArrowDown"), 1],
    ["k", key("k"), -1],
    ["ArrowUp", key("ArrowUp"), -1],
    ["Control-j", key("j", { ctrlKey: true }), null],
    ["Cmd-k", key("k", { metaKey: true }), null],
    ["Alt-j", key("j", { altKey: true }), null],
    ["j in a text area", key("j", { target: { tagName: "TEXTAREA" } }), null],
    ["j in an editable element", key("j", { target: { tagName: "DIV", isContentEditable: true } }), null],
    ["j in a select", key("j", { target: { tagName: "SELECT" } }), null],
    ["Home", key("Home"), "first"],
    ["End", key("End"), "last"],
    ["End in a text field", key("End", { target: { tagName: "INPUT" } }), null],
    ["another letter", key("x"), null],
  ])("reads %s as a step of %s", (_, event, expected) => {
    expect(stepOfKey(event)).toBe(expected);
  });
});
