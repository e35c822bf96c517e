import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  addDays,
  calendarWeeks,
  dayHeading,
  dayLabel,
  daysBetween,
  dayText,
  parseDay,
  periodOf,
  periodTitle,
  sameTimeOn,
  startOfWeek,
  stepAnchor,
} from "./days";

const day = (y: number, m: number, d: number) => new Date(y, m - 1, d);
// A Sunday morning late in the year.
const now = new Date(2026, 11, 27, 10, 30);

describe("day labels", () => {
  it.each([
    ["today, later in the day", new Date(2026, 11, 27, 23, 59), "Today", "Today"],
    ["tomorrow", day(2026, 12, 28), "Tomorrow", "Tomorrow"],
    ["yesterday", day(2026, 12, 26), "Yesterday", "Yesterday"],
    ["two days ahead", day(2026, 12, 29), "Dec 29", "Tue, Dec 29"],
    ["earlier this year", day(2026, 3, 5), "Mar 5", "Thu, Mar 5"],
    ["next year", day(2027, 1, 2), "Jan 2, 2027", "Sat, Jan 2"],
    ["last year", day(2025, 12, 31), "Dec 31, 2025", "Wed, Dec 31"],
  ])("%s reads as a chip and as a heading", (_, d, label, heading) => {
    expect(dayLabel(d, now, "en-US")).toBe(label);
    expect(dayHeading(d, now, "en-US")).toBe(heading);
  });

  it.each([
    ["New Year's Day seen on New Year's Eve", new Date(2026, 11, 31, 23, 0), day(2027, 1, 1), "Tomorrow"],
    ["New Year's Eve seen on New Year's Day", new Date(2027, 0, 1, 0, 5), day(2026, 12, 31), "Yesterday"],
    ["the first of a month seen on the last of the one before", new Date(2026, 1, 28, 12), day(2026, 3, 1), "Tomorrow"],
  ])("the near-day words cross month and year ends: %s", (_, at, d, label) => {
    expect(dayLabel(d, at, "en-US")).toBe(label);
  });
});

describe("day arithmetic", () => {
  const zone = process.env.TZ;
  // Berlin moves its clocks on 2026-03-29 and 2026-10-25: a day there is 23 or 25 hours.
  beforeAll(() => {
    process.env.TZ = "Europe/Berlin";
  });
  afterAll(() => {
    process.env.TZ = zone;
  });

  it.each([
    ["across the spring change", day(2026, 3, 28), 1, "2026-03-29"],
    ["across the spring change, a week", day(2026, 3, 25), 7, "2026-04-01"],
    ["across the autumn change", day(2026, 10, 25), 1, "2026-10-26"],
    ["back across a year end", day(2027, 1, 2), -3, "2026-12-30"],
  ])("adding days keeps to the calendar %s", (_, from, n, text) => {
    const to = addDays(from, n);
    expect(dayText(to)).toBe(text);
    expect([to.getHours(), to.getMinutes()]).toEqual([0, 0]);
    expect(daysBetween(from, to)).toBe(n);
  });

  it("moves a moment to another day at the same hour and minute, even across a clock change", () => {
    const moved = sameTimeOn(day(2026, 3, 30), new Date(2026, 2, 27, 9, 15));
    expect([dayText(moved), moved.getHours(), moved.getMinutes()]).toEqual(["2026-03-30", 9, 15]);
  });

  it.each([
    ["2026-03-05", "2026-03-05"],
    ["2024-02-29", "2024-02-29"],
    ["2026-02-29", null],
    ["2026-13-01", null],
    ["2026-3-5", null],
    ["2026-03-05T00:00", null],
    ["", null],
  ])("reads %j as a local day", (text, back) => {
    const parsed = parseDay(text);
    expect(parsed && dayText(parsed)).toBe(back);
  });
});

describe("calendar periods", () => {
  it.each([
    ["a Wednesday", day(2026, 12, 30), "2026-12-28", "2027-01-03"],
    ["a Monday", day(2026, 12, 28), "2026-12-28", "2027-01-03"],
    ["a Sunday", day(2027, 1, 3), "2026-12-28", "2027-01-03"],
  ])("a week runs from Monday to Sunday around %s", (_, anchor, first, last) => {
    const p = periodOf("week", anchor);
    expect([dayText(p.first), dayText(p.last)]).toEqual([first, last]);
    expect(p.after).toBe(parseDay(first)!.getTime());
    expect(p.before).toBe(addDays(parseDay(last)!, 1).getTime() - 1);
    expect(calendarWeeks("week", anchor)[0].map((d) => d && dayText(d))).toHaveLength(7);
    expect(dayText(startOfWeek(anchor))).toBe(first);
  });

  it("a month runs from its first day to a millisecond before the next month's", () => {
    const p = periodOf("month", day(2026, 2, 17));
    expect(p.after).toBe(day(2026, 2, 1).getTime());
    expect(p.before).toBe(day(2026, 3, 1).getTime() - 1);
  });

  it.each([
    // [month, empty cells before the first, weeks, empty cells after the last]
    ["February 2026, starting on a Sunday", day(2026, 2, 1), 6, 5, 1],
    ["June 2026, starting on a Monday", day(2026, 6, 1), 0, 5, 5],
    ["February 2027, exactly four weeks", day(2027, 2, 1), 0, 4, 0],
    ["August 2026, over six weeks", day(2026, 8, 1), 5, 6, 6],
  ])("%s lays out from Monday", (_, anchor, before, weeks, after) => {
    const cells = calendarWeeks("month", anchor).flat();
    expect(cells.length / 7).toBe(weeks);
    expect(cells.findIndex((c) => c !== null)).toBe(before);
    expect(cells.length - 1 - cells.findLastIndex((c) => c !== null)).toBe(after);
  });

  it.each([
    ["week", day(2026, 12, 30), -1, "2026-12-23"],
    ["week", day(2026, 12, 30), 1, "2027-01-06"],
    ["month", day(2026, 1, 31), 1, "2026-02-01"],
    ["month", day(2026, 3, 31), -1, "2026-02-01"],
    ["month", day(2026, 12, 15), 1, "2027-01-01"],
  ] as const)("the %s around %s stepped by %d anchors on %s", (view, anchor, step, text) => {
    expect(dayText(stepAnchor(view, anchor, step))).toBe(text);
  });

  it.each([
    ["month", day(2026, 2, 17), "February 2026"],
    ["week", day(2026, 11, 4), "Nov 2 – 8, 2026"],
    ["week", day(2026, 12, 30), "Dec 28, 2026 – Jan 3, 2027"],
  ] as const)("the %s around %s is titled %s", (view, anchor, title) => {
    expect(periodTitle(view, anchor, "en-US").replace(/\s/g, " ")).toBe(title);
  });
});
