import { describe, expect, it } from "vitest";
import type { Calendar } from "../../ipc/generated";
import { activitiesCount, dayLevel, yearGrid } from "./year";

const calendar = (first: string, today: string, days: Calendar["days"] = []): Calendar => ({ first, today, days });

describe("their year", () => {
  it.each([
    [0, 10, 0],
    [1, 10, 1],
    [2, 10, 1],
    [3, 10, 2],
    [5, 10, 2],
    [6, 10, 3],
    [7, 10, 3],
    [8, 10, 4],
    [10, 10, 4],
    [1, 1, 4],
    [1, 1000, 1],
  ])("%d of a busiest %d is level %d", (count, busiest, level) => expect(dayLevel(count, busiest)).toBe(level));

  it.each([
    [0, "No activities"],
    [1, "1 activity"],
    [2, "2 activities"],
    [1234, "1,234 activities"],
  ])("%d reads %s", (n, words) => expect(activitiesCount(n, "en-US")).toBe(words));

  it("starts on the Sunday of the first day and leaves the days outside blank", () => {
    // 2026-01-01 is a Thursday; 2026-01-13 a Tuesday.
    const grid = yearGrid(calendar("2026-01-01", "2026-01-13", [{ date: "2026-01-02", posts: 1, comments: 3 }, { date: "2026-01-12", posts: 0, comments: 1 }]), "en-US");
    expect(grid.weeks).toHaveLength(3);
    expect(grid.weeks[0].map((day) => day?.date ?? null)).toEqual([null, null, null, null, "2026-01-01", "2026-01-02", "2026-01-03"]);
    expect(grid.weeks[2].map((day) => day?.date ?? null)).toEqual(["2026-01-11", "2026-01-12", "2026-01-13", null, null, null, null]);
    expect(grid.weeks[0][5]).toEqual({ date: "2026-01-02", count: 4, level: 4 });
    expect(grid.weeks[2][1]).toEqual({ date: "2026-01-12", count: 1, level: 1 });
    expect(grid.total).toBe(5);
  });

  it("crosses a clock change without losing or doubling a day", () => {
    const grid = yearGrid(calendar("2026-03-01", "2026-04-04"));
    const dates = grid.weeks.flat().filter((day) => day !== null).map((day) => day.date);
    expect(dates).toHaveLength(35);
    expect(new Set(dates).size).toBe(35);
  });

  it.each<[string, string, string, { column: number; name: string }[]]>([
    // The first column's Sunday is Dec 28, and Jan starts the next column: Dec is dropped.
    ["a month starting one column in", "2025-12-31", "2026-02-14", [{ column: 1, name: "Jan" }, { column: 5, name: "Feb" }]],
    // Nov 16 to Dec 7: three columns apart, both kept.
    ["a month starting three columns in", "2025-11-16", "2026-01-10", [{ column: 0, name: "Nov" }, { column: 3, name: "Dec" }, { column: 7, name: "Jan" }]],
    ["a single month", "2026-03-01", "2026-03-20", [{ column: 0, name: "Mar" }]],
  ])("names the months for %s", (_, first, today, months) => expect(yearGrid(calendar(first, today), "en-US").months).toEqual(months));
});
