// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { caretColour, caretElement, selectionTint } from "./carets";

describe("a remote caret's colours", () => {
  it.each([
    ["#5e6ad2", "#5e6ad2", "#5e6ad238"],
    ["#ABCDEF", "#ABCDEF", "#ABCDEF38"],
    ["#abc", "transparent", "transparent"],
    ["red", "transparent", "transparent"],
    ["#5e6ad2; background: url(x)", "transparent", "transparent"],
    [undefined, "transparent", "transparent"],
  ])("%j", (colour, caret, selection) => {
    expect(caretColour(colour)).toBe(caret);
    expect(selectionTint(colour)).toBe(selection);
  });
});

describe("a remote caret's label", () => {
  it.each([
    [0, "0ms"],
    [1200, "-1200ms"],
    [2999, "-2999ms"],
  ])("shows %i ms after a change, started that far into its fade", (age, delay) => {
    const label = caretElement({ name: "Ann", color: "#5e6ad2" }, age).querySelector<HTMLElement>(".shared-caret-label");
    expect(label?.textContent).toBe("Ann");
    expect(label?.style.animationDelay).toBe(delay);
  });

  it("is gone 3 s after the last change", () => {
    expect(caretElement({ name: "Ann", color: "#5e6ad2" }, 3000).querySelector(".shared-caret-label")).toBeNull();
  });
});
