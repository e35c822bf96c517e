import { describe, expect, it } from "vitest";
import { matches, TOPICS } from "./topics";

describe("topic match of a change notice", () => {
  it.each([
    ["names only runs: a runs view fetches", ["runs"], ["runs"], true],
    ["names only runs: the ideas board stays", ["runs"], ["ideas"], false],
    ["names everything", ["everything"], ["ideas"], true],
    ["is empty", [], ["ideas"], true],
    ["names a topic the page does not know", ["weather"], ["ideas"], true],
    ["is not a list", "runs", ["ideas"], true],
    ["holds something that is not a name", [3], ["ideas"], true],
    ["names a known topic to a view with no topics", ["runs"], [], false],
    ["is empty, to a view with no topics", [], [], true],
    ["names one of several topics", ["tags", "members"], ["members", "settings"], true],
  ])("a notice that %s", (_what, payload, topics, fetches) => {
    expect(matches(payload, topics as never)).toBe(fetches);
  });

  it("knows all 28 topics", () => {
    expect(TOPICS).toHaveLength(28);
    expect(new Set(TOPICS).size).toBe(28);
  });
});
