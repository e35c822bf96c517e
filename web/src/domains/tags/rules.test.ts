import { describe, expect, it } from "vitest";
import { hasName, rankedIds, reranked } from "./rules";

describe("whether a tag of a name is shown already", () => {
  const shown = [{ id: "t-job", name: "Job post", description: "Hiring." }];
  it.each<[string, boolean]>([
    ["Job post", true],
    [" JOB post  ", true],
    ["Job posts", false],
    ["", false],
  ])("%j", (name, found) => {
    expect(hasName(shown, name)).toBe(found);
  });
});

describe("the priority ranking", () => {
  it("orders the ranked tags by priority and leaves the others out", () => {
    expect(rankedIds([{ id: "a", priority: 2 }, { id: "b", priority: null }, { id: "c", priority: 0 }])).toEqual(["c", "a"]);
  });

  it.each<[string, Parameters<typeof reranked>[1], Parameters<typeof reranked>[2], string[]]>([
    ["the second moved up swaps the first two", "b", "up", ["b", "a", "c"]],
    ["the first moved down swaps the first two", "a", "down", ["b", "a", "c"]],
    ["the first cannot move up", "a", "up", ["a", "b", "c"]],
    ["the last cannot move down", "c", "down", ["a", "b", "c"]],
    ["stopping removes it", "b", "stop", ["a", "c"]],
    ["ranking appends it", "d", "rank", ["a", "b", "c", "d"]],
    ["ranking a ranked tag changes nothing", "a", "rank", ["a", "b", "c"]],
  ])("%s", (_, id, change, after) => {
    expect(reranked(["a", "b", "c"], id, change)).toEqual(after);
  });

  it("stopping the only ranked tag leaves an empty list", () => {
    expect(reranked(["a"], "a", "stop")).toEqual([]);
  });
});
