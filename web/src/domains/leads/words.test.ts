import { describe, expect, it } from "vitest";
import type { Mark, Stage } from "../../ipc/generated";
import { leadsCount, markedStage, ordinal, STAGE_FILTER_ORDER, STAGES } from "./words";

describe("lead words", () => {
  it.each([
    [1, "1st"],
    [2, "2nd"],
    [3, "3rd"],
    [4, "4th"],
    [11, "11th"],
    [12, "12th"],
    [13, "13th"],
    [21, "21st"],
    [22, "22nd"],
    [101, "101st"],
    [111, "111th"],
    [112, "112th"],
    [1_000, "1000th"],
  ])("place %d reads %s", (n, text) => expect(ordinal(n)).toBe(text));

  it.each([
    [0, "0 leads"],
    [1, "1 lead"],
    [2, "2 leads"],
    [12_345, "12,345 leads"],
  ])("%d counts as %s", (n, text) => expect(leadsCount(n, "en-US")).toBe(text));

  // Marks show at once as the back end will set the stage.
  it.each<[Stage | null, Mark, Stage | null]>([
    ["connected", "messaged", "messaged"],
    ["warm", "messaged", "warm"],
    ["invited", "messaged", "invited"],
    ["converted", "messaged", "converted"],
    [null, "messaged", null],
    ["new", "converted", "converted"],
    ["cold", "converted", "converted"],
    ["messaged", "converted", "converted"],
    ["abandoned", "converted", "abandoned"],
    [null, "converted", "converted"],
  ])("%s marked %s shows %s", (stage, mark, shown) => expect(markedStage(stage, mark)).toBe(shown));

  it("offers Warm first in the stage filter, then the pipeline's order", () => {
    expect(STAGE_FILTER_ORDER).toEqual(["warm", "new", "warming", "invited", "connected", "messaged", "converted", "cold", "abandoned"]);
    expect([...STAGE_FILTER_ORDER].sort()).toEqual([...STAGES].sort());
  });
});
