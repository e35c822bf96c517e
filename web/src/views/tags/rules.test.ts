import { describe, expect, it } from "vitest";
import { rankedIds, reranked, shownTags, type TagChange } from "./rules";

const job = { id: "t-job", name: "Job post", description: "Hiring." };
const event = { id: "t-event", name: "Event", description: "A talk." };

describe("the tags shown while changes are on their way", () => {
  it.each<[string, TagChange[], string[]]>([
    ["nothing pending", [], ["Job post", "Event"]],
    ["a removal hides the row", [{ kind: "remove", id: "t-job" }], ["Event"]],
    ["an edit shows its trimmed name", [{ kind: "edit", id: "t-event", name: " Talk ", description: "x" }], ["Job post", "Talk"]],
    ["an addition comes last, trimmed", [{ kind: "add", id: "p1", name: "  Launch ", description: "New." }], ["Job post", "Event", "Launch"]],
    ["a name in another case is not added twice", [{ kind: "add", id: "p1", name: " JOB POST ", description: "Again." }], ["Job post", "Event"]],
    ["a removed name can be added again", [{ kind: "remove", id: "t-job" }, { kind: "add", id: "p1", name: "job post", description: "." }], ["Event", "job post"]],
  ])("%s", (_, changes, names) => {
    expect(shownTags([job, event], changes).map((tag) => tag.name)).toEqual(names);
  });

  it("marks only the added tags as waiting for the back end", () => {
    const shown = shownTags([job], [{ kind: "add", id: "p1", name: "Launch", description: "New." }]);
    expect(shown.map((tag) => [tag.id, tag.pending])).toEqual([["t-job", false], ["p1", true]]);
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
