import { describe, expect, it } from "vitest";
import { newProjectOf, BLANK_PROJECT, progressPercent } from "./rules";

describe("a project's progress", () => {
  it.each([
    { done: 3, total: 7, percent: 42 },
    { done: 0, total: 0, percent: 0 },
    { done: 0, total: 5, percent: 0 },
    { done: 2, total: 3, percent: 66 },
    { done: 199, total: 200, percent: 99 },
    { done: 4, total: 4, percent: 100 },
  ])("$done of $total is $percent %", ({ done, total, percent }) => {
    expect(progressPercent({ done, total })).toBe(percent);
  });
});

describe("a new project as sent", () => {
  it("trims the name and sends a blank summary as none", () => {
    expect(newProjectOf({ ...BLANK_PROJECT, name: "  Site ", summary: "   " })).toMatchObject({ name: "Site", summary: null, status: "planned", priority: "none" });
    expect(newProjectOf({ ...BLANK_PROJECT, name: "Site", summary: " Launch it " }).summary).toBe("Launch it");
  });
});
