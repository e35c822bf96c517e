import { describe, expect, it } from "vitest";
import { leadsCount, ordinal } from "./words";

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
});
