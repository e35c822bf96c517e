import { describe, expect, it } from "vitest";
import { budgetHelp, runHelp } from "./collection";

describe("the budget's estimates", () => {
  it.each([
    [100, 2, "Up to 952 leads with nothing new a run · at most $60.00 a month (2 runs a day)"],
    [21, 1, "Up to 200 leads with nothing new a run · at most $6.30 a month (1 runs a day)"],
    [5000, 3, "Up to 47,619 leads with nothing new a run · at most $4500.00 a month (3 runs a day)"],
  ])("%i cents and %i runs a day", (cents, runs, help) => {
    expect(budgetHelp(cents, runs, "en-US")).toBe(help);
  });
});

describe("the run help", () => {
  it.each([
    [["08:00"], "at 08:00 every day"],
    [["08:00", "13:00"], "at 08:00 and 13:00 every day"],
  ])("names %j", (schedule, part) => {
    expect(runHelp(schedule)).toContain(part);
  });
});
