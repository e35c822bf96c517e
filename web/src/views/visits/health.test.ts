import { describe, expect, it } from "vitest";
import { againstLimit, dayLabel } from "./health";

describe("a count against its limit", () => {
  it.each([
    [1234, 1500, "1,234 / 1,500"],
    [12, null, "12"],
  ])("%i against %j reads %s", (count, limit, text) => {
    expect(againstLimit(count, limit, "en-US")).toBe(text);
  });
});

describe("a day's label", () => {
  it.each([
    ["2026-03-01", "Mar 1"],
    ["2026-12-31", "Dec 31"],
  ])("%s reads %s whatever the time zone", (date, label) => {
    expect(dayLabel(date, "en-US")).toBe(label);
  });
});
