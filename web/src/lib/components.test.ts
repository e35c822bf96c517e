import { describe, expect, it } from "vitest";
import { chartRows, keptLabels } from "./chart";
import { chipText, pick, searchOptions, type FilterGroup } from "./filters";
import { monthGrid } from "./moments";

const tags: FilterGroup = {
  key: "tag",
  label: "Tag",
  kind: "multiple",
  values: ["a", "b", "c"],
  options: [
    { value: "a", label: "Founders" },
    { value: "b", label: "Investors" },
    { value: "c", label: "Press" },
  ],
};
const status: FilterGroup = {
  key: "status",
  label: "Status",
  kind: "single",
  value: "all",
  all: "all",
  options: [
    { value: "open", label: "Open" },
    { value: "done", label: "Done" },
  ],
};

describe("filter wording", () => {
  it("names up to two values and counts more with the group's plural", () => {
    expect(chipText(tags)).toEqual({ verb: "is any of", values: "3 tags" });
    expect(chipText({ ...tags, values: ["a", "c"] })).toEqual({ verb: "is any of", values: "Founders, Press" });
    expect(chipText({ ...tags, values: ["b"] })).toEqual({ verb: "is", values: "Investors" });
    const statuses: FilterGroup = { ...tags, label: "Status" };
    expect(chipText(statuses).values).toBe("3 statuses");
  });

  it("finds options holding every typed word across the group and option labels", () => {
    const found = searchOptions([tags, status], "tag  pre");
    expect(found.map((f) => f.option.label)).toEqual(["Press"]);
    expect(searchOptions([tags, status], "status o").map((f) => f.option.label)).toEqual(["Open", "Done"]);
    expect(searchOptions([tags, status], "zebra")).toEqual([]);
  });

  it("toggles a multiple choice and swaps a single one", () => {
    expect(pick(tags, "b")).toMatchObject({ values: ["a", "c"] });
    expect(pick(status, "open")).toMatchObject({ value: "open" });
    expect(pick({ ...status, value: "open" }, "open")).toMatchObject({ value: "all" });
  });
});

describe("column chart layout", () => {
  it("keeps the first and last labels and drops those closer than 24 px", () => {
    expect(keptLabels(5, 400)).toEqual([true, true, true, true, true]);
    const thirty = keptLabels(30, 290);
    expect(thirty[0]).toBe(true);
    expect(thirty[29]).toBe(true);
    expect(thirty.filter(Boolean).length).toBeLessThan(15);
    expect(keptLabels(1, 100)).toEqual([true]);
  });

  it("draws series marked below the zero line as negative values", () => {
    expect(chartRows(["Mon"], [{ key: "made", values: [3] }, { key: "lost", values: [2], below: true }])).toEqual([{ label: "Mon", made: 3, lost: -2 }]);
  });
});

describe("calendar", () => {
  it("lays a month out in weeks from Monday", () => {
    // December 2026 starts on a Tuesday and has 31 days.
    const weeks = monthGrid(2026, 11);
    expect(weeks[0][0]).toBeNull();
    expect(weeks[0][1]?.getDate()).toBe(1);
    expect(weeks.flat().filter(Boolean)).toHaveLength(31);
    expect(weeks.every((w) => w.length === 7)).toBe(true);
  });
});
